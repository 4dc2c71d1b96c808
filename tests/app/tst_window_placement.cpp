/*
 * Tests how the first window geometry is chosen from a list of available screen areas, a primary
 * index and the pointer position. It also checks that showMainWindow applies that geometry to a
 * real window. The table rows call initialWindowGeometry directly. The last test rebuilds the same
 * inputs from the running platform's screens, so the shown window must land exactly where the pure
 * function says.
 */
#include "app/window_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace calyra;

class WindowPlacementTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives available screen areas, the index of the primary one, the pointer position
    // and the geometry the window must get.
    void centresOnTheScreenUnderThePointer_data()
    {
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<qsizetype>("primary");
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<QRect>("expected");

        const QRect left(0, 0, 1920, 1040); // taskbar below
        const QRect right(1920, 0, 2560, 1440);
        const QList<QRect> two{left, right};
        // A 1100x720 window is centred in the available area. On the 1920x1040 left screen, x =
        // (1920-1100)/2 = 410 and y = (1040-720)/2 = 160. On the 2560x1440 right screen the
        // offsets are 730 and 360, added to its origin at x 1920.
        QTest::newRow("pointer on the primary screen")
            << two << qsizetype(0) << QPoint(100, 100) << QRect(410, 160, 1100, 720);
        QTest::newRow("pointer on the second screen")
            << two << qsizetype(0) << QPoint(3000, 700) << QRect(1920 + 730, 360, 1100, 720);
        QTest::newRow("pointer on no screen goes to the primary")
            << two << qsizetype(1) << QPoint(-500, 5000) << QRect(1920 + 730, 360, 1100, 720);
        // The point (100,1060) lies below the left screen's 1040-pixel available height and left
        // of the right screen. No area holds it, so the primary is used.
        QTest::newRow("pointer in a taskbar gap goes to the primary")
            << two << qsizetype(0) << QPoint(100, 1060) << QRect(410, 160, 1100, 720);
        // Offsets are added to the area's origin even when it is negative: (1280-1100)/2 = 90 and
        // (1024-720)/2 = 152.
        QTest::newRow("screen with a negative origin")
            << QList<QRect>{QRect(-1280, -200, 1280, 1024), left} << qsizetype(1) << QPoint(-10, 0)
            << QRect(-1280 + 90, -200 + 152, 1100, 720);
        // When the area is smaller than 1100x720, the window takes the whole area. In the next
        // row, the 640x480 area is below the 800x600 minimum, so the window keeps 800x600 at the
        // area's top-left corner.
        QTest::newRow("smaller screen shrinks the window")
            << QList<QRect>{QRect(0, 0, 1024, 680)} << qsizetype(0) << QPoint(5, 5) << QRect(0, 0, 1024, 680);
        QTest::newRow("never below the minimum")
            << QList<QRect>{QRect(100, 50, 640, 480)} << qsizetype(0) << QPoint(200, 100) << QRect(100, 50, 800, 600);
        // With an empty list, the default 1100x720 size is placed at the origin.
        QTest::newRow("no screens") << QList<QRect>{} << qsizetype(0) << QPoint(0, 0) << QRect(0, 0, 1100, 720);
    }

    void centresOnTheScreenUnderThePointer()
    {
        QFETCH(QList<QRect>, screens);
        QFETCH(qsizetype, primary);
        QFETCH(QPoint, cursor);
        QFETCH(QRect, expected);
        QCOMPARE(initialWindowGeometry(screens, primary, cursor), expected);
    }

    void showingLeavesMaximisedStateAndPlacesTheWindow_data()
    {
        QTest::addColumn<Qt::WindowStates>("state");
        QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized);
        QTest::newRow("full-screen") << Qt::WindowStates(Qt::WindowFullScreen);
        QTest::newRow("minimised") << Qt::WindowStates(Qt::WindowMinimized);
    }

    void showingLeavesMaximisedStateAndPlacesTheWindow()
    {
        QFETCH(Qt::WindowStates, state);
        QWindow window;
        // The offscreen platform nudges framed windows at a screen edge inwards by the frame.
        window.setFlag(Qt::FramelessWindowHint);
        // This start geometry and the state set next both differ from what showing must produce.
        // So the checks prove that showing resizes, moves and resets the window.
        window.setGeometry(5, 5, 300, 200);
        window.setWindowStates(state);

        showMainWindow(&window);

        // Rebuilds the inputs as the expected value needs them: each screen's available geometry
        // in screens() order. primary takes the list size just before the primary screen's area is
        // appended, which is that area's index.
        QList<QRect> available;
        qsizetype primary = 0;
        for (QScreen *screen : QGuiApplication::screens()) {
            if (screen == QGuiApplication::primaryScreen())
                primary = available.size();
            available.append(screen->availableGeometry());
        }
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowStates(), Qt::WindowStates(Qt::WindowNoState));
        QCOMPARE(window.geometry(), initialWindowGeometry(available, primary, QCursor::pos()));
        // Besides placement, showing also sets an 800x600 minimum size and the application name as
        // the title.
        QCOMPARE(window.minimumSize(), QSize(800, 600));
        QCOMPARE(window.title(), QStringLiteral("Calyra"));
    }
};

CALYRA_TEST_MAIN(WindowPlacementTest)
#include "tst_window_placement.moc"
