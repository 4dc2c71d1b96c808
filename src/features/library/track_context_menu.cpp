/*
 * Drives one opening of a track's context menu as a state machine over Phase. Each entry point
 * acts only in its own phase, sets Waiting while a coroutine flow runs, and ends through finish(),
 * which drops the favourites list and emits finished once. After each await a flow checks through
 * a QPointer that the menu still exists. Flows that wrote nothing also stop if the menu ended
 * meanwhile. The favourite state is learnt from the provider's stateChanged signal, and messages
 * and navigations go out only while the screen is shown.
 */
#include "features/library/track_context_menu.h"

#include "features/catalog/album_lookup.h"
#include "features/catalog/settled_value.h"
#include "features/data_providers.h"
#include "features/library/favorites.h"
#include "features/library/playlists_actions.h"

#include <algorithm>

namespace calyra {

// m_hasScreen records whether a screen was given at all, so screenShown() can tell "never had one"
// from "the screen has since been destroyed".
TrackContextMenu::TrackContextMenu(DataProviders &data, Track track, QObject *screen, QObject *parent)
    : QObject(parent)
    , m_data(data)
    , m_track(std::move(track))
    , m_screen(screen)
    , m_hasScreen(screen != nullptr)
    , m_favorites(data.favoritesProvider())
{
    // A list whose last load failed is asked for once more, as the toggle itself would.
    if (m_favorites->hasError() && !m_favorites->loading())
        m_favorites->invalidate();
    // The connection is kept so learnFavorite and finish can cut it; the direct call that follows
    // covers a list that is already loaded.
    m_favoritesWatch = connect(m_favorites.get(), &DataSourceBase::stateChanged, this,
                               &TrackContextMenu::learnFavorite);
    learnFavorite();
}

TrackContextMenu::~TrackContextMenu() = default;

// The list is held while the menu is open, so what it says stays true until a choice is made.
// Watched, not awaited: a wait would hold the list after the menu ended, until its load is in.
void TrackContextMenu::learnFavorite()
{
    // Runs at most once and never mid-load, so each stateChanged before the load settles returns
    // here; after finish has reset m_favorites, the null check stops it.
    if (m_favoriteKnown || !m_favorites || m_favorites->loading())
        return;
    disconnect(m_favoritesWatch);
    const std::optional<QList<Track>> &list = m_favorites->value().value();
    const QString id = m_track.id();
    // A failed load or an absent value counts as not a favourite, yet is still marked known, so
    // the label then offers adding.
    m_favorite = !m_favorites->hasError() && list
        && std::any_of(list->cbegin(), list->cend(), [&id](const Track &t) { return t.id() == id; });
    m_favoriteKnown = true;
    Q_EMIT favoriteChanged();
}

QString TrackContextMenu::favoriteLabel() const
{
    return m_favorite ? tr("Retirer des favoris") : tr("Ajouter aux favoris");
}

bool TrackContextMenu::hasAlbum() const
{
    // A title of only spaces, such as "  ", gives no album entry.
    return m_track.album() && !m_track.album()->trimmed().isEmpty();
}

QString TrackContextMenu::albumLabel() const
{
    return hasAlbum() ? tr("Voir l'album « %1 »").arg(*m_track.album()) : QString();
}

QString TrackContextMenu::playlistSubtitle(qint64 trackCount)
{
    return trackCountLabel(trackCount);
}

// Each choose, pick and submit entry acts only in its own phase, so a second tap while Waiting or
// after Done does nothing.
void TrackContextMenu::chooseFavorite()
{
    if (m_phase == Phase::Menu)
        toggleFavorite();
}

void TrackContextMenu::choosePlaylist()
{
    if (m_phase == Phase::Menu)
        showPlaylistSheet();
}

void TrackContextMenu::chooseTrackPage()
{
    if (m_phase != Phase::Menu)
        return;
    Q_EMIT navigationRequested(QStringLiteral("track-detail"), m_track.id());
    // The track page needs no wait, so the menu ends at once.
    finish();
}

void TrackContextMenu::chooseAlbum()
{
    if (m_phase == Phase::Menu)
        openAlbum();
}

void TrackContextMenu::pickPlaylist(const QString &playlistId)
{
    if (m_phase == Phase::Sheet)
        addToPlaylist(playlistId);
}

void TrackContextMenu::pickNewPlaylist()
{
    if (m_phase == Phase::Sheet)
        setPhase(Phase::Naming);
}

void TrackContextMenu::submitName(const QString &name)
{
    if (m_phase == Phase::Naming)
        addToNewPlaylist(name);
}

void TrackContextMenu::dismiss()
{
    // Ignored while Waiting: the running flow ends the menu itself.
    if (m_phase != Phase::Waiting)
        finish();
}

void TrackContextMenu::supersede()
{
    // Ends even a waiting read flow (album lookup, playlist sheet); those see ended() after their
    // await and stop.
    if (!m_writing)
        finish();
}

QCoro::Task<> TrackContextMenu::toggleFavorite()
{
    QPointer<TrackContextMenu> self(this);
    m_writing = true;
    setPhase(Phase::Waiting);
    // Held here: the toggle and its rollback run to the end even when the menu goes meanwhile.
    const std::shared_ptr<Favorites> favorites = m_favorites;
    const Track track = m_track;
    bool failed = false;
    try {
        co_await favorites->toggle(track);
    } catch (...) {
        failed = true;
    }
    // No ended() check is needed: with m_writing set and the phase Waiting, neither supersede nor
    // dismiss can end the flow.
    if (!self)
        co_return;
    if (failed)
        notify(tr("Impossible de modifier le favori."), failureMs);
    finish();
}

QCoro::Task<> TrackContextMenu::openAlbum()
{
    QPointer<TrackContextMenu> self(this);
    setPhase(Phase::Waiting);
    const QString title = m_track.album().value_or(QString());
    const std::optional<QString> albumId = co_await findAlbumIdByTitle(m_data, title);
    if (!self || ended())
        co_return;
    // No matching album, or a screen that is gone, ends the menu without navigating.
    if (albumId && screenShown())
        Q_EMIT navigationRequested(QStringLiteral("album-detail"), *albumId);
    finish();
}

QCoro::Task<> TrackContextMenu::showPlaylistSheet()
{
    QPointer<TrackContextMenu> self(this);
    setPhase(Phase::Waiting);
    const auto source = m_data.playlistsProvider();
    const std::optional<QList<Playlist>> list = co_await settledValue(source);
    if (!self || ended())
        co_return;
    // With the screen gone there is no sheet to show, so the flow ends instead.
    if (!screenShown()) {
        finish();
        co_return;
    }
    // A load that settled without a value shows an empty sheet rather than an error.
    m_playlists.setPlaylists(list.value_or(QList<Playlist>()));
    setPhase(Phase::Sheet);
}

QCoro::Task<> TrackContextMenu::addToNewPlaylist(QString name)
{
    // The trimmed name is the one created: "  Road  " creates "Road"; a blank name ends the flow
    // with no message.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        finish();
        co_return;
    }
    QPointer<TrackContextMenu> self(this);
    m_writing = true;
    setPhase(Phase::Waiting);
    const std::shared_ptr<PlaylistsActions> actions = m_data.playlistsActionsProvider();
    std::optional<Playlist> created;
    try {
        // Any exception leaves created empty, reported the same way as an absent result.
        created = co_await actions->create(trimmed);
    } catch (...) {
    }
    if (!self)
        co_return;
    if (!created) {
        notify(tr("Impossible de créer la playlist."), failureMs);
        finish();
        co_return;
    }
    // Reuses the add flow, whose repeated m_writing and Waiting settings are no-ops; it sends the
    // success or failure note and finishes.
    co_await addToPlaylist(created->id());
}

