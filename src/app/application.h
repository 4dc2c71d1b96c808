#pragma once

#include "app/startup_options.h"

#include <qcoro/qcorotask.h>

#include <QObject>

#include <memory>

class QQmlApplicationEngine;

namespace calyra {

class CalyraAudioHandler;
class CompositionRoot;
class CoverFile;
class MediaSession;
class SingleInstance;
class SystemMediaControls;
class PreferenceStore;
class SettingsRepository;

// The run: the window, then the fixed objects (audio handler slot, settings store), then the
// composition root. Owns them all in that order so they are torn down in reverse.
class Application : public QObject
{
    Q_OBJECT

public:
    // `instance`, when given, must outlive this; its activation requests raise the window.
    explicit Application(StartupOptions options, SingleInstance *instance = nullptr, QObject *parent = nullptr);
    ~Application() override;

    // Completes with false when a step failed and the interface must not be used.
    QCoro::Task<bool> start();

    [[nodiscard]] CompositionRoot *root() const { return m_root.get(); }

private:
    bool showWindow();
    void raiseWindow();
    // After the first frame: the desktop's media controls, which the first frame never needs.
    void startMediaControls();

    StartupOptions m_options;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<CalyraAudioHandler> m_audioHandler;
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<SettingsRepository> m_settings;
    std::unique_ptr<CompositionRoot> m_root;
    std::unique_ptr<CoverFile> m_coverFile;
    std::unique_ptr<MediaSession> m_mediaSession;
    std::unique_ptr<SystemMediaControls> m_mediaControls;
};

} // namespace calyra
