#pragma once

#include "core/models/track_lyrics.h"
#include "shared/data_holder.h"

#include <QStringList>

namespace calyra {

// The lyrics of one track and how they are shown: "synced", "plain" or "unavailable".
#ifdef Q_MOC_RUN
class LyricsSource : public calyra::DataHolder
#else
class LyricsSource : public HeldDataHolder<TrackLyrics>
#endif
{
    Q_OBJECT
    QML_ELEMENT
    /// The track's id; a new id holds another source.
    Q_PROPERTY(QString trackId READ trackId WRITE setTrackId NOTIFY trackIdChanged)
    Q_PROPERTY(QString presentation READ presentation NOTIFY lyricsChanged)
    /// The words of each line, in time order.
    Q_PROPERTY(QStringList lines READ lines NOTIFY lyricsChanged)

public:
    explicit LyricsSource(QObject *parent = nullptr);

    [[nodiscard]] const QString &trackId() const { return m_trackId; }
    void setTrackId(const QString &trackId);
    [[nodiscard]] QString presentation() const;
    [[nodiscard]] QStringList lines() const;

    // The line being sung at `positionMs`; -1 before the first one.
    Q_INVOKABLE int activeIndexAt(qint64 positionMs) const;
    // Where a list scrolls to show line `index`, given how far it can scroll.
    Q_INVOKABLE static double scrollOffsetFor(int index, double maxOffset);

Q_SIGNALS:
    void trackIdChanged();
    void lyricsChanged();

protected:
    void attach(DataProviders &providers) override;
    void valueArrived() override;

private:
    QString m_trackId;
    TrackLyrics m_lyrics;
    QList<LyricLine> m_lines;
};

} // namespace calyra
