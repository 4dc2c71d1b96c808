#pragma once

#include "core/cast/cast_device.h"
#include "core/cast/cast_session.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>

namespace calyra {

// What the cast sheet, the cast button and the player's routing know of the Chromecast side.
// Immutable: every change is a new value made by copyWith.
struct GoogleCastState
{
    Q_GADGET
    /// The devices of the current discovery, each {id, name, protocol}, in the order received.
    Q_PROPERTY(QVariantList devices READ deviceList)
    /// A discovery is running.
    Q_PROPERTY(bool discovering MEMBER discovering)
    /// A connection attempt is running.
    Q_PROPERTY(bool connecting MEMBER connecting)
    /// A session with a device is open.
    Q_PROPERTY(bool connected MEMBER connected)
    /// The receiver plays (or loads) the cast queue.
    Q_PROPERTY(bool casting MEMBER casting)
    /// The receiver reports playing or buffering.
    Q_PROPERTY(bool isPlaying MEMBER isPlaying)
    /// The connected device's name; empty when none.
    Q_PROPERTY(QString deviceName READ deviceNameText)
    /// The session's last state; None before any.
    Q_PROPERTY(calyra::GoogleCastState::SessionState sessionState READ sessionStateValue)
    /// The receiver's last reported position.
    Q_PROPERTY(qint64 positionMs MEMBER positionMs)
    /// The receiver's duration; 0 when none was reported.
    Q_PROPERTY(qint64 durationMs READ durationMsOrZero)
    /// The last error to show; empty when none.
    Q_PROPERTY(QString error READ errorText)
    /// The remembered device's name; empty when none.
    Q_PROPERTY(QString lastDeviceName READ lastDeviceNameText)

public:
    // CastSessionState with a value for "no state yet", for QML.
    enum class SessionState { None, Idle, Connecting, Connected, Loading, Playing, Paused, Buffering, Disconnected };
    Q_ENUM(SessionState)

    // Fields left unset keep the current value; clearError wins over error.
    struct Changes
    {
        std::optional<CastDeviceList> devices{};
        std::optional<bool> discovering{};
        std::optional<bool> connecting{};
        std::optional<bool> connected{};
        std::optional<bool> casting{};
        std::optional<bool> isPlaying{};
        std::optional<QString> deviceName{};
        std::optional<CastSessionState> sessionState{};
        std::optional<qint64> positionMs{};
        std::optional<qint64> durationMs{};
        std::optional<QString> error{};
        std::optional<QString> lastDeviceName{};
        bool clearError = false;
    };

    CastDeviceList devices;
    bool discovering = false;
    bool connecting = false;
    bool connected = false;
    bool casting = false;
    bool isPlaying = false;
    std::optional<QString> deviceName;
    std::optional<CastSessionState> sessionState;
    qint64 positionMs = 0;
    std::optional<qint64> durationMs;
    std::optional<QString> error;
    std::optional<QString> lastDeviceName;

    [[nodiscard]] GoogleCastState copyWith(const Changes &changes) const;

    [[nodiscard]] QVariantList deviceList() const;
    [[nodiscard]] QString deviceNameText() const { return deviceName.value_or(QString()); }
    [[nodiscard]] SessionState sessionStateValue() const;
    [[nodiscard]] qint64 durationMsOrZero() const { return durationMs.value_or(0); }
    [[nodiscard]] QString errorText() const { return error.value_or(QString()); }
    [[nodiscard]] QString lastDeviceNameText() const { return lastDeviceName.value_or(QString()); }

    friend bool operator==(const GoogleCastState &, const GoogleCastState &) = default;
};

} // namespace calyra
