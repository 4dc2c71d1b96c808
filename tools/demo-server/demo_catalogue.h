#pragma once

#include "demo_audio.h"
#include "demo_covers.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace calyra::demo {

enum class LyricsKind { None, Synced, Plain };

struct DemoTrack
{
    QString id;
    QString title;
    QString artist;
    QString albumId;    // empty for a single
    QString albumTitle; // empty for a single
    QString coverFile;  // each empty string means the key is left out
    QString coverUrl;
    QString streamUrl;
    LyricsKind lyricsKind = LyricsKind::None;
    QString lyrics;
    bool initiallyFavourite = false;
    AudioSpec audio;

    [[nodiscard]] qint64 durationMs() const { return audio.durationMs; }
};

struct DemoAlbum
{
    QString id;
    QString title;
    QString artist;
    QString coverFile;
    QString coverUrl;
    QStringList trackIds;
};

// The generated catalogue: albums, tracks with their audio and lyrics recipes, and covers.
class DemoCatalogue
{
public:
    // `serverPort` lets some tracks point at loopback addresses the client must rewrite. With
    // `trackCount` above the hand-written tracks' number, generated tracks on the same albums
    // fill the catalogue up to that many.
    explicit DemoCatalogue(quint16 serverPort, int trackCount = 0);

    [[nodiscard]] const QList<DemoTrack> &tracks() const { return m_tracks; }
    [[nodiscard]] const QList<DemoAlbum> &albums() const { return m_albums; }
    [[nodiscard]] const DemoTrack *track(const QString &id) const;
    [[nodiscard]] const DemoAlbum *album(const QString &id) const;
    [[nodiscard]] QList<const DemoTrack *> search(const QString &query) const;
    [[nodiscard]] const QList<CoverSpec> &covers() const { return m_covers; }

private:
    void addGeneratedTracks(int count);

    QList<DemoTrack> m_tracks;
    QList<DemoAlbum> m_albums;
    QList<CoverSpec> m_covers;
    QHash<QString, qsizetype> m_trackIndex;
};

} // namespace calyra::demo
