/*
 * Registers existing C++ model and controller classes with QML under their own names as foreign,
 * uncreatable types. QML can then name the type of objects handed to it from C++, but cannot
 * create them. Each struct carries only registration macros, and its uncreatable reason names
 * where instances come from.
 */
#pragma once

#include "core/models/album_list_model.h"
#include "core/models/playlist_list_model.h"
#include "core/models/track_list_model.h"
#include "features/library/track_context_menu.h"
#include "features/library/track_picker_model.h"
#include "features/settings/settings_screen_controller.h"
#include "features/update/update_prompt_controller.h"

#include <QtQml/qqmlregistration.h>

// Models and controllers that QML receives from C++ objects, made known to QML by name.
namespace calyra::qml {

struct TrackListModelType
{
    // Q_GADGET gives the struct the meta-object that the registration macros need, without a
    // QObject base.
    Q_GADGET
    QML_FOREIGN(calyra::TrackListModel)
    QML_NAMED_ELEMENT(TrackListModel)
    QML_UNCREATABLE("held by a list source")
};

struct AlbumListModelType
{
    Q_GADGET
    QML_FOREIGN(calyra::AlbumListModel)
    QML_NAMED_ELEMENT(AlbumListModel)
    QML_UNCREATABLE("held by a list source")
};

struct PlaylistListModelType
{
    Q_GADGET
    QML_FOREIGN(calyra::PlaylistListModel)
    QML_NAMED_ELEMENT(PlaylistListModel)
    QML_UNCREATABLE("held by a list source")
};

struct TrackContextMenuType
{
    Q_GADGET
    QML_FOREIGN(calyra::TrackContextMenu)
    QML_NAMED_ELEMENT(TrackContextMenu)
    QML_UNCREATABLE("opened through TrackMenus")
};

struct TrackPickerModelType
{
    Q_GADGET
    QML_FOREIGN(calyra::TrackPickerModel)
    QML_NAMED_ELEMENT(TrackPickerModel)
    QML_UNCREATABLE("held by PlaylistFlows")
};

struct UpdatePromptControllerType
{
    Q_GADGET
    QML_FOREIGN(calyra::UpdatePromptController)
    QML_NAMED_ELEMENT(UpdatePromptController)
    QML_UNCREATABLE("Updates.controller")
};

struct SettingsScreenControllerType
{
    Q_GADGET
    QML_FOREIGN(calyra::SettingsScreenController)
    QML_NAMED_ELEMENT(SettingsScreenController)
    QML_UNCREATABLE("held by ProfileSettings")
};

} // namespace calyra::qml
