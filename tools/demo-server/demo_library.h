#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace calyra::demo {

class DemoCatalogue;

struct DemoPlaylist
{
    QString id;
    QString name;
    QString description; // empty: sent as null
    QStringList trackIds;
    QDateTime updatedAt;
};

// The listener's favourites and playlists, kept in memory for the run.
class DemoLibrary
{
public:
    // With `favouriteCount` given, the catalogue's first that many tracks are the favourites
    // instead of the hand-picked ones.
    explicit DemoLibrary(const DemoCatalogue &catalogue, std::optional<int> favouriteCount = std::nullopt);

    [[nodiscard]] bool isFavourite(const QString &trackId) const;
    // Most recently added first.
    [[nodiscard]] const QStringList &favourites() const { return m_favourites; }
    // Returns the new state.
    bool toggleFavourite(const QString &trackId);
    // Changes whenever an answer that shows favourite flags would change.
    [[nodiscard]] quint64 favouritesRevision() const { return m_favouritesRevision; }

    [[nodiscard]] const QList<DemoPlaylist> &playlists() const { return m_playlists; }
    [[nodiscard]] const DemoPlaylist *playlist(const QString &id) const;
    const DemoPlaylist &createPlaylist(const QString &name);
    const DemoPlaylist *renamePlaylist(const QString &id, const QString &name);
    bool deletePlaylist(const QString &id);
    // Known tracks not yet in the playlist are appended in the given order.
    const DemoPlaylist *addTracks(const QString &id, const QStringList &trackIds);
    const DemoPlaylist *removeTrack(const QString &id, const QString &trackId);

private:
    DemoPlaylist *find(const QString &id);

    const DemoCatalogue &m_catalogue;
    QStringList m_favourites;
    QSet<QString> m_favouriteSet; // the large catalogue asks for each of its tracks
    quint64 m_favouritesRevision = 0;
    QList<DemoPlaylist> m_playlists;
    int m_nextPlaylist = 1;
};

} // namespace calyra::demo