QCoro::Task<> TrackContextMenu::addToPlaylist(QString playlistId)
{
    QPointer<TrackContextMenu> self(this);
    m_writing = true;
    setPhase(Phase::Waiting);
    const std::shared_ptr<PlaylistsActions> actions = m_data.playlistsActionsProvider();
    const QStringList trackIds{m_track.id()};
    bool failed = false;
    try {
        co_await actions->addTracks(playlistId, trackIds);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed)
        notify(tr("Impossible d'ajouter la piste."), failureMs);
    else
        notify(tr("Ajouté à la playlist."), successMs);
    finish();
}

void TrackContextMenu::notify(const QString &text, int durationMs)
{
    if (screenShown())
        Q_EMIT messageRequested(text, durationMs);
}

void TrackContextMenu::setPhase(Phase phase)
{
    // Emits only on change, so the chained create-then-add flow signals Waiting once.
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void TrackContextMenu::finish()
{
    // A second call emits nothing, so finished is sent exactly once.
    if (ended())
        return;
    // Nothing reads the favourites any more: holding them would keep the list for nobody.
    disconnect(m_favoritesWatch);
    // With the pointer reset, learnFavorite also returns early from now on.
    m_favorites.reset();
    setPhase(Phase::Done);
    Q_EMIT finished();
}

} // namespace calyra
