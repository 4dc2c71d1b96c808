/*
 * Tests the theme mode controller: the mode it starts with from stored settings, how a new mode
 * takes effect at once and is saved by name, and how system mode gets dark or light from the
 * desktop portal's color-scheme setting, or from the application palette's window colour when the
 * portal gives no usable answer. FakePortal answers the portal's Read and ReadOne calls and sends
 * SettingChanged signals from a session-bus connection of its own. It can also hold reads back, so
 * a test can order a late reply against a change signal. Each portal test starts its portal before
 * building PortalColorScheme and the controller, so the first read finds it. cleanup restores the
 * palette saved by initTestCase and checks that no portal name is left on the bus.
 */
#include "core/platform/portal_color_scheme.h"
#include "core/settings/preference_store.h"
#include "core/settings/settings_keys.h"
#include "core/theme/theme_mode_controller.h"
#include "support/await.h"
#include "support/test_settings.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace calyra;
using namespace calyra::test;

// Lets ThemeMode be a QTest data column and a QFETCH target.
Q_DECLARE_METATYPE(calyra::ThemeMode)

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
// Name under which FakePortal opens its private connection and later drops it; a connection of its
// own makes the portal a different bus peer from the default session connection.
const QString kPortalConnection = QStringLiteral("fake-portal");

} // namespace

// The desktop portal's settings as a desktop session publishes them, from a bus connection of
// its own. Version 1 portals have no ReadOne. Gives its name back when it goes, so that nothing
// else on the test bus meets it.
class FakePortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // A colorScheme of nullopt makes every read answer NotFound; a version below 2 makes ReadOne
    // fail, so clients must fall back to Read.
    FakePortal(std::optional<uint> colorScheme, int version)
        : m_colorScheme(colorScheme)
        , m_version(version)
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kPortalConnection))
    {
        // Each step runs only if the one before succeeded; startPortal turns a false result into a
        // null portal.
        m_registered = m_bus.isConnected() && m_bus.registerObject(kPortalPath, this, QDBusConnection::ExportAllSlots)
            && m_bus.registerService(kPortalService);
    }
    // Releasing the service name here is what lets cleanup's check pass, and it leaves later tests
    // with no portal.
    ~FakePortal() override
    {
        m_bus.unregisterService(kPortalService);
        m_bus.unregisterObject(kPortalPath);
        QDBusConnection::disconnectFromBus(kPortalConnection);
    }

    [[nodiscard]] bool registered() const { return m_registered; }

    // Wraps the value in a D-Bus variant, as the portal's SettingChanged signal carries it; the
    // signal leaves from the portal's own path and connection.
    void announce(const QString &group, const QString &key, uint value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPortalPath, QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        m_bus.send(signal);
    }

    // Reads wait for answer() from now on.
    void holdReads() { m_holdReads = true; }
    [[nodiscard]] qsizetype heldReads() const { return m_heldReads.size(); }
    // Replies in the order the reads arrived, each built from the current m_colorScheme.
    void answer()
    {
        for (const QDBusMessage &read : std::as_const(m_heldReads))
            m_bus.send(reply(read));
        m_heldReads.clear();
    }

public Q_SLOTS:
    // Read and ReadOne both go through handle(), so holdReads() delays either kind of call.
    QDBusVariant Read(const QString &, const QString &) { return handle(); }
    QDBusVariant ReadOne(const QString &, const QString &)
    {
        // A version 1 portal rejects ReadOne as an unknown method, as such portals do.
        if (m_version < 2) {
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
            return {};
        }
        return handle();
    }

