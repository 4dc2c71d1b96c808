/*
 * Turns failed player requests and audio player errors into messages on the QML message bar
 * singleton. The constructor attaches at once, and again each time the bridge's root changes, so
 * the watched objects always come from the current root. Both signals reach report, which drops a
 * text that repeats within the repeat window. A text counts as shown only once a bar took it.
 */
#include "shared/playback_error_messages.h"

#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "core/audio/calyra_audio_handler.h"
#include "core/utils/clock.h"
#include "features/player/player.h"
#include "shared/message_bar.h"

#include <QQmlEngine>

#include <stdexcept>

namespace calyra {

PlaybackErrorMessages::PlaybackErrorMessages(QObject *parent)
    : QObject(parent)
{
    connect(&AppBridge::instance(), &AppBridge::rootChanged, this, &PlaybackErrorMessages::attach);
    attach();
}

void PlaybackErrorMessages::attach()
{
    // Old connections are dropped before rebinding, so objects of a replaced root no longer reach
    // report.
    if (m_player)
        QObject::disconnect(m_player, nullptr, this, nullptr);
    if (m_audio)
        QObject::disconnect(m_audio, nullptr, this, nullptr);
    m_player = nullptr;
    m_audio = nullptr;
    if (!AppBridge::installed())
        return;
    try {
        m_audio = &AppBridge::root().audioHandlerProvider().player();
        m_player = &AppBridge::root().playerProvider();
    } catch (const std::logic_error &) {
        // A run without audio: nothing plays, nothing fails.
        return;
    }
    connect(m_player, &Player::requestFailed, this, &PlaybackErrorMessages::report);
    connect(m_audio, &AudioPlayer::errorOccurred, this, &PlaybackErrorMessages::report);
}

void PlaybackErrorMessages::report(const QString &text)
{
    const qint64 now = Clock::nowMs();
    // With the same text at 1000 ms and again at 4500 ms, 3500 < 4000 and it is dropped; at 5000
    // ms, 4000 is not below 4000 and it shows.
    if (text == m_lastText && now - m_lastShownMs < repeatWindowMs)
        return;
    QQmlEngine *engine = qmlEngine(this);
    const int type = qmlTypeId("Calyra.App", 1, 0, "MessageBar");
    auto *bar = engine ? engine->singletonInstance<MessageBar *>(type) : nullptr;
    if (!bar)
        return;
    // Recorded only after a bar was found, so a text dropped for lack of an engine can show on the
    // next try.
    m_lastText = text;
    m_lastShownMs = now;
    bar->show(text, MessageBar::failureMs);
}

} // namespace calyra
