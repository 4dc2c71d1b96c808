/*
 * Drives the playlist-creation flow. startCreate raises the naming flag, and submitName or dismiss
 * lowers it. submitName then starts the create coroutine, which asks the playlists actions to
 * create the playlist. On success it pushes the playlist's detail screen; on failure it reports an
 * error.
 */
#include "shared/library_flows.h"

#include "features/data_providers.h"
#include "features/library/playlists_actions.h"

#include <QPointer>

#include <optional>

namespace calyra {

LibraryFlows::LibraryFlows(QObject *parent)
    : ScreenFlow(parent)
{
}

void LibraryFlows::startCreate()
{
    setNaming(true);
}

void LibraryFlows::submitName(const QString &name)
{
    // An answer arriving when no dialog was asked for is dropped.
    if (!m_naming)
        return;
    // The dialog closes before creation starts, so it is gone while the request runs.
    setNaming(false);
    create(name);
}

void LibraryFlows::dismiss()
{
    setNaming(false);
}

void LibraryFlows::setNaming(bool naming)
{
    if (naming == m_naming)
        return;
    m_naming = naming;
    Q_EMIT namingChanged();
}

// The name is taken by value, so it lives in the coroutine frame across the suspension.
QCoro::Task<> LibraryFlows::create(QString name)
{
    const QString trimmed = name.trimmed();
    DataProviders *data = dataProviders();
    // "  Rock " becomes "Rock"; a name of blanks alone, or no data providers, ends here before
    // anything is sent.
    if (trimmed.isEmpty() || !data)
        co_return;
    // Checked after resuming: if this flow was destroyed while awaiting, nothing below touches it.
    QPointer<LibraryFlows> self(this);
    const std::shared_ptr<PlaylistsActions> actions = data->playlistsActionsProvider();
    beginSending();
    std::optional<Playlist> created;
    try {
        // Any exception leaves created empty, which the code below reports as a failure.
        created = co_await actions->create(trimmed);
    } catch (...) {
    }
    if (!self)
        co_return;
    endSending();
    if (created)
        push(QStringLiteral("playlist-detail"), {{QStringLiteral("id"), created->id()}});
    else
        notifyFailure(tr("Impossible de créer la playlist."));
}

} // namespace calyra
