#include "core/settings/preference_store.h"
#include "core/settings/settings_keys.h"
#include "core/theme/theme_mode_controller.h"
#include "support/await.h"
#include "support/test_settings.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace calyra;
using namespace calyra::test;

Q_DECLARE_METATYPE(calyra::ThemeMode)

class ThemeModeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsWithTheStoredMode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<ThemeMode>("expected");
        QTest::newRow("light") << QStringLiteral("light") << ThemeMode::Light;
        QTest::newRow("dark") << QStringLiteral("dark") << ThemeMode::Dark;
        QTest::newRow("system") << QStringLiteral("system") << ThemeMode::System;
        QTest::newRow("absent") << QString() << ThemeMode::Dark;
        QTest::newRow("capital System") << QStringLiteral("System") << ThemeMode::Dark;
        QTest::newRow("auto") << QStringLiteral("auto") << ThemeMode::Dark;
    }

    void startsWithTheStoredMode()
    {
        QFETCH(QString, stored);
        QFETCH(ThemeMode, expected);
        TestSettings settings;
        if (!stored.isNull())
            await(settings.store->setString(keys::themeMode, stored));
        ThemeModeController controller(*settings.repository);
        QCOMPARE(controller.mode(), expected);
        QCOMPARE(controller.property("mode").toString(), themeModeName(expected));
    }

    void setModeSwitchesAtOnceAndStoresTheName_data()
    {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QString>("name");
        QTest::newRow("light") << ThemeMode::Light << QStringLiteral("light");
        QTest::newRow("system") << ThemeMode::System << QStringLiteral("system");
        QTest::newRow("dark again") << ThemeMode::Dark << QStringLiteral("dark");
    }

    void setModeSwitchesAtOnceAndStoresTheName()
    {
        QFETCH(ThemeMode, mode);
        QFETCH(QString, name);
        TestSettings settings;
        ThemeModeController controller(*settings.repository);
        QSignalSpy changed(&controller, &ThemeModeController::modeChanged);

        auto write = controller.setMode(mode);
        QCOMPARE(controller.mode(), mode); // before the write completes
        QCOMPARE(changed.count(), mode == ThemeMode::Dark ? 0 : 1);
        await(std::move(write));
        QCOMPARE(settings.store->getString(keys::themeMode), name);
        QCOMPARE(ThemeModeController(*settings.repository).mode(), mode);
    }

    void lastOfTwoQuickChoicesWins()
    {
        TestSettings settings;
        ThemeModeController controller(*settings.repository);
        auto first = controller.setMode(ThemeMode::Light);
        auto second = controller.setMode(ThemeMode::System);
        await(std::move(first));
        await(std::move(second));
        QCOMPARE(controller.mode(), ThemeMode::System);
        QCOMPARE(settings.repository->themeMode(), ThemeMode::System);
    }

    void selectorWritesByName()
    {
        TestSettings settings;
        ThemeModeController controller(*settings.repository);
        QSignalSpy changed(&controller, &ThemeModeController::modeChanged);

        QVERIFY(controller.setProperty("mode", QStringLiteral("system")));
        QCOMPARE(controller.mode(), ThemeMode::System);
        QTRY_COMPARE(settings.store->getString(keys::themeMode), QStringLiteral("system"));

        controller.setModeName(QStringLiteral("Auto"));
        QCOMPARE(controller.mode(), ThemeMode::System);
        QCOMPARE(changed.count(), 1);
    }

    void failedWriteKeepsTheModeForThisRun()
    {
        TestSettings settings;
        ThemeModeController controller(*settings.repository);
        QFile::remove(settings.iniPath());
        QVERIFY(QDir().mkpath(settings.iniPath())); // a folder where the file should be: saving fails

        QVERIFY_THROWS_EXCEPTION(PreferenceStoreError, await(controller.setMode(ThemeMode::Light)));
        QCOMPARE(controller.mode(), ThemeMode::Light);

        controller.setModeName(QStringLiteral("system")); // the selector does not report it
        QCOMPARE(controller.mode(), ThemeMode::System);
    }
};

QTEST_GUILESS_MAIN(ThemeModeTest)
#include "tst_theme_mode.moc"
