#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

namespace calyra {

// Where the browser sign-in stands, and the message shown under the sign-in button.
class SsoState
{
    Q_GADGET
    /// "idle", "connecting", "waiting", "done" or "error".
    Q_PROPERTY(QString phase READ phaseName CONSTANT)
    /// The message to show; empty when there is none.
    Q_PROPERTY(QString error READ errorText CONSTANT)

public:
    enum class Phase { Idle, Connecting, Waiting, Done, Error };

    SsoState() = default;
    explicit SsoState(Phase phase, std::optional<QString> error = std::nullopt)
        : m_phase(phase)
        , m_error(std::move(error))
    {
    }

    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] const std::optional<QString> &error() const { return m_error; }
    [[nodiscard]] QString phaseName() const;
    [[nodiscard]] QString errorText() const { return m_error.value_or(QString()); }
    // Connecting or waiting: a flow is running and a new start is ignored.
    [[nodiscard]] bool busy() const { return m_phase == Phase::Connecting || m_phase == Phase::Waiting; }

    // An omitted error keeps the current one unless clearError is set.
    [[nodiscard]] SsoState copyWith(Phase phase, std::optional<QString> error = std::nullopt,
                                    bool clearError = false) const;

    friend bool operator==(const SsoState &, const SsoState &) = default;

private:
    Phase m_phase = Phase::Idle;
    std::optional<QString> m_error;
};

} // namespace calyra

Q_DECLARE_METATYPE(calyra::SsoState)
