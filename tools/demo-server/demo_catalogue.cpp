/*
 * Builds the demo catalogue from a fixed table of albums and tracks, plus two singles and optional
 * generated filler tracks. The constructor turns each row into DemoAlbum and DemoTrack values,
 * gives each track an AudioSpec with its own seed and lyrics, and records one CoverSpec per cover
 * file. Some tracks and covers are given loopback, localhost or legacy-path addresses instead of
 * plain ids. The id index is built last, after every track is in place, and lookups return
 * pointers into the stored lists.
 */
#include "demo_catalogue.h"

#include "demo_lyrics.h"

#include <array>

namespace calyra::demo {

namespace {

// Where a track's stream address points, to exercise each form the client must handle.
enum class StreamRef { ById, LoopbackOtherPort, Localhost, LegacyPath };

// Defaults let short rows leave out lyrics, favourite and stream form.
struct TrackRow
{
    const char *id;
    const char *title;
    int seconds;
    LyricsKind lyrics = LyricsKind::None;
    bool favourite = false;
    StreamRef stream = StreamRef::ById;
};

struct AlbumRow
{
    const char *id;
    const char *title;
    const char *artist;
    const char *coverFile;
    int hue;
    AudioFormat format;
    AudioStyle style;
    int bpm;
    int rootNote;
    // Album covers are named by file (default), by a legacy absolute path, or by a loopback URL.
    enum class CoverRef { File, LegacyPath, LoopbackUrl } coverRef;
    QList<TrackRow> tracks;
};

using L = LyricsKind;

const QList<AlbumRow> &albumRows()
{
    static const QList<AlbumRow> rows{
        {"al-aurores",
         "Aurores Boréales",
         "Lysa Morrow",
         "aurores.png",
         200,
         AudioFormat::Wav,
         AudioStyle::Melody,
         92,
         57,
         AlbumRow::CoverRef::File,
         {{"t01", "Premier Éclat", 94, L::Synced, true},
          {"t02", "Lumière Verte", 131, L::Synced},
          {"t03", "Au-delà du Cercle", 158, L::Plain},
          {"t04", "Froid Polaire", 76},
          {"t05", "Danse des Particules", 112, L::Synced, true},
          {"t06", "Nuit Blanche", 205},
          {"t07", "Dernier Reflet", 63, L::Synced}}},
        {"al-circuits",
         "Circuits Lents",
         "Nadir Quartet",
         "circuits.png",
         20,
         AudioFormat::Aiff,
         AudioStyle::Arpeggio,
         110,
         50,
         AlbumRow::CoverRef::File,
         {{"t08", "Transistor", 88},
          {"t09", "Boucle Douce", 143, L::None, true, StreamRef::LoopbackOtherPort},
          {"t10", "Signal Faible", 67},
          {"t11", "Condensateur", 121, L::None, false, StreamRef::Localhost},
          {"t12", "Résistance", 99},
          {"t13", "Mise à la Terre", 176}}},
        {"al-marees",
         "Marées",
         "Isolde Varga",
         "marees.png",
         170,
         AudioFormat::Wav,
         AudioStyle::Chords,
         70,
         53,
         AlbumRow::CoverRef::LegacyPath,
         {{"t14", "Basse Mer", 102, L::Plain},
          {"t15", "Écume", 84, L::Plain, true},
          {"t16", "Le Phare", 190, L::None, false, StreamRef::LegacyPath},
          {"t17", "Vent du Large", 133, L::Plain},
          {"t18", "Coquillages", 58},
          {"t19", "Étale", 147}}},
        {"al-neons",
         "Néons sur la Ville",
         "Kito & les Ondes",
         "neons.png",
         300,
         AudioFormat::Wav,
         AudioStyle::Melody,
         124,
         60,
         AlbumRow::CoverRef::LoopbackUrl,
         {{"t20", "Boulevard", 118, L::Synced, true},
          {"t21", "Minuit Pile", 96},
          {"t22", "Taxi Rose", 141, L::Synced},
          {"t23", "Enseigne Cassée", 73},
          {"t24", "Pluie d'Octets", 160},
          {"t25", "Retour à l'Aube", 229}}},
        {"al-pieces",
         "Petites Pièces",
         "Ensemble Sillage",
         "pieces.jpg",
         45,
         AudioFormat::Wav,
         AudioStyle::Arpeggio,
         100,
         62,
         AlbumRow::CoverRef::File,
         {{"t26", "Pièce n°1", 6}, {"t27", "Pièce n°2", 9}, {"t28", "Pièce n°3", 12}, {"t29", "Pièce n°4", 5}}},
    };
    return rows;
}

QString loopbackBase(quint16 serverPort)
{
    // Not the demo server's own port: only a client that rewrites loopback addresses finds the file.
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort == 65535 ? 65534 : serverPort + 1);
}

QString streamRef(StreamRef ref, const QString &id, quint16 serverPort)
{
    switch (ref) {
    case StreamRef::ById:
        // No explicit stream address: the track is reached by its id.
        return {};
    case StreamRef::LoopbackOtherPort:
        return loopbackBase(serverPort) + QStringLiteral("/api/calyra/apps/v2/stream/") + id;
    case StreamRef::Localhost:
        return QStringLiteral("http://localhost/api/calyra/apps/v2/stream/") + id;
    case StreamRef::LegacyPath:
        return QStringLiteral("/api/calyra/apps/stream/") + id;
    }
    return {};
}

} // namespace

