#include "app/startup_options.h"
#include "app/window_placement.h"
#include "calyra/build_config.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QWindow>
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

    const calyra::StartupOptions options = calyra::parseStartupOptions(QGuiApplication::arguments());
    Q_UNUSED(options)

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Calyra/App/app/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    calyra::showMainWindow(window);
    return app.exec();
}
