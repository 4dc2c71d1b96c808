/*
 * Builds the next GoogleCastState from a Changes set and gives QML its fields in readable shapes.
 * copyWith copies the current value and overwrites only the engaged fields. deviceList flattens
 * the devices into maps, and sessionStateValue maps the optional session state onto the QML enum.
 */
#include "features/cast/google_cast_state.h"

#include <QVariantMap>

namespace calyra {

GoogleCastState GoogleCastState::copyWith(const Changes &changes) const
{
    // Starting from a full copy is what lets unset fields keep their value: Changes{.connected =
    // true} yields this state with only connected changed.
    GoogleCastState next = *this;
    if (changes.devices)
        next.devices = *changes.devices;
    if (changes.discovering)
        next.discovering = *changes.discovering;
    if (changes.connecting)
        next.connecting = *changes.connecting;
    if (changes.connected)
        next.connected = *changes.connected;
    if (changes.casting)
        next.casting = *changes.casting;
    if (changes.isPlaying)
        next.isPlaying = *changes.isPlaying;
    // The engaged optional is assigned whole, so a change can set a name but never unset it; only
    // error can go back to empty, through clearError.
    if (changes.deviceName)
        next.deviceName = changes.deviceName;
    if (changes.sessionState)
        next.sessionState = changes.sessionState;
    if (changes.positionMs)
        next.positionMs = *changes.positionMs;
    if (changes.durationMs)
        next.durationMs = changes.durationMs;
    if (changes.error)
        next.error = changes.error;
    if (changes.lastDeviceName)
        next.lastDeviceName = changes.lastDeviceName;
    // Running after the error step is what makes clearError win: error "x" together with
    // clearError first sets "x", then resets it.
    if (changes.clearError)
        next.error.reset();
    return next;
}

QVariantList GoogleCastState::deviceList() const
{
    QVariantList list;
    list.reserve(devices.size());
    for (const CastDevice &device : devices) {
        // Only Chromecast devices are searched for.
        list.append(QVariantMap{{QStringLiteral("id"), device.id},
                                {QStringLiteral("name"), device.name},
                                {QStringLiteral("protocol"), QStringLiteral("chromecast")}});
    }
    return list;
}

GoogleCastState::SessionState GoogleCastState::sessionStateValue() const
{
    // No state yet reads as None, which CastSessionState has no value for.
    if (!sessionState)
        return SessionState::None;
    switch (*sessionState) {
    case CastSessionState::Idle:
        return SessionState::Idle;
    case CastSessionState::Connecting:
        return SessionState::Connecting;
    case CastSessionState::Connected:
        return SessionState::Connected;
    case CastSessionState::Loading:
        return SessionState::Loading;
    case CastSessionState::Playing:
        return SessionState::Playing;
    case CastSessionState::Paused:
        return SessionState::Paused;
    case CastSessionState::Buffering:
        return SessionState::Buffering;
    case CastSessionState::Disconnected:
        return SessionState::Disconnected;
    }
    // Reached only for a value outside the enumerators listed above, which then reads as None too.
    return SessionState::None;
}

} // namespace calyra
