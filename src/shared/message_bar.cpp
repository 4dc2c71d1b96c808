/*
 * Queues short messages and shows one at a time. show() enqueues a message and starts it if the
 * bar is idle. showNext() displays the next message and starts a timer that calls dismiss().
 * dismiss() hides the current message and moves on to the next one in the queue.
 */
#include "shared/message_bar.h"

#include "core/utils/clock.h"

#include <QTimer>

namespace calyra {

MessageBar::MessageBar(QObject *parent)
    : QObject(parent)
{
}

void MessageBar::show(const QString &text, int durationMs)
{
    // Every message is queued; it is shown at once only when nothing is on screen.
    m_waiting.enqueue({text, durationMs});
    if (!m_shown)
        showNext();
}

void MessageBar::dismiss()
{
    if (!m_shown)
        return;
    // The timer is stopped and deleted, so it can no longer fire a late dismiss().
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
    }
    // m_text is left unchanged, so the text stays while the bar hides.
    m_shown = false;
    Q_EMIT changed();
    if (!m_waiting.isEmpty())
        showNext();
}

void MessageBar::showNext()
{
    // Called only with a non-empty queue; both callers check this first.
    const Message next = m_waiting.dequeue();
    m_text = next.text;
    m_shown = true;
    m_timer = Clock::startTimer(this, std::chrono::milliseconds(next.durationMs), [this] { dismiss(); });
    Q_EMIT changed();
}

} // namespace calyra
