/*
 * Gives QML cover addresses and the image sources that load them. Addresses are built from the
 * server URL plus a cover file or cover URL, taken from QML values or from rows of the list
 * models. Image sources are formed by the cover image provider's encoder. The cover cache is
 * created lazily, on the first `cache()` call, against the services installed at that moment.
 * `rebuild` discards the cache when those services go away or are replaced, and raises
 * `generation` so bindings that pass it build new sources and reload.
 */
#include "shared/cover_sources.h"

#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "core/models/album_list_model.h"
#include "core/models/playlist_list_model.h"
#include "core/models/track_list_model.h"
#include "core/session/session_state.h"
#include "core/settings/settings_repository.h"
#include "features/catalog/cover_address.h"
#include "features/catalog/cover_image_cache.h"
#include "shared/cover_image_provider.h"

#include <QQmlEngine>

namespace calyra {

namespace {

// An undefined or null QVariant counts as absent; any other value, including empty text, is
// present as its string form.
std::optional<QString> presentText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

CoverSources::CoverSources(QObject *parent)
    : QObject(parent)
{
    // Only discards the cache on a change of services; the next `cache()` call builds a new one.
    connect(&AppBridge::instance(), &AppBridge::rootChanged, this, &CoverSources::rebuild);
}

CoverSources::~CoverSources() = default;

CoverSources *CoverSources::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    auto *sources = new CoverSources;
    // The provider is installed once per engine. It is given this object as its owner, so cache
    // lookups run on this object's thread. The lambda asks for the cache at each request, so it
    // picks up a rebuilt cache.
    if (!qmlEngine->imageProvider(QLatin1String(CoverImageProvider::providerId))) {
        qmlEngine->addImageProvider(QLatin1String(CoverImageProvider::providerId),
                                    new CoverImageProvider(sources, [sources] { return sources->cache(); }));
    }
    return sources;
}

CoverImageCache *CoverSources::cache()
{
    if (!m_cache && AppBridge::installed()) {
        CompositionRoot &root = AppBridge::root();
        // Remembers which services the cache was built from, so `rebuild` can tell a real
        // replacement from a repeated signal.
        m_root = &root;
        m_cache = new CoverImageCache(root.settingsRepositoryProvider(), root.sessionState(), this);
        // A cleared cache makes existing sources stale, so the generation goes up just as it does
        // for a change of services.
        connect(m_cache, &CoverImageCache::cleared, this, [this] {
            ++m_generation;
            Q_EMIT generationChanged();
        });
    }
    return m_cache;
}

// Another set of services (tests install one per case) brings another token and server.
void CoverSources::rebuild()
{
    // The cache is kept when the same services are announced again. It is deleted when they are
    // gone, or when the remembered root differs (the guarded pointer turns null if that root was
    // destroyed).
    if (m_cache && (!AppBridge::installed() || &AppBridge::root() != m_root)) {
        delete m_cache;
        m_cache = nullptr;
        ++m_generation;
        Q_EMIT generationChanged();
    }
}

QString CoverSources::address(const QVariant &coverFile, const QVariant &coverUrl) const
{
    if (!AppBridge::installed())
        return {};
    const QString base = AppBridge::root().settingsRepositoryProvider().serverUrl();
    return coverAddress(base, presentText(coverFile), presentText(coverUrl)).value_or(QString());
}

QString CoverSources::trackAddress(QObject *trackListModel, int row) const
{
    const auto *model = qobject_cast<TrackListModel *>(trackListModel);
    // Wrong model types, rows out of range and missing services all give an empty address, which
    // `imageSource` turns into an empty source.
    if (!model || row < 0 || row >= model->count() || !AppBridge::installed())
        return {};
    const Track &track = model->tracks().at(row);
    const QString base = AppBridge::root().settingsRepositoryProvider().serverUrl();
    return coverAddress(base, track.coverFile(), track.coverUrl()).value_or(QString());
}

QString CoverSources::albumAddress(QObject *albumListModel, int row) const
{
    const auto *model = qobject_cast<AlbumListModel *>(albumListModel);
    if (!model || row < 0 || row >= model->count() || !AppBridge::installed())
        return {};
    const Album &album = model->albums().at(row);
    const QString base = AppBridge::root().settingsRepositoryProvider().serverUrl();
    return coverAddress(base, album.coverFile(), album.coverUrl()).value_or(QString());
}

QString CoverSources::playlistAddress(QObject *playlistListModel, int row) const
{
    const auto *model = qobject_cast<PlaylistListModel *>(playlistListModel);
    if (!model || row < 0 || row >= model->count() || !AppBridge::installed())
        return {};
    const Playlist &playlist = model->playlists().at(row);
    const QString base = AppBridge::root().settingsRepositoryProvider().serverUrl();
    // Playlists only carry a cover file, so the cover address is always passed as absent.
    return coverAddress(base, playlist.coverFile(), std::nullopt).value_or(QString());
}

QString CoverSources::imageSource(const QString &address, int generation, qreal radius, qreal size) const
{
    if (address.isEmpty())
        return {};
    // The corner is passed as radius ÷ width. A radius of 8 at a width of 64 gives 0.125, which
    // the provider encodes as 125 thousandths and clamps to at most 500. A size of zero or less
    // gives square corners and avoids dividing by zero.
    return CoverImageProvider::imageSource(address, generation, size > 0 ? radius / size : 0);
}

} // namespace calyra
