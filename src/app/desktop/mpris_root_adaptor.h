#pragma once

#include "app/desktop/window_actions.h"

#include <QDBusAbstractAdaptor>
#include <QStringList>

namespace calyra {

// org.mpris.MediaPlayer2: who we are and what the desktop may do with the window. No track list,
// no full screen.
class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    /// The desktop file's base name.
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    MprisRootAdaptor(QObject *service, WindowActions actions);

    [[nodiscard]] bool canQuit() const { return bool(m_actions.quit); }
    [[nodiscard]] bool canRaise() const { return bool(m_actions.raise); }
    [[nodiscard]] bool hasTrackList() const { return false; }
    [[nodiscard]] QString identity() const;
    [[nodiscard]] QString desktopEntry() const;
    [[nodiscard]] QStringList supportedUriSchemes() const { return {}; }
    [[nodiscard]] QStringList supportedMimeTypes() const { return {}; }

public Q_SLOTS:
    void Raise();
    void Quit();

private:
    WindowActions m_actions;
};

} // namespace calyra