private:
    // setDelayedReply stops QtDBus from sending the returned value, so the empty QDBusVariant is
    // never seen; the real reply goes out now or at answer().
    QDBusVariant handle()
    {
        setDelayedReply(true);
        if (m_holdReads)
            m_heldReads.append(message());
        else
            m_bus.send(reply(message()));
        return {};
    }

    [[nodiscard]] QDBusMessage reply(const QDBusMessage &read) const
    {
        const QList<QVariant> args = read.arguments();
        // A missing argument reads as an empty string through QList::value, so a malformed call
        // also gets NotFound rather than a crash.
        if (!m_colorScheme || args.value(0).toString() != kAppearance || args.value(1).toString() != kColorScheme)
            return read.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                         QStringLiteral("Requested setting not found"));
        const QVariant value = QVariant::fromValue(*m_colorScheme);
        // Read wraps the value twice, ReadOne once.
        const QVariant wrapped = read.member() == QLatin1String("Read") ? QVariant::fromValue(QDBusVariant(value))
                                                                        : value;
        // The outer QDBusVariant makes the reply one variant; for Read it holds another variant
        // holding the uint.
        return read.createReply(QVariant::fromValue(QDBusVariant(wrapped)));
    }

    std::optional<uint> m_colorScheme;
    int m_version;
    QDBusConnection m_bus;
    bool m_registered = false;
    // Set once by holdReads() and never cleared, so every later read waits.
    bool m_holdReads = false;
    // Whole call messages are kept so that answer() can build a reply to each.
    QList<QDBusMessage> m_heldReads;
};

class ThemeModeTest : public QObject
{
    Q_OBJECT

    static void setWindowColor(bool dark)
    {
        // Only the Window role changes; rows with no portal preference expect dark for the dark
        // colour and light for the light one.
        QPalette palette = QGuiApplication::palette();
        palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x24) : QColor(0xF0, 0xF0, 0xF0));
        QGuiApplication::setPalette(palette);
    }

    // Returns null when the portal could not register, for instance without a session bus; callers
    // either skip or fail on that.
    static std::unique_ptr<FakePortal> startPortal(std::optional<uint> colorScheme, int version = 2)
    {
        auto portal = std::make_unique<FakePortal>(colorScheme, version);
        return portal->registered() ? std::move(portal) : nullptr;
    }

    // The palette from before any test ran, restored after each one.
    QPalette m_palette;

