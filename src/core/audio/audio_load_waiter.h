#pragma once

#include <QObject>
#include <QString>

namespace calyra {

// The outcome of one source load, settled once. It lives in the frame of the coroutine that
// waits for it, so the wait resumes (queued) even when the player is destroyed meanwhile.
class AudioLoadWaiter : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Pending, Loaded, Failed, NoOutput, Interrupted };

    using QObject::QObject;

    [[nodiscard]] Outcome outcome() const { return m_outcome; }
    [[nodiscard]] const QString &error() const { return m_error; }

    // Only the first call counts.
    void settle(Outcome outcome, const QString &error = {})
    {
        if (m_outcome != Outcome::Pending || outcome == Outcome::Pending)
            return;
        m_outcome = outcome;
        m_error = error;
        Q_EMIT settled();
    }

Q_SIGNALS:
    void settled();

private:
    Outcome m_outcome = Outcome::Pending;
    QString m_error;
};

} // namespace calyra
