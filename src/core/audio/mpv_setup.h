#pragma once

#include <QString>

#include <chrono>

struct mpv_handle;

namespace calyra {

struct MpvBackendOptions
{
    // mpv's `ao`; empty leaves the choice to mpv. Tests and benchmarks use "null".
    QString audioOutput;
    // file:// addresses and plain paths, for tests only: the application plays http/https alone.
    bool allowLocalFiles = false;
    std::chrono::seconds networkTimeout{10};
    // Longest pause between ffmpeg's own reconnects after a connection drops mid-file.
    std::chrono::seconds reconnectDelayMax{2};
    // mpv's `audio-device` ("driver/device"); empty leaves the output's default device.
    QString audioDevice{};
    // How long after the backend is made libmpv may first be opened. Opening it holds the dynamic
    // loader's lock for about 0.2 s, which stalls the UI thread too (lazy binding, unwinding,
    // plugins) while the first screens load; a load asked sooner waits for the rest of it.
    std::chrono::milliseconds engineHoldOff{0};
};

// What an on_load hook puts in place of an address that may not be opened: no stream handler
// exists for it, so mpv fails the file without touching anything.
inline constexpr char refusedStreamAddress[] = "calyra-refused://";

// Whether mpv may open `address`: http and https, plus local files when allowed.
[[nodiscard]] bool isAllowedStreamAddress(const QString &address, bool allowLocalFiles);

// A new mpv handle, audio only and locked down (no configuration files, scripts, helpers or
// terminal), initialised; null when libmpv refuses. The caller owns it (mpv_terminate_destroy).
[[nodiscard]] mpv_handle *createLockedDownMpv(const MpvBackendOptions &options);

} // namespace calyra
