#pragma once

#include "core/json/json_value.h"

#include <QObject>
#include <QString>

#include <optional>

namespace calyra {

// What this device knows of the shared listening session it takes part in. Immutable: every
// change is a new value made by copyWith.
struct CastState
{
    Q_GADGET
    /// True while this device takes part in a session.
    Q_PROPERTY(bool isActive READ isActive)
    /// The session's id, empty without a session.
    Q_PROPERTY(QString sessionId READ sessionIdText)

public:
    // Fields left unset keep the current value, so none can never be written through copyWith;
    // clearError wins over error.
    struct Changes
    {
        std::optional<QString> sessionId{};
        std::optional<QString> sessionCode{};
        std::optional<QString> role{};
        std::optional<QString> error{};
        std::optional<qint64> stateVersion{};
        std::optional<JsonValue> lastSession{};
        bool clearError = false;
    };

    std::optional<QString> sessionId;
    std::optional<QString> sessionCode;
    std::optional<QString> role;
    std::optional<QString> error;
    // States this device has pushed in the current session.
    qint64 stateVersion = 0;
    // The last session document read from the server.
    std::optional<JsonValue> lastSession;

    [[nodiscard]] bool isActive() const { return sessionId && !sessionId->isEmpty(); }
    [[nodiscard]] QString sessionIdText() const { return sessionId.value_or(QString()); }

    [[nodiscard]] CastState copyWith(const Changes &changes) const;

    friend bool operator==(const CastState &, const CastState &) = default;
};

} // namespace calyra
