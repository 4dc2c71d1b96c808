#include "app/application.h"
#include "app/desktop/single_instance.h"
#include "app/heap_tuning.h"
#include "app/quit_on_signal.h"
#include "app/scene_graph_backend.h"
#include "app/startup_options.h"
#include "calyra/build_config.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Calyra_AppPlugin)

namespace {

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char *argv[])
{
    calyra::tuneHeap();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Calyra"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Calyra"));
    QGuiApplication::setOrganizationName(QStringLiteral("Calyra"));
    QGuiApplication::setApplicationVersion(QString::fromUtf8(calyra::build::version));
    // The desktop finds the icon and name through the installed calyra.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("calyra"));

    const calyra::StartupCommand command = calyra::parseStartupOptions(QGuiApplication::arguments());
    if (command.exitCode) {
        if (*command.exitCode == 0)
            print(stdout, command.message);
        else
            print(stderr, QStringLiteral("calyra: %1\n").arg(command.message));
        return *command.exitCode;
    }

    // Before any window: a second start must not show one.
    std::unique_ptr<calyra::SingleInstance> instance = calyra::SingleInstance::forThisPlatform();
    if (instance && instance->claim() == calyra::SingleInstance::Role::Second) {
        if (command.options.serverUrlOverride) {
            print(stderr,
                  QStringLiteral("calyra: Calyra is already running; --server applies only when starting it. "
                                 "Quit Calyra first to use %1.\n")
                      .arg(*command.options.serverUrlOverride));
            return 1;
        }
        if (instance->activateRunning())
            return 0;
        // The first run went away meanwhile: this one takes over.
        if (instance->claim() == calyra::SingleInstance::Role::Second) {
            print(stderr, QStringLiteral("calyra: another Calyra is running but does not answer.\n"));
            return 1;
        }
    }

    // The application object resets LC_NUMERIC from the environment; mpv needs "C".
    std::setlocale(LC_NUMERIC, "C");
    QQuickStyle::setStyle(QStringLiteral("Material"));
    calyra::chooseSceneGraphBackend();
    calyra::quitOnTerminationSignals();

    calyra::Application application(command.options, instance.get());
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