DemoCatalogue::DemoCatalogue(quint16 serverPort, int trackCount)
{
    // Seeds count up across all hand-written tracks in table order: t01 to t29 get 1 to 29, the
    // tone 30 and the long single 31.
    quint32 seed = 1;
    for (const AlbumRow &row : albumRows()) {
        DemoAlbum album{QString::fromUtf8(row.id),
                        QString::fromUtf8(row.title),
                        QString::fromUtf8(row.artist),
                        {},
                        {},
                        {}};
        const QString file = QString::fromUtf8(row.coverFile);
        switch (row.coverRef) {
        case AlbumRow::CoverRef::File:
            album.coverFile = file;
            break;
        case AlbumRow::CoverRef::LegacyPath:
            album.coverFile = QStringLiteral("/api/calyra/apps/covers/") + file;
            break;
        case AlbumRow::CoverRef::LoopbackUrl:
            album.coverUrl = loopbackBase(serverPort) + QStringLiteral("/api/calyra/apps/v2/covers/") + file;
            break;
        }
        // One cover per album, always by bare file name, even when the album refers to it by path
        // or URL.
        m_covers.append({file, album.title, row.hue});

        int rootShift = 0;
        for (const TrackRow &t : row.tracks) {
            DemoTrack track;
            track.id = QString::fromUtf8(t.id);
            track.title = QString::fromUtf8(t.title);
            track.artist = album.artist;
            track.albumId = album.id;
            track.albumTitle = album.title;
            track.coverFile = album.coverFile;
            track.coverUrl = album.coverUrl;
            track.streamUrl = streamRef(t.stream, track.id, serverPort);
            track.initiallyFavourite = t.favourite;
            // By position in the album, the tempo cycles through +0, +6 and +12 and the root
            // through seven offsets: the second track of a 92 bpm album rooted at 57 plays at 98
            // bpm with root 62.
            track.audio = {row.format,
                           row.style,
                           t.seconds * 1000LL,
                           seed++,
                           row.bpm + (rootShift % 3) * 6,
                           row.rootNote + std::array{0, 5, -3, 2, 7, -5, 4}[rootShift % 7]};
            ++rootShift;
            track.lyricsKind = t.lyrics;
            // Lyrics are derived from the track's seed, so they repeat from run to run.
            if (t.lyrics == LyricsKind::Synced)
                track.lyrics = syncedLyrics(track.title, track.artist, track.durationMs(), track.audio.seed);
            else if (t.lyrics == LyricsKind::Plain)
                track.lyrics = plainLyrics(track.audio.seed);
            album.trackIds.append(track.id);
            m_tracks.append(track);
        }
        m_albums.append(album);
    }

    // Two singles: a test tone without album or cover, and a long piece with a cover of its own.
    DemoTrack tone;
    tone.id = QStringLiteral("t30");
    tone.title = QStringLiteral("Sinus 440");
    tone.artist = QStringLiteral("Calyra Labs");
    // Ten seconds at note 69, which is 440 Hz; the Tone style ignores bpm.
    tone.audio = {AudioFormat::Wav, AudioStyle::Tone, 10'000, seed++, 60, 69};
    m_tracks.append(tone);

    DemoTrack crossing;
    crossing.id = QStringLiteral("t31");
    crossing.title = QStringLiteral("Longue Traversée");
    crossing.artist = QStringLiteral("Isolde Varga");
    crossing.coverFile = QStringLiteral("traversee.png");
    crossing.audio = {AudioFormat::Aiff, AudioStyle::Chords, 245'000, seed++, 64, 52};
    crossing.lyricsKind = LyricsKind::Synced;
    crossing.lyrics = syncedLyrics(crossing.title, crossing.artist, crossing.durationMs(), crossing.audio.seed);
    m_tracks.append(crossing);
    m_covers.append({crossing.coverFile, crossing.title, 250});
    // A cover tied to no track.
    m_covers.append({QStringLiteral("playlist.png"), QStringLiteral("Ma Playlist"), 330});

    // There are 31 hand-written tracks, so a trackCount of 31 or fewer (default 0) adds nothing.
    addGeneratedTracks(trackCount - int(m_tracks.size()));
    // Built only after every append, because the values are positions in m_tracks.
    for (qsizetype i = 0; i < m_tracks.size(); ++i)
        m_trackIndex.insert(m_tracks[i].id, i);
}

void DemoCatalogue::addGeneratedTracks(int count)
{
    if (count <= 0)
        return;
    // Spread over the hand-written albums, so covers stay few; audio is rendered only when played.
    static const std::array words{"Onde", "Reflet", "Sillage", "Écho", "Lueur", "Dérive", "Horizon", "Brume"};
    // This count includes both singles, so the models cycle over all 31 tracks, the test tone
    // among them.
    const qsizetype handWritten = m_tracks.size();
    m_tracks.reserve(handWritten + count);
    for (int i = 0; i < count; ++i) {
        // Round-robin over the five albums: generated track i = 7 goes to the album at index 2.
        DemoAlbum &album = m_albums[i % m_albums.size()];
        const DemoTrack &model = m_tracks[i % handWritten];
        DemoTrack track;
        track.id = QStringLiteral("g%1").arg(i + 1);
        // For i = 0 this gives "Onde n°1".
        track.title = QStringLiteral("%1 n°%2").arg(QString::fromUtf8(words[i % words.size()])).arg(i + 1);
        track.artist = album.artist;
        track.albumId = album.id;
        track.albumTitle = album.title;
        track.coverFile = album.coverFile;
        track.coverUrl = album.coverUrl;
        track.audio = model.audio;
        // Durations fall between 60 s and just under 300 s: i = 1 gives 67,919 ms.
        track.audio.durationMs = 60'000 + (i * 7919LL) % 240'000;
        // Seeds continue after the hand-written ones, so the first generated track gets 32.
        track.audio.seed = quint32(handWritten + i + 1);
        album.trackIds.append(track.id);
        m_tracks.append(std::move(track));
    }
}

const DemoTrack *DemoCatalogue::track(const QString &id) const
{
    const auto it = m_trackIndex.constFind(id);
    // The pointer points into m_tracks and stays usable while the catalogue is unchanged.
    return it == m_trackIndex.constEnd() ? nullptr : &m_tracks[*it];
}

const DemoAlbum *DemoCatalogue::album(const QString &id) const
{
    // A linear scan, since the album list is short.
    for (const DemoAlbum &album : m_albums) {
        if (album.id == id)
            return &album;
    }
    return nullptr;
}

QList<const DemoTrack *> DemoCatalogue::search(const QString &query) const
{
    // Surrounding spaces are ignored, and a blank query matches nothing rather than everything.
    const QString needle = query.trimmed();
    QList<const DemoTrack *> found;
    if (needle.isEmpty())
        return found;
    for (const DemoTrack &track : m_tracks) {
        // A case-insensitive substring match on title, artist or album title; matches come back in
        // catalogue order.
        if (track.title.contains(needle, Qt::CaseInsensitive) || track.artist.contains(needle, Qt::CaseInsensitive)
            || track.albumTitle.contains(needle, Qt::CaseInsensitive))
            found.append(&track);
    }
    return found;
}

} // namespace calyra::demo
