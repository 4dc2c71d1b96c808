#pragma once

#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QTimer;

namespace calyra {

// The window's one bar of short messages. A message stays for its duration and the next one
// waits for it, as a queue.
class MessageBar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The message on screen; kept while the bar hides, so the text does not vanish mid-fade.
    Q_PROPERTY(QString text READ text NOTIFY changed)
    /// True while a message is shown.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)

public:
    static constexpr int failureMs = 4000;
    static constexpr int successMs = 2000;

    explicit MessageBar(QObject *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] bool shown() const { return m_shown; }

    // Shows `text` for `durationMs` (on the logical clock), after the messages before it.
    Q_INVOKABLE void show(const QString &text, int durationMs);
    // Closes the current message at once; the next one follows.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    struct Message
    {
        QString text;
        int durationMs;
    };

    void showNext();

    QQueue<Message> m_waiting;
    QString m_text;
    bool m_shown = false;
    QPointer<QTimer> m_timer;
};

} // namespace calyra
