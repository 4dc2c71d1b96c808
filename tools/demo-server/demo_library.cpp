/*
 * Keeps the listener's favourites and playlists in memory against one catalogue. Favourites are
 * held twice: a newest-first list for listing and a set for isFavourite lookups. toggleFavourite
 * keeps the two in step and bumps the revision that the routes hand to their caches. Playlists are
 * found by a linear search on id, and each edit stamps updatedAt with Clock's time in UTC.
 */
#include "demo_library.h"

#include "demo_catalogue.h"

#include "core/utils/clock.h"

#include <algorithm>

namespace calyra::demo {

DemoLibrary::DemoLibrary(const DemoCatalogue &catalogue, std::optional<int> favouriteCount)
    : m_catalogue(catalogue)
{
    const QList<DemoTrack> &tracks = catalogue.tracks();
    if (favouriteCount) {
        // A negative count gives no favourites, and a count above the catalogue size takes every
        // track.
        const qsizetype count = std::clamp<qsizetype>(*favouriteCount, 0, tracks.size());
        m_favourites.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            m_favourites.append(tracks[i].id);
    } else {
        // Prepending puts the last hand-picked track first, which matches the newest-first order
        // that toggleFavourite keeps.
        for (const DemoTrack &track : tracks) {
            if (track.initiallyFavourite)
                m_favourites.prepend(track.id);
        }
    }
    m_favouriteSet = QSet<QString>(m_favourites.cbegin(), m_favourites.cend());
    // Ids count from m_nextPlaylist = 1, so these two playlists become "p1" and "p2", the ids the
    // addTracks calls below rely on; first() is "p1".
    createPlaylist(QStringLiteral("Pour courir"));
    addTracks(QStringLiteral("p1"),
              {QStringLiteral("t20"), QStringLiteral("t08"), QStringLiteral("t24"), QStringLiteral("t05")});
    m_playlists.first().description = QStringLiteral("Des rythmes qui avancent");
    createPlaylist(QStringLiteral("Calme"));
    addTracks(QStringLiteral("p2"),
              {QStringLiteral("t14"), QStringLiteral("t19"), QStringLiteral("t31"), QStringLiteral("t03")});
}

bool DemoLibrary::isFavourite(const QString &trackId) const
{
    return m_favouriteSet.contains(trackId);
}

bool DemoLibrary::toggleFavourite(const QString &trackId)
{
    ++m_favouritesRevision;
    if (m_favouriteSet.remove(trackId)) {
        m_favourites.removeAll(trackId);
        return false;
    }
    m_favouriteSet.insert(trackId);
    m_favourites.prepend(trackId);
    return true;
}

const DemoPlaylist *DemoLibrary::playlist(const QString &id) const
{
    for (const DemoPlaylist &p : m_playlists) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

DemoPlaylist *DemoLibrary::find(const QString &id)
{
    for (DemoPlaylist &p : m_playlists) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

const DemoPlaylist &DemoLibrary::createPlaylist(const QString &name)
{
    // Ids only count up and are never reused: deleting "p2" and then creating a playlist gives
    // "p3".
    m_playlists.append({QStringLiteral("p%1").arg(m_nextPlaylist++), name, {}, {}, Clock::now().toUTC()});
    return m_playlists.constLast();
}

const DemoPlaylist *DemoLibrary::renamePlaylist(const QString &id, const QString &name)
{
    DemoPlaylist *p = find(id);
    if (p) {
        p->name = name;
        p->updatedAt = Clock::now().toUTC();
    }
    return p;
}

bool DemoLibrary::deletePlaylist(const QString &id)
{
    // removeIf returns how many playlists it removed, so false means no playlist had that id.
    return m_playlists.removeIf([&](const DemoPlaylist &p) { return p.id == id; }) > 0;
}

const DemoPlaylist *DemoLibrary::addTracks(const QString &id, const QStringList &trackIds)
{
    DemoPlaylist *p = find(id);
    if (!p)
        return nullptr;
    for (const QString &trackId : trackIds) {
        // Unknown ids and ids already present are skipped. The check also sees ids appended
        // earlier in this loop, so a repeated input id is added once. updatedAt changes even when
        // nothing is added.
        if (m_catalogue.track(trackId) && !p->trackIds.contains(trackId))
            p->trackIds.append(trackId);
    }
    p->updatedAt = Clock::now().toUTC();
    return p;
}

const DemoPlaylist *DemoLibrary::removeTrack(const QString &id, const QString &trackId)
{
    DemoPlaylist *p = find(id);
    if (p) {
        p->trackIds.removeAll(trackId);
        p->updatedAt = Clock::now().toUTC();
    }
    return p;
}

} // namespace calyra::demo
