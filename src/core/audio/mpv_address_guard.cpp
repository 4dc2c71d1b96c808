#include "core/audio/mpv_address_guard.h"

#include "core/audio/mpv_setup.h"

#include <mpv/client.h>

#include <QLoggingCategory>
#include <QString>

namespace calyra {

namespace {

Q_LOGGING_CATEGORY(lcMpvGuard, "calyra.audio.mpv", QtWarningMsg)

} // namespace

MpvAddressGuard::MpvAddressGuard(mpv_handle *player, bool allowLocalFiles)
    : m_client(mpv_create_client(player, "calyra-address-guard"))
    , m_allowLocalFiles(allowLocalFiles)
{
    if (!m_client)
        return;
    // The hook is all this client is for; start-file says which entry the next hook is about, and
    // end-file whether the audio output has failed. mpv hands this client end-file before the
    // hook of the entry that follows.
    for (int event = MPV_EVENT_SHUTDOWN + 1; event <= MPV_EVENT_HOOK; ++event)
        mpv_request_event(m_client, static_cast<mpv_event_id>(event),
                          event == MPV_EVENT_START_FILE || event == MPV_EVENT_END_FILE || event == MPV_EVENT_HOOK);
    if (mpv_hook_add(m_client, 0, "on_load", 0) < 0) {
        mpv_destroy(m_client);
        m_client = nullptr;
        return;
    }
    m_thread = std::thread([this] { run(); });
}

MpvAddressGuard::~MpvAddressGuard()
{
    if (!m_client)
        return;
    m_stopping.store(true);
    mpv_wakeup(m_client);
    m_thread.join();
    mpv_destroy(m_client);
}

bool MpvAddressGuard::isActive() const
{
    return m_client != nullptr;
}

void MpvAddressGuard::allowOpening()
{
    m_outputFailed.store(false);
}

bool MpvAddressGuard::takeRefusal(qint64 entryId)
{
    const std::lock_guard lock(m_mutex);
    return m_refused.remove(entryId);
}

void MpvAddressGuard::run()
{
    qint64 entryId = 0;
    // mpv_wakeup only interrupts a wait that would otherwise return nothing: an event returned
    // meanwhile swallows it, so the flag is checked after every event.
    while (!m_stopping.load()) {
        const mpv_event *event = mpv_wait_event(m_client, -1);
        switch (event->event_id) {
        case MPV_EVENT_SHUTDOWN:
            return;
        case MPV_EVENT_START_FILE:
            entryId = static_cast<const mpv_event_start_file *>(event->data)->playlist_entry_id;
            break;
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<const mpv_event_end_file *>(event->data);
            if (end->reason == MPV_END_FILE_REASON_ERROR && end->error == MPV_ERROR_AO_INIT_FAILED)
                m_outputFailed.store(true);
            break;
        }
        case MPV_EVENT_HOOK: {
            if (m_outputFailed.load()) {
                mpv_set_property_string(m_client, "stream-open-filename", refusedStreamAddress);
                mpv_hook_continue(m_client, static_cast<const mpv_event_hook *>(event->data)->id);
                break;
            }
            char *address = mpv_get_property_string(m_client, "stream-open-filename");
            const QString text = address ? QString::fromUtf8(address) : QString();
            mpv_free(address);
            if (!isAllowedStreamAddress(text, m_allowLocalFiles)) {
                {
                    const std::lock_guard lock(m_mutex);
                    m_refused.insert(entryId);
                }
                qCWarning(lcMpvGuard) << "refused to open an address that is not http or https";
                mpv_set_property_string(m_client, "stream-open-filename", refusedStreamAddress);
            }
            mpv_hook_continue(m_client, static_cast<const mpv_event_hook *>(event->data)->id);
            break;
        }
        default:
            break;
        }
    }
}

} // namespace calyra
