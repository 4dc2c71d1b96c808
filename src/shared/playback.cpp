/*
 * Exposes the current media item and ways to start playback to QML. It tracks the audio handler
 * that the application root provides, and reconnects whenever the root changes. Title, artist and
 * cover are read from the handler's media item. The play methods check the QML object's type and
 * hand a queue or a single track to the root's player. Without an installed root or an audio
 * handler, the properties are empty and the play calls do nothing.
 */
#include "shared/playback.h"

#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "core/audio/calyra_audio_handler.h"
#include "core/models/track_list_model.h"
#include "core/settings/settings_repository.h"
#include "features/catalog/album_presentation.h"
#include "features/catalog/cover_address.h"
#include "features/player/player.h"
#include "shared/track_detail_source.h"

#include <stdexcept>

namespace calyra {

namespace {

std::optional<QString> extraText(const QVariantMap &extras, const QString &key)
{
    // A missing key and a null value both give nullopt; any other value is converted to a string.
    const QVariant value = extras.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

Playback::Playback(QObject *parent)
    : QObject(parent)
{
    // A new root may bring another handler, so the connection is rebuilt each time, and once now
    // for the current root.
    connect(&AppBridge::instance(), &AppBridge::rootChanged, this, &Playback::connectHandler);
    connectHandler();
}

Playback *Playback::create(QQmlEngine *, QJSEngine *)
{
    return new Playback;
}

void Playback::connectHandler()
{
    // Cuts every connection from the old handler to this object before it is replaced.
    if (m_handler)
        m_handler->disconnect(this);
    m_handler = nullptr;
    if (AppBridge::installed()) {
        try {
            m_handler = &AppBridge::root().audioHandlerProvider();
        } catch (const std::logic_error &) {
            // A run without audio (some tests): nothing plays, nothing is shown.
        }
    }
    if (m_handler) {
        connect(m_handler, &CalyraAudioHandler::mediaItemChanged, this, &Playback::mediaItemChanged);
    }
    // Emitted even when nothing changed, so QML re-reads everything from the new handler, or none.
    Q_EMIT mediaItemChanged();
}

Player *Playback::player()
{
    // Without an audio handler the root has no player to give.
    if (!m_handler || !AppBridge::installed())
        return nullptr;
    return &AppBridge::root().playerProvider();
}

bool Playback::hasMediaItem() const
{
    // Also guards title, artist and coverAddress, which dereference the media item only when this
    // is true.
    return m_handler && m_handler->hasMediaItem();
}

QString Playback::title() const
{
    return hasMediaItem() ? m_handler->mediaItem()->title : QString();
}

QString Playback::artist() const
{
    return hasMediaItem() ? m_handler->mediaItem()->artist : QString();
}

QString Playback::coverAddress() const
{
    if (!hasMediaItem() || !AppBridge::installed())
        return {};
    const QVariantMap &extras = m_handler->mediaItem()->extras;
    // The server URL goes with the item's coverFile and coverUrl extras; an absent extra is passed
    // as nullopt, and a nullopt result becomes an empty string.
    const QString base = AppBridge::root().settingsRepositoryProvider().serverUrl();
    return calyra::coverAddress(base, extraText(extras, QStringLiteral("coverFile")),
                                extraText(extras, QStringLiteral("coverUrl")))
        .value_or(QString());
}

void Playback::playFromList(QObject *trackList, int index)
{
    // An object that is not a TrackListModel, or no player, makes the call do nothing.
    const auto *model = qobject_cast<TrackListModel *>(trackList);
    if (Player *p = player(); p && model) {
        // The request returned by runRequest is not used here.
        auto request = p->runRequest(p->playFromQueue(model->tracks(), index));
        Q_UNUSED(request);
    }
}

void Playback::playShuffled(QObject *trackList)
{
    const auto *model = qobject_cast<TrackListModel *>(trackList);
    // An empty list starts nothing.
    if (Player *p = player(); p && model && model->count() > 0) {
        auto request = p->runRequest(p->playFromQueue(shuffledCopy(model->tracks()), 0));
        Q_UNUSED(request);
    }
}

void Playback::playTrack(QObject *trackDetailSource)
{
    const auto *source = qobject_cast<TrackDetailSource *>(trackDetailSource);
    // Plays only once the source reports ready.
    if (Player *p = player(); p && source && source->ready()) {
        auto request = p->runRequest(p->playTrack(source->track()));
        Q_UNUSED(request);
    }
}

} // namespace calyra
