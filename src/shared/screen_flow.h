#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace calyra {

class DataProviders;

// What the flows of one screen share: after any wait, a message or a navigation happens only
// while the screen is still shown (the screen binds `shown`); a change already sent finishes
// either way.
class ScreenFlow : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    /// True while the screen that owns the flows is the one on display.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    /// True while a change sent from this screen awaits its answer.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    static constexpr int failureMs = 4000;

    explicit ScreenFlow(QObject *parent = nullptr);

    [[nodiscard]] bool shown() const { return m_shown; }
    void setShown(bool shown);
    [[nodiscard]] bool busy() const { return m_sending > 0; }

Q_SIGNALS:
    void shownChanged();
    void busyChanged();

protected:
    // Null until the services exist.
    [[nodiscard]] static DataProviders *dataProviders();
    void beginSending();
    void endSending();
    // Each does nothing once the screen is no longer shown.
    void notifyFailure(const QString &text);
    void push(const QString &routeName, const QVariantMap &params);
    void close();

private:
    bool m_shown = true;
    int m_sending = 0;
};

} // namespace calyra
