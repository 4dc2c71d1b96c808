#pragma once

#include "features/library/track_picker_model.h"
#include "shared/playlist_detail_source.h"
#include "shared/screen_flow.h"

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QStringList>

#include <memory>

namespace calyra {

class PlaylistsActions;

// The playlist page's flows: renaming, deleting, adding tracks through the picker and removing
// a track. The page presents `dialog` and answers through the calls below.
// The base named in full: QML's type registration does not look names up in our namespace.
class PlaylistFlows : public calyra::ScreenFlow
{
    Q_OBJECT
    QML_ELEMENT
    /// The playlist the page shows.
    Q_PROPERTY(calyra::PlaylistDetailSource *source READ source WRITE setSource NOTIFY sourceChanged)
    /// The dialog asked for.
    Q_PROPERTY(Dialog dialog READ dialog NOTIFY dialogChanged)
    /// The name the rename dialog starts with.
    Q_PROPERTY(QString currentName READ currentName NOTIFY currentNameChanged)
    /// The tracks the picker offers.
    Q_PROPERTY(calyra::TrackPickerModel *picker READ picker CONSTANT)

public:
    enum class Dialog { None, Rename, Delete, Picker };
    Q_ENUM(Dialog)

    explicit PlaylistFlows(QObject *parent = nullptr);

    [[nodiscard]] PlaylistDetailSource *source() const { return m_source; }
    void setSource(PlaylistDetailSource *source);
    [[nodiscard]] Dialog dialog() const { return m_dialog; }
    [[nodiscard]] QString currentName() const { return m_currentName; }
    [[nodiscard]] TrackPickerModel *picker() { return &m_picker; }

    // Asks for a new name; nothing happens before the playlist has loaded.
    Q_INVOKABLE void startRename();
    // The rename dialog's answer, trimmed; a blank one sends nothing.
    Q_INVOKABLE void submitRename(const QString &name);
    Q_INVOKABLE void startDelete();
    // "Supprimer" in the confirmation.
    Q_INVOKABLE void confirmDelete();
    // Opens the picker once the catalogue is in; when it cannot be had, nothing opens.
    Q_INVOKABLE void startAddTracks();
    // "Ajouter": the ticked tracks in ticking order; none sends nothing.
    Q_INVOKABLE void submitPicker();
    // The dialog closed without an answer.
    Q_INVOKABLE void dismiss();
    // The row's remove button: no confirmation.
    Q_INVOKABLE void removeTrack(const QString &trackId);

Q_SIGNALS:
    void sourceChanged();
    void dialogChanged();
    void currentNameChanged();

private:
    [[nodiscard]] QString playlistId() const;
    void setDialog(Dialog dialog);
    // The playlist changes, or null without services.
    [[nodiscard]] std::shared_ptr<PlaylistsActions> actions() const;
    // Awaits a change sent after beginSending(); the failure text shows when it fails. True when
    // it went through and this flow still exists.
    QCoro::Task<bool> settle(QCoro::Task<> change, QString failureText);
    QCoro::Task<> rename(QString name);
    QCoro::Task<> deletePlaylist();
    QCoro::Task<> openPicker();
    QCoro::Task<> addTracks(QStringList trackIds);
    QCoro::Task<> remove(QString trackId);

    QPointer<PlaylistDetailSource> m_source;
    Dialog m_dialog = Dialog::None;
    QString m_currentName;
    TrackPickerModel m_picker;
    bool m_gathering = false;
};

} // namespace calyra
