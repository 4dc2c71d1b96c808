#pragma once

#include <QSet>

#include <atomic>
#include <mutex>
#include <thread>

struct mpv_handle;

namespace calyra {

// Sees every address mpv is about to open (an on_load hook) and puts an unopenable one in place
// of any that may not be opened. mpv waits for the hook's answer before it opens anything, so the
// answer comes from a thread of its own over a client handle of its own: a busy event loop never
// delays the start of playback.
// Once a file has ended because no audio output could be opened, mpv would go on to open the next
// entry of its playlist, which can no more be heard: the guard refuses every address until the
// backend loads a file again.
class MpvAddressGuard
{
public:
    // `player` must outlive the guard.
    MpvAddressGuard(mpv_handle *player, bool allowLocalFiles);
    ~MpvAddressGuard();

    MpvAddressGuard(const MpvAddressGuard &) = delete;
    MpvAddressGuard &operator=(const MpvAddressGuard &) = delete;

    // False when mpv would not take the hook: nothing may be played then.
    [[nodiscard]] bool isActive() const;
    // Whether the address of playlist entry `entryId` was replaced; forgets the entry.
    [[nodiscard]] bool takeRefusal(qint64 entryId);
    // Files may be opened again after the audio output failed: a load the user asked for.
    void allowOpening();

private:
    void run();

    mpv_handle *m_client = nullptr;
    bool m_allowLocalFiles = false;
    std::mutex m_mutex;
    QSet<qint64> m_refused;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_outputFailed = false;
    std::thread m_thread;
};

} // namespace calyra
