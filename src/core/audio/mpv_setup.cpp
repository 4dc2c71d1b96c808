#include "core/audio/mpv_setup.h"

#include <calyra/build_config.h>

#include <mpv/client.h>

#include <QByteArray>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <array>
#include <clocale>
#include <cstring>
#include <utility>

namespace calyra {

namespace {

Q_LOGGING_CATEGORY(lcMpvSetup, "calyra.audio.mpv", QtWarningMsg)

// Set before mpv_initialize; each line says why.
constexpr std::array<std::pair<const char *, const char *>, 27> lockDown{{
    {"config", "no"},       // no mpv.conf, input.conf or profiles from the user's folders
    {"load-scripts", "no"}, // no user scripts
    {"ytdl", "no"},         // never runs youtube-dl/yt-dlp on an address
    {"osc", "no"},          // the built-in scripts below are loaded by default in libmpv
    {"load-stats-overlay", "no"},
    {"load-osd-console", "no"},
    {"load-auto-profiles", "no"},
    {"terminal", "no"},               // nothing on our stdout/stderr, no terminal input
    {"input-default-bindings", "no"}, // no key bindings at all
    {"input-builtin-bindings", "no"},
    {"vid", "no"}, // audio only: embedded cover pictures are not decoded
    {"vo", "null"},
    {"audio-display", "no"},
    {"cover-art-auto", "no"}, // no looking for files next to the stream
    {"audio-file-auto", "no"},
    {"sub-auto", "no"},
    {"access-references", "no"}, // a file must not make mpv open other files
    {"load-unsafe-playlists", "no"},
    {"resume-playback", "no"},      // no watch-later files
    {"idle", "yes"},                // the handle stays alive with nothing loaded
    {"demuxer-max-bytes", "16MiB"}, // the default would keep whole tracks in memory
    {"demuxer-max-back-bytes", "8MiB"},
    {"gapless-audio", "yes"},     // the next file's audio follows the current one's directly
    {"prefetch-playlist", "yes"}, // and is opened while the current one still plays (per pair of files)
    {"msg-level", "all=warn"},    // from level v on, mpv logs request headers (the token)
    {"audio-client-name", "Calyra"},
    {"keep-open", "no"},
}};

bool setOption(mpv_handle *handle, const char *name, const QByteArray &value)
{
    const int rc = mpv_set_option_string(handle, name, value.constData());
    if (rc < 0)
        qCWarning(lcMpvSetup) << "mpv option" << name << "refused:" << mpv_error_string(rc);
    return rc >= 0;
}

// ffmpeg's HTTP options; key/value options only take effect through libmpv as a node map.
// ffmpeg would send a file's headers, the token among them, along any redirect: it follows none,
// and the backend resolves them with a request of its own.
bool setHttpOptions(mpv_handle *handle, std::chrono::seconds delayMax)
{
    QByteArray keys[] = {"reconnect", "reconnect_delay_max", "max_redirects"};
    QByteArray values[] = {"1", QByteArray::number(static_cast<qlonglong>(delayMax.count())), "0"};
    std::array<char *, 3> keyPointers{keys[0].data(), keys[1].data(), keys[2].data()};
    std::array<mpv_node, 3> valueNodes{};
    for (std::size_t i = 0; i < valueNodes.size(); ++i) {
        valueNodes[i].format = MPV_FORMAT_STRING;
        valueNodes[i].u.string = values[i].data();
    }
    mpv_node_list list{static_cast<int>(valueNodes.size()), valueNodes.data(), keyPointers.data()};
    mpv_node map{};
    map.format = MPV_FORMAT_NODE_MAP;
    map.u.list = &list;
    const int rc = mpv_set_option(handle, "stream-lavf-o", MPV_FORMAT_NODE, &map);
    if (rc < 0)
        qCWarning(lcMpvSetup) << "mpv option stream-lavf-o refused:" << mpv_error_string(rc);
    return rc >= 0;
}

} // namespace

bool isAllowedStreamAddress(const QString &address, bool allowLocalFiles)
{
    if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return true;
    if (!allowLocalFiles || address.isEmpty())
        return false;
    // A plain path has no scheme of its own ("data:", "lavf://", "memory://" all have one); two
    // letters at least, so that a drive letter stays a path.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return address.startsWith(QLatin1String("file://"), Qt::CaseInsensitive) || !scheme.match(address).hasMatch();
}

mpv_handle *createLockedDownMpv(const MpvBackendOptions &options)
{
    // mpv parses numbers with the C library and refuses to start under a locale with a decimal
    // comma; QCoreApplication has just set the locale from the environment.
    // Engines are made on worker threads: the locale is only changed when it must be.
    if (const char *numeric = std::setlocale(LC_NUMERIC, nullptr); !numeric || std::strcmp(numeric, "C") != 0)
        std::setlocale(LC_NUMERIC, "C");
    mpv_handle *handle = mpv_create();
    if (!handle) {
        qCWarning(lcMpvSetup) << "libmpv could not create a player";
        return nullptr;
    }
    bool ok = true;
    for (const auto &[name, value] : lockDown)
        ok = setOption(handle, name, value) && ok;
    ok = setOption(handle, "network-timeout",
                   QByteArray::number(static_cast<qlonglong>(options.networkTimeout.count())))
        && ok;
    ok = setOption(handle, "user-agent", QByteArray("Calyra/") + build::version) && ok;
    if (!options.audioOutput.isEmpty())
        ok = setOption(handle, "ao", options.audioOutput.toUtf8()) && ok;
    if (!options.audioDevice.isEmpty())
        ok = setOption(handle, "audio-device", options.audioDevice.toUtf8()) && ok;
    ok = setHttpOptions(handle, options.reconnectDelayMax) && ok;
    // A handle that is not fully locked down is not used at all.
    if (!ok || mpv_initialize(handle) < 0) {
        qCWarning(lcMpvSetup) << "libmpv could not be set up";
        mpv_terminate_destroy(handle);
        return nullptr;
    }
    return handle;
}

} // namespace calyra
