/*
 * Exposes the Chromecast controller to QML as a singleton, with every property read from the
 * controller's current state. `attach` re-points the object at the controller of whichever
 * services are installed, on construction and on each `rootChanged`, and forwards that
 * controller's `stateChanged`. Every operation first checks the controller pointer, so calls made
 * with no services do nothing.
 */
#include "shared/casting.h"

#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "features/cast/google_cast_controller.h"

#include <cmath>

namespace calyra {

Casting::Casting(QObject *parent)
    : QObject(parent)
{
    // Connected before the first `attach` so that any later replacement of the services re-points
    // this object.
    connect(&AppBridge::instance(), &AppBridge::rootChanged, this, &Casting::attach);
    attach();
}

Casting *Casting::create(QQmlEngine *, QJSEngine *)
{
    return new Casting;
}

void Casting::attach()
{
    // Drops the old controller's connections first; otherwise its `stateChanged` would keep
    // reaching this object after the switch.
    if (m_controller)
        QObject::disconnect(m_controller, nullptr, this, nullptr);
    m_controller = AppBridge::installed() ? &AppBridge::root().googleCastProvider() : nullptr;
    if (m_controller)
        connect(m_controller, &GoogleCastController::stateChanged, this, &Casting::stateChanged);
    // Emitted even when the controller did not change, because every property now reads through
    // the new controller or falls back to the defaults.
    Q_EMIT stateChanged();
}

GoogleCastState Casting::state() const
{
    // With no controller, QML sees a default-constructed state.
    return m_controller ? m_controller->state() : GoogleCastState();
}

void Casting::startDiscovery()
{
    if (m_controller)
        m_controller->startDiscovery();
}

void Casting::stopDiscovery()
{
    if (m_controller)
        m_controller->stopDiscovery();
}

void Casting::connectDevice(int index)
{
    if (!m_controller)
        return;
    const CastDeviceList &devices = m_controller->state().devices;
    // The index comes from QML and may refer to an older device list, so it is checked against the
    // devices in the current state.
    if (index < 0 || index >= devices.size())
        return;
    auto connecting = m_controller->connect(devices[index]);
}

void Casting::reconnectLastDevice()
{
    if (m_controller) {
        auto reconnecting = m_controller->reconnectLastDevice();
    }
}

void Casting::castCurrent()
{
    if (m_controller) {
        auto casting = m_controller->castCurrent();
    }
}

void Casting::play()
{
    if (m_controller) {
        auto playing = m_controller->play();
    }
}

void Casting::pause()
{
    if (m_controller) {
        auto pausing = m_controller->pause();
    }
}

void Casting::seek(double positionMs)
{
    // Non-finite positions are dropped. Negative ones are clamped to 0 and the rest are rounded to
    // the nearest millisecond, so 1234.6 becomes 1235 ms and −50 becomes 0 ms.
    if (m_controller && std::isfinite(positionMs)) {
        auto seeking = m_controller->seek(std::chrono::milliseconds(std::llround(std::max(0.0, positionMs))));
    }
}

void Casting::skipToNext()
{
    if (m_controller) {
        auto skipping = m_controller->skipToNext();
    }
}

void Casting::skipToPrevious()
{
    if (m_controller) {
        auto skipping = m_controller->skipToPrevious();
    }
}

void Casting::stopCasting()
{
    if (m_controller) {
        auto stopping = m_controller->stopCasting();
    }
}

void Casting::disconnectDevice()
{
    if (m_controller) {
        auto disconnecting = m_controller->disconnect();
    }
}

} // namespace calyra
