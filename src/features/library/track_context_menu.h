#pragma once

#include "core/models/playlist_list_model.h"
#include "core/models/track.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace calyra {

class DataProviders;
class Favorites;

// One opening of a track's context menu and what follows from it: the favourite toggle, the
// add-to-playlist sheet with its naming dialog, and opening the track or its album. The screens
// present `phase`; every message and every navigation after a wait happens only while the
// screen that opened the menu is still there.
class TrackContextMenu : public QObject
{
    Q_OBJECT
    /// What is on screen: the menu, the playlist sheet, the naming dialog, a wait, or nothing.
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    /// True once the favourites list is known, so the favourite entry can say what it does.
    Q_PROPERTY(bool favoriteKnown READ favoriteKnown NOTIFY favoriteChanged)
    /// True when the loaded favourites hold the track.
    Q_PROPERTY(bool favorite READ favorite NOTIFY favoriteChanged)
    /// "Ajouter aux favoris" or "Retirer des favoris".
    Q_PROPERTY(QString favoriteLabel READ favoriteLabel NOTIFY favoriteChanged)
    /// True when the track names an album (not blank), which adds the album entry.
    Q_PROPERTY(bool hasAlbum READ hasAlbum CONSTANT)
    /// The album entry's label.
    Q_PROPERTY(QString albumLabel READ albumLabel CONSTANT)
    /// The playlists the sheet offers.
    Q_PROPERTY(calyra::PlaylistListModel *playlists READ playlists CONSTANT)

public:
    enum class Phase { Menu, Waiting, Sheet, Naming, Done };
    Q_ENUM(Phase)

    static constexpr int failureMs = 4000;
    static constexpr int successMs = 2000;

    // Without a screen, messages and navigations are never held back.
    TrackContextMenu(DataProviders &data, Track track, QObject *screen, QObject *parent = nullptr);
    ~TrackContextMenu() override;

    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] bool favoriteKnown() const { return m_favoriteKnown; }
    [[nodiscard]] bool favorite() const { return m_favorite; }
    [[nodiscard]] QString favoriteLabel() const;
    [[nodiscard]] bool hasAlbum() const;
    [[nodiscard]] QString albumLabel() const;
    [[nodiscard]] PlaylistListModel *playlists() { return &m_playlists; }
    [[nodiscard]] const Track &track() const { return m_track; }

    // The entries of the menu. "Lire maintenant" is the row's own action: the screen runs it
    // and then dismisses.
    Q_INVOKABLE void chooseFavorite();
    Q_INVOKABLE void choosePlaylist();
    Q_INVOKABLE void chooseTrackPage();
    Q_INVOKABLE void chooseAlbum();
    // In the sheet: a playlist, or "Nouvelle playlist".
    Q_INVOKABLE void pickPlaylist(const QString &playlistId);
    Q_INVOKABLE void pickNewPlaylist();
    // The naming dialog's "Créer" (or Enter); a blank name creates nothing.
    Q_INVOKABLE void submitName(const QString &name);
    // Closing the menu, the sheet or the dialog without a choice.
    Q_INVOKABLE void dismiss();
    // Another menu took this one's place: the flow ends now, unless a change it sent to the
    // server is under way, which still ends with its own message.
    void supersede();

    // "<n> piste" for 0 and 1, "<n> pistes" otherwise.
    [[nodiscard]] Q_INVOKABLE static QString playlistSubtitle(qint64 trackCount);

    // The flows behind the entries; each ends in phase Done.
    QCoro::Task<> toggleFavorite();
    QCoro::Task<> openAlbum();
    QCoro::Task<> showPlaylistSheet();
    QCoro::Task<> addToPlaylist(QString playlistId);
    QCoro::Task<> addToNewPlaylist(QString name);

Q_SIGNALS:
    void phaseChanged();
    void favoriteChanged();
    // A short note for the window's message bar.
    void messageRequested(const QString &text, int durationMs);
    // Push the named route with this id.
    void navigationRequested(const QString &routeName, const QString &id);
    // Phase Done was reached: nothing more will happen.
    void finished();

private:
    void learnFavorite();
    [[nodiscard]] bool ended() const { return m_phase == Phase::Done; }
    void setPhase(Phase phase);
    void finish();
    [[nodiscard]] bool screenShown() const { return !m_hasScreen || !m_screen.isNull(); }
    void notify(const QString &text, int durationMs);

    DataProviders &m_data;
    Track m_track;
    QPointer<QObject> m_screen;
    bool m_hasScreen;
    std::shared_ptr<Favorites> m_favorites;
    QMetaObject::Connection m_favoritesWatch;
    Phase m_phase = Phase::Menu;
    // A change went to the server: the flow runs to its end whatever happens to the menu.
    bool m_writing = false;
    bool m_favoriteKnown = false;
    bool m_favorite = false;
    PlaylistListModel m_playlists;
};

} // namespace calyra
