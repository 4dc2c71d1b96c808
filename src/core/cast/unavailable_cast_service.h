#pragma once

#include "core/cast/cast_error.h"
#include "core/cast/cast_service.h"

namespace calyra {

// Stands in where no sender is available: every discovery and connection fails at once.
class UnavailableCastService final : public CastService
{
public:
    using CastService::CastService;

    void startDiscovery() override { throw CastError(unavailable()); }
    void stopDiscovery() override { }
    QCoro::Task<std::unique_ptr<CastSession>> connectTo(CastDevice device) override
    {
        (void)device;
        throw CastError(unavailable());
        co_return std::unique_ptr<CastSession>();
    }

private:
    static QString unavailable() { return QStringLiteral("Diffusion indisponible"); }
};

} // namespace calyra
