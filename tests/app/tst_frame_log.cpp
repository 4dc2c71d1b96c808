/*
 * Checks FrameLog, whose output goes to the calyra.frames category. A custom message handler
 * collects only that category's messages into a mutex-guarded list. With the category's info level
 * off, attach() leaves frameSwapped unconnected. With it on, attach() adds one connection, every
 * frame is logged with its interval, and a markDrawn name appears once, on the next frame.
 */
#include "app/frame_log.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace calyra;

namespace {

// Guards logged, which the handler appends to and the test reads.
QMutex logMutex;
QStringList logged;

void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Messages from other categories are dropped, so Qt's own logging does not disturb the counts.
    if (QByteArrayView(context.category) != "calyra.frames")
        return;
    const QMutexLocker lock(&logMutex);
    logged.append(message);
}

QStringList loggedSoFar()
{
    const QMutexLocker lock(&logMutex);
    return logged;
}

class ProbedWindow : public QQuickWindow
{
public:
    // receivers() counts the connections to frameSwapped, so attach() can be compared with the
    // window's own count.
    [[nodiscard]] int frameListeners() const { return receivers(SIGNAL(frameSwapped())); }
};

} // namespace

class FrameLogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The software backend lets windows render without a GPU. It is set here, before any
        // window is created.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        qInstallMessageHandler(collect);
    }

    // Off by default: the window's frames are not even listened to.
    void offConnectsNothing()
    {
        ProbedWindow window;
        const int ownListeners = window.frameListeners();
        FrameLog::attach(&window);
        FrameLog::markDrawn(QStringLiteral("catalog"));
        QCOMPARE(window.frameListeners(), ownListeners);
        QVERIFY(loggedSoFar().isEmpty());
    }

    void onLogsEachFrameAndTheFrameAfterAMark()
    {
        // Info logging is enabled before attach(), since the off case shows that attach() connects
        // nothing while logging is off.
        QLoggingCategory::setFilterRules(QStringLiteral("calyra.frames.info=true"));
        ProbedWindow window;
        const int ownListeners = window.frameListeners();
        window.resize(120, 80);
        FrameLog::attach(&window);
        QCOMPARE(window.frameListeners(), ownListeners + 1);
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        window.show();
        // The test waits for a first frame, so the mark is taken by a later one.
        QTRY_VERIFY(frames.count() >= 1);

        FrameLog::markDrawn(QStringLiteral("catalog"));
        QTRY_VERIFY(loggedSoFar().filter(QStringLiteral("drawn catalog at ")).size() == 1);
        // The update requests another frame, to show that the mark is not logged again.
        window.update();
        QTRY_VERIFY(frames.count() >= 3);
        // Logged once: the mark belongs to the first frame after it only.
        QCOMPARE(loggedSoFar().filter(QStringLiteral("drawn catalog")).size(), 1);
        QVERIFY(loggedSoFar().filter(QRegularExpression(QStringLiteral("^frame at [0-9.]+ interval [0-9.]+$"))).size()
                >= 3);
        QLoggingCategory::setFilterRules({});
    }
};

CALYRA_TEST_MAIN(FrameLogTest)
#include "tst_frame_log.moc"
