/*
 * Drives the playlist page's dialogs and the changes they send. Each start call opens its dialog
 * only when none is open. The matching answer acts only while its own dialog is open, closes it
 * and launches a coroutine. Each coroutine gets the playlist actions, calls beginSending and hands
 * the change to settle, which catches a failure, calls endSending and shows the failure text. A
 * deletion that went through also closes the screen. The picker opens only after the track
 * catalogue settles.
 */
#include "shared/playlist_flows.h"

#include "features/catalog/settled_value.h"
#include "features/data_providers.h"
#include "features/library/playlists_actions.h"
#include "shared/playlist_detail_source.h"

#include <QSet>

namespace calyra {

namespace {

// Whether a change went through; its failure is not the caller's to handle.
QCoro::Task<bool> succeeded(QCoro::Task<> change)
{
    try {
        // Any exception from the change becomes false; none reaches the caller.
        co_await change;
    } catch (...) {
        co_return false;
    }
    co_return true;
}

} // namespace

PlaylistFlows::PlaylistFlows(QObject *parent)
    : ScreenFlow(parent)
{
}

void PlaylistFlows::setSource(PlaylistDetailSource *source)
{
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
}

QString PlaylistFlows::playlistId() const
{
    return m_source ? m_source->playlistId() : QString();
}

void PlaylistFlows::setDialog(Dialog dialog)
{
    if (dialog == m_dialog)
        return;
    m_dialog = dialog;
    Q_EMIT dialogChanged();
}

void PlaylistFlows::startRename()
{
    // Rename needs a loaded playlist for its starting name; delete and add only need a source.
    if (m_dialog != Dialog::None || !m_source || !m_source->playlist())
        return;
    // Known before the dialog is asked for, so that it opens with it.
    m_currentName = m_source->playlist()->name();
    Q_EMIT currentNameChanged();
    setDialog(Dialog::Rename);
}

void PlaylistFlows::submitRename(const QString &name)
{
    if (m_dialog != Dialog::Rename)
        return;
    // The dialog closes before the change is sent; rename's own checks then drop a name that is
    // blank once trimmed.
    setDialog(Dialog::None);
    rename(name);
}

void PlaylistFlows::startDelete()
{
    if (m_dialog == Dialog::None && m_source)
        setDialog(Dialog::Delete);
}

void PlaylistFlows::confirmDelete()
{
    if (m_dialog != Dialog::Delete)
        return;
    setDialog(Dialog::None);
    deletePlaylist();
}

void PlaylistFlows::startAddTracks()
{
    // m_gathering blocks a second picker request while the catalogue is still being fetched.
    if (m_dialog == Dialog::None && !m_gathering && m_source)
        openPicker();
}

void PlaylistFlows::submitPicker()
{
    if (m_dialog != Dialog::Picker)
        return;
    const QStringList ticked = m_picker.tickedIds();
    setDialog(Dialog::None);
    // An empty tick list closes the picker without sending anything.
    if (!ticked.isEmpty())
        addTracks(ticked);
}

void PlaylistFlows::dismiss()
{
    setDialog(Dialog::None);
}

void PlaylistFlows::removeTrack(const QString &trackId)
{
    if (m_source)
        remove(trackId);
}

std::shared_ptr<PlaylistsActions> PlaylistFlows::actions() const
{
    DataProviders *data = dataProviders();
    return data ? data->playlistsActionsProvider() : nullptr;
}

QCoro::Task<bool> PlaylistFlows::settle(QCoro::Task<> change, QString failureText)
{
    // The flow may be destroyed while the change runs; the guard keeps endSending and the message
    // off a dead object.
    QPointer<PlaylistFlows> self(this);
    const bool done = co_await succeeded(std::move(change));
    if (!self)
        co_return false;
    // Each beginSending is matched here once its change ends, success or not. With two changes in
    // flight the count goes 2 to 1 (busy stays true), then 1 to 0 (busyChanged).
    endSending();
    if (!done)
        notifyFailure(failureText);
    co_return done;
}

QCoro::Task<> PlaylistFlows::rename(QString name)
{
    const QString trimmed = name.trimmed();
    const std::shared_ptr<PlaylistsActions> playlists = actions();
    // A blank name or missing services returns before beginSending, so busy never changes.
    if (trimmed.isEmpty() || !playlists)
        co_return;
    beginSending();
    QCoro::Task<> change = playlists->rename(playlistId(), trimmed);
    co_await settle(std::move(change), tr("Impossible de renommer la playlist."));
}

QCoro::Task<> PlaylistFlows::deletePlaylist()
{
    const std::shared_ptr<PlaylistsActions> playlists = actions();
    if (!playlists)
        co_return;
    beginSending();
    QCoro::Task<> change = playlists->deletePlaylist(playlistId());
    const bool done = co_await settle(std::move(change), tr("Impossible de supprimer la playlist."));
    // Leaves the page only after the deletion went through; close itself does nothing once the
    // screen is hidden.
    if (done)
        close();
}

QCoro::Task<> PlaylistFlows::openPicker()
{
    DataProviders *data = dataProviders();
    if (!data)
        co_return;
    QPointer<PlaylistFlows> self(this);
    // Set before the wait and cleared after it, so repeated taps start only one fetch.
    m_gathering = true;
    const std::shared_ptr<DataSource<QList<Track>>> catalogue = data->tracksProvider();
    const std::optional<QList<Track>> tracks = co_await settledValue(catalogue);
    if (!self)
        co_return;
    m_gathering = false;
    // After the wait, the picker opens only if the catalogue came, the screen is still shown, a
    // source is set and no other dialog opened meanwhile.
    if (!tracks || !shown() || !m_source || m_dialog != Dialog::None)
        co_return;
    // Ids already in the playlist are handed to the picker along with the catalogue.
    QSet<QString> present;
    for (const Track &track : m_source->tracks()->tracks())
        present.insert(track.id());
    m_picker.offer(*tracks, present);
    setDialog(Dialog::Picker);
}

QCoro::Task<> PlaylistFlows::addTracks(QStringList trackIds)
{
    const std::shared_ptr<PlaylistsActions> playlists = actions();
    if (!playlists)
        co_return;
    beginSending();
    QCoro::Task<> change = playlists->addTracks(playlistId(), trackIds);
    co_await settle(std::move(change), tr("Impossible d'ajouter les titres."));
}

QCoro::Task<> PlaylistFlows::remove(QString trackId)
{
    const std::shared_ptr<PlaylistsActions> playlists = actions();
    if (!playlists)
        co_return;
    beginSending();
    QCoro::Task<> change = playlists->removeTrack(playlistId(), trackId);
    co_await settle(std::move(change), tr("Impossible de retirer la piste."));
}

} // namespace calyra
