#pragma once

#include "core/models/playlist.h"
#include "core/models/track_list_model.h"
#include "shared/data_holder.h"

#include <optional>

namespace calyra {

// One playlist with its tracks, for the playlist page.
#ifdef Q_MOC_RUN
class PlaylistDetailSource : public calyra::DataHolder
#else
class PlaylistDetailSource : public HeldDataHolder<Playlist>
#endif
{
    Q_OBJECT
    QML_ELEMENT
    /// The playlist's id; a new id holds another source.
    Q_PROPERTY(QString playlistId READ playlistId WRITE setPlaylistId NOTIFY playlistIdChanged)
    /// The playlist's name.
    Q_PROPERTY(QString name READ name NOTIFY playlistChanged)
    /// "<n> piste(s)", counted from the loaded tracks (the server's count may lag behind).
    Q_PROPERTY(QString trackCountText READ trackCountText NOTIFY playlistChanged)
    /// The tracks in the playlist's order.
    Q_PROPERTY(calyra::TrackListModel *tracks READ tracks CONSTANT)

public:
    explicit PlaylistDetailSource(QObject *parent = nullptr);

    [[nodiscard]] const QString &playlistId() const { return m_playlistId; }
    void setPlaylistId(const QString &playlistId);
    [[nodiscard]] QString name() const { return m_playlist ? m_playlist->name() : QString(); }
    [[nodiscard]] QString trackCountText() const;
    [[nodiscard]] TrackListModel *tracks() { return &m_tracks; }
    // The playlist last loaded for this id; none before the first load.
    [[nodiscard]] const std::optional<Playlist> &playlist() const { return m_playlist; }

Q_SIGNALS:
    void playlistIdChanged();
    void playlistChanged();

protected:
    void attach(DataProviders &providers) override;
    void detach() override;
    void valueArrived() override;

private:
    QString m_playlistId;
    std::optional<Playlist> m_playlist;
    TrackListModel m_tracks;
};

} // namespace calyra
