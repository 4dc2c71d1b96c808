#pragma once

#include "core/cast/cast_device.h"
#include "core/cast/cast_session.h"

#include <QObject>

#include <memory>

namespace calyra {

// Discovery and connection entry point of the sender.
class CastService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Throws CastError when discovery cannot start.
    virtual void startDiscovery() = 0;
    virtual void stopDiscovery() = 0;
    // Throws CastError when the device cannot be reached.
    virtual QCoro::Task<std::unique_ptr<CastSession>> connectTo(CastDevice device) = 0;

Q_SIGNALS:
    // The full current list, on every change.
    void devicesChanged(const calyra::CastDeviceList &devices);
    void discoveryFailed(const QString &error);
    void discoveryFinished();
};

} // namespace calyra
