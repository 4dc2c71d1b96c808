#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace calyra {

class UpdatePromptController;

// The update prompt and download dialog's controller for QML; its notes go to the message bar.
class Updates : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The run's update controller; null until the services exist.
    Q_PROPERTY(calyra::UpdatePromptController *controller READ controller NOTIFY controllerChanged)

public:
    static Updates *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    [[nodiscard]] UpdatePromptController *controller() const { return m_controller; }

Q_SIGNALS:
    void controllerChanged();

private:
    explicit Updates(QQmlEngine *engine, QObject *parent = nullptr);
    void attach();

    QQmlEngine *m_engine;
    QPointer<UpdatePromptController> m_controller;
};

} // namespace calyra
