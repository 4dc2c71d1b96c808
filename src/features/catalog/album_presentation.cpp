/*
 * Formats the album page's summary line and makes shuffled copies of track lists.
 */
#include "features/catalog/album_presentation.h"

#include "core/utils/time_format.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>

namespace calyra {

QString albumSummary(const Album &album)
{
    // A detail with 12 tracks shows 12 whatever trackCount says; a summary carrying no tracks
    // shows its trackCount.
    const qint64 count = album.tracks().isEmpty() ? album.trackCount() : album.tracks().size();
    return QCoreApplication::translate("AlbumPresentation", "%1 pistes • %2")
        .arg(count)
        .arg(formatMs(album.totalDurationMs()));
}

QList<Track> shuffledCopy(QList<Track> tracks)
{
    QRandomGenerator random = QRandomGenerator::securelySeeded();
    std::shuffle(tracks.begin(), tracks.end(), random);
    return tracks;
}

} // namespace calyra
