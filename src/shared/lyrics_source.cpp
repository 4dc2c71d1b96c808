/*
 * Holds one track's lyrics through the data-holder machinery. A new track id reattaches the
 * holder, and attach then takes the lyrics source for that id from the providers. When a value
 * arrives, it is copied and its lines are cached. The QML accessors and helpers read from that
 * cache.
 */
#include "shared/lyrics_source.h"

#include "features/data_providers.h"
#include "features/lyrics/lyrics_presentation.h"

namespace calyra {

LyricsSource::LyricsSource(QObject *parent)
    : HeldDataHolder(parent)
{
}

void LyricsSource::setTrackId(const QString &trackId)
{
    // The same id changes nothing and keeps the current source.
    if (trackId == m_trackId)
        return;
    m_trackId = trackId;
    Q_EMIT trackIdChanged();
    reattach();
}

void LyricsSource::attach(DataProviders &providers)
{
    // With no id, no source is watched.
    if (m_trackId.isEmpty())
        return;
    m_held.source = providers.trackLyricsProvider(m_trackId);
    watch(m_held.source.get());
}

void LyricsSource::valueArrived()
{
    // Assumes a value is held when this is called; the lines are cached so that lines() and
    // activeIndexAt need not recompute them.
    m_lyrics = *m_held.value();
    m_lines = m_lyrics.lines();
    Q_EMIT lyricsChanged();
}

QString LyricsSource::presentation() const
{
    // Unavailable, and any value outside the switch, falls through to "unavailable".
    switch (lyricsPresentation(m_lyrics)) {
    case LyricsPresentation::Synced:
        return QStringLiteral("synced");
    case LyricsPresentation::Plain:
        return QStringLiteral("plain");
    case LyricsPresentation::Unavailable:
        break;
    }
    return QStringLiteral("unavailable");
}

QStringList LyricsSource::lines() const
{
    // Only the text of each line is kept; the timing stays in m_lines for activeIndexAt.
    QStringList texts;
    texts.reserve(m_lines.size());
    for (const LyricLine &line : m_lines)
        texts.append(line.text);
    return texts;
}

int LyricsSource::activeIndexAt(qint64 positionMs) const
{
    return activeLyricIndex(m_lines, positionMs);
}

double LyricsSource::scrollOffsetFor(int index, double maxOffset)
{
    return lyricScrollOffset(index, maxOffset);
}

} // namespace calyra
