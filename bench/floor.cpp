// The toolkit's floor for the start-up benchmark: a Qt Quick Controls window with one label,
// started the way the app starts (Material style, the same scene graph choice, the window shown
// at the app's size) and logging its first frame under calyra.startup as the app does.
//
//   build/bench/bench_floor
#include "app/frame_log.h"
#include "app/scene_graph_backend.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcStartup, "calyra.startup", QtWarningMsg)

const char *const windowQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    title: "Calyra floor"
    width: 1100
    height: 720
    visible: true
    color: "#07101E"
    Material.theme: Material.Dark

    Label {
        anchors.centerIn: parent
        text: "Accueil"
    }
}
)";

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    calyra::chooseSceneGraphBackend();

    QQmlApplicationEngine engine;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [&clock](QObject *object) {
        auto *window = qobject_cast<QQuickWindow *>(object);
        if (!window || !lcStartup().isInfoEnabled())
            return;
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&clock] {
                qCInfo(lcStartup, "first frame %lld ms after the window was loaded, at %.3f", clock.elapsed(),
                       calyra::FrameLog::monotonicMs());
            },
            Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    });
    engine.loadData(windowQml);
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
