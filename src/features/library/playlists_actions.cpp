/*
 * Playlist changes that, once the server call succeeds, invalidate the keys whose data they
 * changed. A failed change throws before any key is invalidated. The registry is held weakly, so a
 * change finishing after the registry is gone invalidates nothing.
 */
#include "features/library/playlists_actions.h"

#include "core/reactive/data_source_registry.h"
#include "features/data_keys.h"
#include "features/library/data/playlists_repository.h"

namespace calyra {

namespace {

void invalidateAll(const std::weak_ptr<DataSourceRegistry> &registry, const QStringList &keys)
{
    // lock() fails once the registry is released; the change's own result is still delivered.
    if (auto live = registry.lock()) {
        for (const QString &key : keys)
            live->invalidate(key);
    }
}

// Runs the change to its end even when the actions object is dropped meanwhile (the screen that
// asked was closed): the sources other screens hold must still reload.
template<typename T>
QCoro::Task<T> thenInvalidate(QCoro::Task<T> change, std::weak_ptr<DataSourceRegistry> registry, QStringList keys)
{
    if constexpr (std::is_void_v<T>) {
        co_await std::move(change);
        invalidateAll(registry, keys);
    } else {
        T result = co_await std::move(change);
        invalidateAll(registry, keys);
        co_return result;
    }
}

QStringList listAndDetail(const QString &id)
{
    return {data_keys::playlists(), data_keys::playlistDetail(id)};
}

// Discards the renamed playlist so that rename returns a plain task like the other changes.
QCoro::Task<> dropResult(QCoro::Task<Playlist> change)
{
    co_await std::move(change);
}

} // namespace

PlaylistsActions::PlaylistsActions(PlaylistsRepository &repository, std::weak_ptr<DataSourceRegistry> registry,
                                   QObject *parent)
    : QObject(parent)
    , m_repository(&repository)
    , m_registry(std::move(registry))
{
}

QCoro::Task<Playlist> PlaylistsActions::create(const QString &name)
{
    // A new playlist has no detail source yet, so only the list is refreshed.
    return thenInvalidate(m_repository->createPlaylist(name), m_registry, {data_keys::playlists()});
}

QCoro::Task<> PlaylistsActions::rename(const QString &id, const QString &name)
{
    return thenInvalidate(dropResult(m_repository->renamePlaylist(id, name)), m_registry, listAndDetail(id));
}

QCoro::Task<> PlaylistsActions::deletePlaylist(const QString &id)
{
    return thenInvalidate(m_repository->deletePlaylist(id), m_registry, listAndDetail(id));
}

QCoro::Task<> PlaylistsActions::addTracks(const QString &id, const QStringList &trackIds)
{
    return thenInvalidate(m_repository->addTracks(id, trackIds), m_registry, listAndDetail(id));
}

QCoro::Task<> PlaylistsActions::removeTrack(const QString &id, const QString &trackId)
{
    return thenInvalidate(m_repository->removeTrack(id, trackId), m_registry, listAndDetail(id));
}

} // namespace calyra
