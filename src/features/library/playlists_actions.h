#pragma once

#include "core/models/playlist.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace calyra {

class DataSourceRegistry;
class PlaylistsRepository;

// Playlist changes. After a change succeeds, the playlist list and the changed playlist's detail
// reload; a failure changes nothing and goes to the caller. It holds no state of its own, so a
// change in progress is not visible through it.
class PlaylistsActions : public QObject
{
    Q_OBJECT

public:
    PlaylistsActions(PlaylistsRepository &repository, std::weak_ptr<DataSourceRegistry> registry,
                     QObject *parent = nullptr);

    QCoro::Task<Playlist> create(const QString &name);
    QCoro::Task<> rename(const QString &id, const QString &name);
    QCoro::Task<> deletePlaylist(const QString &id);
    QCoro::Task<> addTracks(const QString &id, const QStringList &trackIds);
    QCoro::Task<> removeTrack(const QString &id, const QString &trackId);

private:
    PlaylistsRepository *m_repository;
    std::weak_ptr<DataSourceRegistry> m_registry;
};

} // namespace calyra
