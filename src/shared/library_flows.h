#pragma once

#include "shared/screen_flow.h"

#include <qcoro/qcorotask.h>

namespace calyra {

// The library screen's flow: naming and creating a playlist, then opening it.
// The base named in full: QML's type registration does not look names up in our namespace.
class LibraryFlows : public calyra::ScreenFlow
{
    Q_OBJECT
    QML_ELEMENT
    /// True while the naming dialog is asked for.
    Q_PROPERTY(bool naming READ naming NOTIFY namingChanged)

public:
    explicit LibraryFlows(QObject *parent = nullptr);

    [[nodiscard]] bool naming() const { return m_naming; }

    // "Créer une playlist".
    Q_INVOKABLE void startCreate();
    // The naming dialog's answer; a blank name creates nothing.
    Q_INVOKABLE void submitName(const QString &name);
    // The naming dialog closed without an answer.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void namingChanged();

private:
    void setNaming(bool naming);
    QCoro::Task<> create(QString name);

    bool m_naming = false;
};

} // namespace calyra
