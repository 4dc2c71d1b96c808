/*
 * Tests the track picker model, which offers a catalogue of tracks minus those already present and
 * records ticks in the order they were made. The helpers build a track list from ids and read the
 * offered ids back row by row through IdRole. Each test therefore checks the model only through
 * its item-model interface and its own methods. In the first test, QAbstractItemModelTester
 * watches the model while offer replaces its rows.
 */
#include "features/library/track_picker_model.h"
#include "support/test_tracks.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace calyra;
using namespace calyra::test;

namespace {

// Keeps the ids' order, so the catalogue order given to offer is exactly the order of the strings
// passed here.
QList<Track> catalogue(const QStringList &ids)
{
    QList<Track> list;
    for (const QString &id : ids)
        list.append(makeTrack(id));
    return list;
}

// Asks each row for its IdRole value, giving the offered ids in row order for comparison with the
// expected lists.
QStringList offeredIds(const TrackPickerModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.count(); ++row)
        ids.append(model.data(model.index(row), TrackPickerModel::IdRole).toString());
    return ids;
}

// Gives -1 when the id is not offered, as QList::indexOf does.
int rowOf(const TrackPickerModel &model, const QString &id)
{
    return int(offeredIds(model).indexOf(id));
}

} // namespace

class TrackPickerModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offersTheCatalogueLessWhatIsPresent_data()
    {
        QTest::addColumn<QStringList>("catalogue");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("offered");
        // Catalogue order c, a, b comes out unchanged, so offer keeps the given order rather than
        // sorting.
        QTest::newRow("catalogue order kept")
            << QStringList{"c", "a", "b"} << QStringList{} << QStringList{"c", "a", "b"};
        // "x" is present but not in the catalogue; only "b" is dropped, leaving {"a", "c"}.
        QTest::newRow("present left out")
            << QStringList{"a", "b", "c"} << QStringList{"b", "x"} << QStringList{"a", "c"};
        // The present set's order does not matter; every catalogue id is present, so nothing is
        // offered.
        QTest::newRow("all present") << QStringList{"a", "b"} << QStringList{"b", "a"} << QStringList{};
    }
    void offersTheCatalogueLessWhatIsPresent()
    {
        QFETCH(QStringList, catalogue);
        QFETCH(QStringList, present);
        QFETCH(QStringList, offered);
        TrackPickerModel model;
        QAbstractItemModelTester tester(&model);
        // The leading :: reaches the helper, because the fetched QStringList named catalogue hides
        // it here.
        model.offer(::catalogue(catalogue), QSet<QString>(present.cbegin(), present.cend()));
        QCOMPARE(offeredIds(model), offered);
        QCOMPARE(model.count(), offered.size());
    }

    // Ticks are kept in the order they were made; a retick goes to the end.
    void tickedIdsFollowTickingOrder_data()
    {
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QStringList>("ticked");
        QTest::newRow("none") << QStringList{} << QStringList{};
        QTest::newRow("against catalogue order") << QStringList{"d", "a", "c"} << QStringList{"d", "a", "c"};
        // Ticking a, c, a: the second tick on "a" unticks it, leaving only "c".
        QTest::newRow("untick") << QStringList{"a", "c", "a"} << QStringList{"c"};
        // The fourth tick re-ticks "a" after "c", so it comes last: {"c", "a"}.
        QTest::newRow("retick goes last") << QStringList{"a", "c", "a", "a"} << QStringList{"c", "a"};
    }
    void tickedIdsFollowTickingOrder()
    {
        QFETCH(QStringList, ticks);
        QFETCH(QStringList, ticked);
        TrackPickerModel model;
        // With nothing present, rows are a, b, c, d, so rowOf maps each id to its catalogue
        // position.
        model.offer(catalogue({"a", "b", "c", "d"}), {});
        for (const QString &id : ticks)
            model.toggle(rowOf(model, id));
        QCOMPARE(model.tickedIds(), ticked);
        // Every row's TickedRole must agree with tickedIds, not just the list itself.
        for (int row = 0; row < model.count(); ++row) {
            const QString id = offeredIds(model).at(row);
            QCOMPARE(model.data(model.index(row), TrackPickerModel::TickedRole).toBool(), ticked.contains(id));
        }
    }

    void aNewOfferStartsUnticked()
    {
        TrackPickerModel model;
        model.offer(catalogue({"a", "b"}), {});
        model.toggle(0);
        // Row 5 lies outside the two offered rows; the expected result shows it leaves the ticks
        // unchanged.
        model.toggle(5);
        QCOMPARE(model.tickedIds(), QStringList{"a"});
        // The same catalogue offered again still clears the earlier tick.
        model.offer(catalogue({"a", "b"}), {});
        QCOMPARE(model.tickedIds(), QStringList{});
    }
};

CALYRA_TEST_GUILESS_MAIN(TrackPickerModelTest)
#include "support/test_tracks.h"
#include "tst_track_picker_model.moc"
