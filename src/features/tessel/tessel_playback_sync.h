#pragma once

#include <QObject>

#include <functional>

namespace calyra {

class CalyraAudioHandler;
class CastController;
struct PlaybackState;

// Pushes every local playback-state change to the shared session while one is active. Takes the
// handler's current state once at construction, then follows its changes until destroyed.
class TesselPlaybackSync : public QObject
{
    Q_OBJECT

public:
    // `controller` is asked on every change, so the controller is built on first use.
    TesselPlaybackSync(CalyraAudioHandler &handler, std::function<CastController &()> controller,
                       QObject *parent = nullptr);

private:
    void onPlaybackState(const PlaybackState &state);

    std::function<CastController &()> m_controller;
};

} // namespace calyra
