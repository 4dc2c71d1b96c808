#pragma once

#include "app/desktop/system_media_controls.h"

#include <QDBusConnection>

namespace calyra {

// MPRIS 2 on a D-Bus session: the root and player interfaces at /org/mpris/MediaPlayer2 under
// the name org.mpris.MediaPlayer2.calyra (tests add an instance suffix of their own).
class MprisMediaControls : public SystemMediaControls
{
    Q_OBJECT

public:
    static constexpr char serviceName[] = "org.mpris.MediaPlayer2.calyra";
    static constexpr char objectPath[] = "/org/mpris/MediaPlayer2";

    MprisMediaControls(MediaSession &session, WindowActions actions,
                       QDBusConnection bus = QDBusConnection::sessionBus(),
                       QString name = QString::fromLatin1(serviceName), QObject *parent = nullptr);
    ~MprisMediaControls() override;

    // False when the bus is absent or the name is taken; the reason is logged.
    [[nodiscard]] bool registered() const { return m_registered; }

private:
    QDBusConnection m_bus;
    QString m_name;
    QObject m_service;
    bool m_objectRegistered = false;
    bool m_registered = false;
};

} // namespace calyra
