// Texts made in C++ for the screen pass through the translation system each time they are asked
// for, so a translator installed at start-up (or switched later) reaches them.
#include "core/api/api_exception.h"
#include "core/models/playlist_list_model.h"
#include "core/navigation/shell_destinations.h"
#include "features/catalog/album_presentation.h"
#include "features/catalog/error_message.h"
#include "features/settings/settings_screen_controller.h"
#include "features/tessel/cast_controller.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

#include <functional>

using namespace calyra;

namespace {

// Marks every text it is asked for, so a test sees which texts went through it.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        return QStringLiteral("[en] ") + QString::fromUtf8(sourceText);
    }
    bool isEmpty() const override { return false; }
};

using TextOf = std::function<QString()>;

} // namespace

Q_DECLARE_METATYPE(TextOf)

class TstTranslatableTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textsGoThroughTheInstalledTranslator_data()
    {
        QTest::addColumn<TextOf>("text");
        QTest::addColumn<QString>("marked");

        QTest::newRow("shell destination")
            << TextOf([] { return shellDestinations().constFirst().label; }) << QStringLiteral("[en] Accueil");
        QTest::newRow("one track") << TextOf([] { return trackCountLabel(1); }) << QStringLiteral("[en] 1 piste");
        QTest::newRow("tracks") << TextOf([] { return trackCountLabel(3); }) << QStringLiteral("[en] 3 pistes");
        QTest::newRow("album summary") << TextOf([] {
            Album::Fields fields;
            fields.trackCount = 12;
            return albumSummary(Album(fields));
        }) << QStringLiteral("[en] 12 pistes • 0:00");
        QTest::newRow("error") << TextOf([] { return errorMessage(std::make_exception_ptr(NotFoundException())); })
                               << QStringLiteral("[en] Ressource introuvable.");
        QTest::newRow("network error") << TextOf([] {
            return errorMessage(std::make_exception_ptr(NetworkException(QStringLiteral("refused"))));
        }) << QStringLiteral("[en] Connexion impossible : refused");
        QTest::newRow("version") << TextOf([] {
            return SettingsScreenController::versionTextOf(QStringLiteral("1.2.0"), QStringLiteral("42"));
        }) << QStringLiteral("[en] Version 1.2.0+42");
        QTest::newRow("shared session") << TextOf([] { return CastController::pollError(); })
                                        << QStringLiteral("[en] Lecture de session TESSEL échouée");
    }

    void textsGoThroughTheInstalledTranslator()
    {
        QFETCH(TextOf, text);
        QFETCH(QString, marked);
        // Asked once before: a text kept from the first call would miss the translator.
        const QString untranslated = text();
        QCOMPARE(QStringLiteral("[en] ") + untranslated, marked);

        MarkingTranslator translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        const QString translated = text();
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(translated, marked);
    }
};

CALYRA_TEST_GUILESS_MAIN(TstTranslatableTexts)
#include "tst_translatable_texts.moc"