private Q_SLOTS:
    void initTestCase() { m_palette = QGuiApplication::palette(); }
    void cleanup()
    {
        // Coroutines that the last objects settled on their way out resume from the event loop;
        // let them end here, as the app's loop would, rather than be left suspended at exit.
        QCoreApplication::sendPostedEvents();
        // Without this, one test's window colour would decide a later test's result.
        QGuiApplication::setPalette(m_palette);
        const QDBusConnection bus = QDBusConnection::sessionBus();
        // Holds trivially without a bus; otherwise it shows that every FakePortal was destroyed.
        QVERIFY(!bus.isConnected() || !bus.interface()->isServiceRegistered(kPortalService));
    }
    // Unknown or missing names give Dark: names are matched exactly, so "System" falls back like
    // "auto" does.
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
        // A null string leaves the key unset, for the "absent" row.
        if (!stored.isNull())
            await(settings.store->setString(keys::themeMode, stored));
        ThemeModeController controller(*settings.repository);
        QCOMPARE(controller.mode(), expected);
        // The mode property exposes the name as a string, the same one themeModeName gives.
        QCOMPARE(controller.property("mode").toString(), themeModeName(expected));
    }

    void setModeSwitchesAtOnceAndStoresTheName_data()
    {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QString>("name");
        QTest::newRow("light") << ThemeMode::Light << QStringLiteral("light");
        QTest::newRow("system") << ThemeMode::System << QStringLiteral("system");
        // Dark is the mode an empty store starts with, so this row checks that setting it again
        // sends no signal.
        QTest::newRow("dark again") << ThemeMode::Dark << QStringLiteral("dark");
    }

    void setModeSwitchesAtOnceAndStoresTheName()
    {
        QFETCH(ThemeMode, mode);
        QFETCH(QString, name);
        TestSettings settings;
        ThemeModeController controller(*settings.repository);
        QSignalSpy changed(&controller, &ThemeModeController::modeChanged);

        // setMode changes the mode synchronously and returns the pending write, which is awaited
        // only afterwards.
        auto write = controller.setMode(mode);
        QCOMPARE(controller.mode(), mode); // before the write completes
        // Light and System differ from the starting Dark, so each sends one signal; Dark sends
        // none.
        QCOMPARE(changed.count(), mode == ThemeMode::Dark ? 0 : 1);
        await(std::move(write));
        QCOMPARE(settings.store->getString(keys::themeMode), name);
        // A fresh controller on the same repository reads back what was stored.
        QCOMPARE(ThemeModeController(*settings.repository).mode(), mode);
    }

    void lastOfTwoQuickChoicesWins()
    {
        TestSettings settings;
        ThemeModeController controller(*settings.repository);
        auto first = controller.setMode(ThemeMode::Light);
        // Both writes start before either is awaited; the store must end with the later choice
        // whatever order they finish in.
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

        // setProperty returns true only for an existing, writable property; the store write runs
        // asynchronously, hence QTRY below.
        QVERIFY(controller.setProperty("mode", QStringLiteral("system")));
        QCOMPARE(controller.mode(), ThemeMode::System);
        QTRY_COMPARE(settings.store->getString(keys::themeMode), QStringLiteral("system"));

        // "Auto" is no accepted name: mode and signal count stay as the "system" write left them.
        controller.setModeName(QStringLiteral("Auto"));
        QCOMPARE(controller.mode(), ThemeMode::System);
        QCOMPARE(changed.count(), 1);
    }

    void systemModeTakesTheDesktopsPreference_data()
    {
        QTest::addColumn<QString>("portal");
        // The rows use the portal's color-scheme values, 0 no preference, 1 dark and 2 light, and
        // any failed read falls back to the window colour.
        QTest::addColumn<int>("colorScheme"); // -1: the portal has no such setting
        QTest::addColumn<bool>("darkWindow");
        QTest::addColumn<bool>("dark");
        QTest::newRow("prefers dark") << "v2" << 1 << false << true;
        QTest::newRow("prefers light") << "v2" << 2 << true << false;
        QTest::newRow("prefers dark, portal without ReadOne") << "v1" << 1 << false << true;
        QTest::newRow("prefers light, portal without ReadOne") << "v1" << 2 << true << false;
        QTest::newRow("no preference, dark window") << "v2" << 0 << true << true;
        QTest::newRow("no preference, light window") << "v2" << 0 << false << false;
        QTest::newRow("unknown value") << "v2" << 7 << false << false;
        QTest::newRow("setting unknown to the portal") << "v2" << -1 << true << true;
        QTest::newRow("no portal, dark window") << "none" << 0 << true << true;
        QTest::newRow("no portal, light window") << "none" << 0 << false << false;
    }
    void systemModeTakesTheDesktopsPreference()
    {
        QFETCH(QString, portal);
        QFETCH(int, colorScheme);
        QFETCH(bool, darkWindow);
        QFETCH(bool, dark);
        // Rows without a portal run even without a bus; only portal rows need one.
        if (portal != "none" && !QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a D-Bus session (scripts/test.sh runs one)");
        // A missing portal, or bus, is an ordinary desktop: nothing to say about it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));

        // The palette is set before the controller exists, so the first result already sees it.
        setWindowColor(darkWindow);
        std::unique_ptr<FakePortal> fake;
        if (portal != "none") {
            // -1 becomes nullopt (NotFound on every read); "v1" builds a portal without ReadOne.
            fake = startPortal(colorScheme < 0 ? std::nullopt : std::optional<uint>(colorScheme),
                               portal == "v1" ? 1 : 2);
            // With a bus present, failing to register is a test failure, not a skip.
            QVERIFY(fake);
        }
        TestSettings settings;
        // The mode is stored first, so the controller starts in system mode.
        await(settings.repository->setThemeMode(ThemeMode::System));
        PortalColorScheme desktop;
        ThemeModeController controller(*settings.repository, &desktop);
        // settled() turns true once the first read has been answered or has failed; QTRY runs the
        // event loop that delivers the reply.
        QTRY_VERIFY(desktop.settled());
        QCOMPARE(controller.dark(), dark);
        QCOMPARE(controller.property("dark").toBool(), dark);

        // The desktop only counts in system mode.
        controller.setModeName(QStringLiteral("light"));
        QVERIFY(!controller.dark());
        controller.setModeName(QStringLiteral("dark"));
        QVERIFY(controller.dark());
    }

    void systemModeFollowsTheDesktopLive()
    {
        // The window is dark while the portal says light, so the first check shows the portal
        // outranks the window colour.
        setWindowColor(true);
        auto fake = startPortal(2);
        if (!fake)
            QSKIP("needs a D-Bus session (scripts/test.sh runs one)");
        TestSettings settings;
        PortalColorScheme desktop;
        ThemeModeController controller(*settings.repository, &desktop);
        controller.setModeName(QStringLiteral("system"));
        QTRY_VERIFY(desktop.settled());
        QVERIFY(!controller.dark());
        QSignalSpy darkChanged(&controller, &ThemeModeController::darkChanged);

        fake->announce(kAppearance, kColorScheme, 1);
        QTRY_VERIFY(controller.dark());
        // A wrong group and a wrong key must be ignored; if either counted, the dark value set
        // just before would flip and darkChanged would count more.
        fake->announce(QStringLiteral("org.gnome.desktop.interface"), kColorScheme, 2);
        fake->announce(kAppearance, QStringLiteral("contrast"), 2);
        // Already dark through the dark window, so this changes nothing and is not waited for.
        fake->announce(kAppearance, kColorScheme, 0); // the window colour decides again
        // A palette change alone must reach the controller while the portal gives no preference.
        setWindowColor(false);
        QTRY_VERIFY(!controller.dark());
        setWindowColor(true);
        QTRY_VERIFY(controller.dark());
        fake->announce(kAppearance, kColorScheme, 2);
        QTRY_VERIFY(!controller.dark());
        // Four changes: dark at the first announce, light and dark again from the two palette
        // changes, light at the last announce; the ignored signals and the 0 add none.
        QCOMPARE(darkChanged.count(), 4);
    }

    void aChangeOutranksTheFirstReadsLateAnswer()
    {
        // The portal says light (2), which its late answer will report.
        auto fake = startPortal(2);
        if (!fake)
            QSKIP("needs a D-Bus session (scripts/test.sh runs one)");
        // Set before the controller exists, so its very first read is held.
        fake->holdReads();
        TestSettings settings;
        await(settings.repository->setThemeMode(ThemeMode::System));
        setWindowColor(false);
        PortalColorScheme desktop;
        ThemeModeController controller(*settings.repository, &desktop);
        // The read came after the subscription to changes: the bus delivers the change.
        QTRY_COMPARE(fake->heldReads(), 1);

        // The change arrives while the first read still waits, so it must take effect at once.
        fake->announce(kAppearance, kColorScheme, 1);
        QTRY_VERIFY(controller.dark());
        QVERIFY(!desktop.settled());
        // The late answer says light, yet dark must stay: the change is newer than what the read
        // reports.
        fake->answer();
        QTRY_VERIFY(desktop.settled());
        QVERIFY(controller.dark());
    }

    void failedWriteKeepsTheModeForThisRun()
    {
        TestSettings settings;
        ThemeModeController controller(*settings.repository);
        // The file is removed first so that a folder can take its path.
        QFile::remove(settings.iniPath());
        QVERIFY(QDir().mkpath(settings.iniPath())); // a folder where the file should be: saving fails

        // The awaited write passes the store's PreferenceStoreError on to the caller.
        QVERIFY_THROWS_EXCEPTION(PreferenceStoreError, await(controller.setMode(ThemeMode::Light)));
        // The mode chosen stays in effect for this run though it was not saved.
        QCOMPARE(controller.mode(), ThemeMode::Light);

        controller.setModeName(QStringLiteral("system")); // the selector does not report it
        QCOMPARE(controller.mode(), ThemeMode::System);
    }
};

CALYRA_TEST_MAIN(ThemeModeTest)
#include "tst_theme_mode.moc"
