#include "app/application.h"
#include "app/quit_on_signal.h"
#include "app/scene_graph_backend.h"
#include "app/startup_options.h"
#include "calyra/build_config.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>

Q_IMPORT_QML_PLUGIN(Calyra_AppPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Calyra"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Calyra"));
    QGuiApplication::setOrganizationName(QStringLiteral("Calyra"));
    QGuiApplication::setApplicationVersion(QString::fromUtf8(calyra::build::version));
    // The application object resets LC_NUMERIC from the environment; mpv needs "C".
    std::setlocale(LC_NUMERIC, "C");
    QQuickStyle::setStyle(QStringLiteral("Material"));
    calyra::chooseSceneGraphBackend();
    calyra::quitOnTerminationSignals();

    calyra::Application application(calyra::parseStartupOptions(QGuiApplication::arguments()));
    int exitCode = 0;
    auto started = application.start();
    started.then([&](bool ok) {
        // Start-up has no recovery: a failed step ends the run before the interface is used.
        if (!ok) {
            exitCode = 1;
            QGuiApplication::exit(1);
        }
    });
    const int code = app.exec();
    return exitCode ? exitCode : code;
}
