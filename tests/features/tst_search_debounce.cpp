#include "core/utils/clock.h"
#include "features/search/search_debounce.h"
#include "features/search/search_query.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace calyra;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

// Runs what came due on the frozen clock: the re-armed timers are posted, then fire.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void advance(Clock::Duration ms)
{
    Clock::advance(ms);
    settle();
}

} // namespace

class SearchDebounceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Frozen: a logical second lasts a real week, so only advance() moves time.
    void init() { Clock::setScale(6e8); }
    void cleanup() { Clock::reset(); }

    void onlyATextLeftUnchangedForTheDelayBecomesTheQuery_data()
    {
        // Each step: the field's new text and how long (ms) it stays before the next step.
        QTest::addColumn<QList<QStringList>>("steps");
        QTest::addColumn<QStringList>("queries");
        using Steps = QList<QStringList>;
        const auto step = [](const QString &text, int ms) { return QStringList{text, QString::number(ms)}; };

        QTest::newRow("typed quickly") << Steps{step("a", 100), step("ab", 100), step("abc", 299)} << QStringList{};
        QTest::newRow("typed quickly, then a pause")
            << Steps{step("a", 100), step("ab", 100), step("abc", 300)} << QStringList{"abc"};
        // Nothing is cancelled: the first key's own check finds its text back in the field.
        QTest::newRow("typed and deleted back within the delay")
            << Steps{step("a", 100), step("ab", 100), step("a", 100)} << QStringList{"a"};
        QTest::newRow("a pause between keys") << Steps{step("a", 300), step("ab", 300)} << QStringList{"a", "ab"};
        QTest::newRow("as typed, spaces kept") << Steps{step(" rock", 300)} << QStringList{" rock"};
        QTest::newRow("emptied by hand") << Steps{step("rock", 300), step("", 300)} << QStringList{"rock", ""};
    }

    void onlyATextLeftUnchangedForTheDelayBecomesTheQuery()
    {
        QFETCH(QList<QStringList>, steps);
        QFETCH(QStringList, queries);
        SearchQuery query;
        SearchDebounce debounce(&query);
        QStringList set;
        connect(&query, &SearchQuery::textChanged, this, [&] { set.append(query.text()); });

        for (const QStringList &step : steps) {
            debounce.setFieldText(step[0]);
            QCOMPARE(debounce.fieldText(), step[0]);
            advance(Clock::Duration(step[1].toInt()));
        }
        QCOMPARE(set, queries);
    }

    // The button and Escape: both empty at once; a check still pending finds the field changed.
    void clearEmptiesFieldAndQueryAtOnce()
    {
        SearchQuery query;
        SearchDebounce debounce(&query);
        debounce.setFieldText(QStringLiteral("rock"));
        advance(300ms);
        QCOMPARE(query.text(), QStringLiteral("rock"));

        debounce.setFieldText(QStringLiteral("rocks"));
        advance(100ms);
        debounce.clear();
        QCOMPARE(debounce.fieldText(), QString());
        QCOMPARE(query.text(), QString());
        QSignalSpy changes(&query, &SearchQuery::textChanged);
        advance(300ms);
        QCOMPARE(changes.count(), 0);
    }

    // The query outlives each visit; a visit that went leaves it as it was.
    void checksAfterTheScreenWentDoNothing()
    {
        SearchQuery query;
        query.setText(QStringLiteral("rock"));

        SearchDebounce closed(&query);
        closed.setFieldText(QStringLiteral("jazz"));
        closed.close();
        advance(300ms);
        QCOMPARE(query.text(), QStringLiteral("rock"));

        auto gone = std::make_unique<SearchDebounce>(&query);
        gone->setFieldText(QStringLiteral("blues"));
        gone.reset();
        advance(300ms);
        QCOMPARE(query.text(), QStringLiteral("rock"));

        SearchDebounce next(&query);
        QCOMPARE(next.fieldText(), QString());
        QCOMPARE(query.text(), QStringLiteral("rock"));
    }

    // One timer per change, gone once it has fired: a long session leaves none behind.
    void firedChecksLeaveNoTimers()
    {
        SearchQuery query;
        SearchDebounce debounce(&query);
        for (const char *text : {"a", "ab", "abc"})
            debounce.setFieldText(QString::fromLatin1(text));
        QCOMPARE(debounce.findChildren<QTimer *>().size(), 3);
        advance(300ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(debounce.findChildren<QTimer *>().size(), 0);
    }
};

CALYRA_TEST_GUILESS_MAIN(SearchDebounceTest)

#include "tst_search_debounce.moc"
