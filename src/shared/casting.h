#pragma once

#include "features/cast/google_cast_state.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace calyra {

class GoogleCastController;

// The Chromecast side for QML: the controller's state as properties, its operations as calls.
// Calls made before the services exist do nothing.
class Casting : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The whole state, for screens that read several fields at once.
    Q_PROPERTY(calyra::GoogleCastState state READ state NOTIFY stateChanged)
    /// The devices found, each {id, name, protocol}, in the order received.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY stateChanged)
    /// A search for devices is running.
    Q_PROPERTY(bool discovering READ discovering NOTIFY stateChanged)
    /// A connection attempt is running.
    Q_PROPERTY(bool connecting READ connecting NOTIFY stateChanged)
    /// A session with a device is open.
    Q_PROPERTY(bool connected READ connected NOTIFY stateChanged)
    /// The receiver plays (or loads) the cast queue.
    Q_PROPERTY(bool casting READ casting NOTIFY stateChanged)
    /// The receiver reports playing or buffering.
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY stateChanged)
    /// Empty when no device is connected.
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY stateChanged)
    /// The receiver's position, in milliseconds.
    Q_PROPERTY(double positionMs READ positionMs NOTIFY stateChanged)
    /// The receiver's duration in milliseconds; 0 when none.
    Q_PROPERTY(double durationMs READ durationMs NOTIFY stateChanged)
    /// The error to show; empty when none.
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    /// The remembered device's name; empty when none.
    Q_PROPERTY(QString lastDeviceName READ lastDeviceName NOTIFY stateChanged)

public:
    static Casting *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    [[nodiscard]] GoogleCastState state() const;
    [[nodiscard]] QVariantList devices() const { return state().deviceList(); }
    [[nodiscard]] bool discovering() const { return state().discovering; }
    [[nodiscard]] bool connecting() const { return state().connecting; }
    [[nodiscard]] bool connected() const { return state().connected; }
    [[nodiscard]] bool casting() const { return state().casting; }
    [[nodiscard]] bool isPlaying() const { return state().isPlaying; }
    [[nodiscard]] QString deviceName() const { return state().deviceNameText(); }
    [[nodiscard]] double positionMs() const { return double(state().positionMs); }
    [[nodiscard]] double durationMs() const { return double(state().durationMsOrZero()); }
    [[nodiscard]] QString error() const { return state().errorText(); }
    [[nodiscard]] QString lastDeviceName() const { return state().lastDeviceNameText(); }

    Q_INVOKABLE void startDiscovery();
    Q_INVOKABLE void stopDiscovery();
    // The device at `index` of `devices`.
    Q_INVOKABLE void connectDevice(int index);
    Q_INVOKABLE void reconnectLastDevice();
    Q_INVOKABLE void castCurrent();
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void seek(double positionMs);
    Q_INVOKABLE void skipToNext();
    Q_INVOKABLE void skipToPrevious();
    Q_INVOKABLE void stopCasting();
    Q_INVOKABLE void disconnectDevice();

Q_SIGNALS:
    void stateChanged();

private:
    explicit Casting(QObject *parent = nullptr);
    void attach();

    QPointer<GoogleCastController> m_controller;
};

} // namespace calyra
