#pragma once

#include "core/cast/cast_service.h"
#include "core/cast/cast_v2_session.h"
#include "core/cast/mdns_cast_browser.h"

#include <QPointer>

#include <functional>

namespace calyra {

// The sender: mDNS discovery of receivers, and Cast v2 sessions with them.
class CastV2Service final : public CastService
{
    Q_OBJECT
public:
    using TransformerFactory = std::function<std::unique_ptr<CastMediaTransformer>()>;

    // `unicastTargets` replaces the multicast group by responders asked directly (tests).
    CastV2Service(CastV2Session::ProxyFactory proxyFactory, TransformerFactory transformerFactory,
                  QList<MdnsCastBrowser::Target> unicastTargets = {}, QObject *parent = nullptr);

    void startDiscovery() override;
    void stopDiscovery() override;
    QCoro::Task<std::unique_ptr<CastSession>> connectTo(CastDevice device) override;

private:
    CastV2Session::ProxyFactory m_proxyFactory;
    TransformerFactory m_transformerFactory;
    QList<MdnsCastBrowser::Target> m_unicastTargets;
    QPointer<MdnsCastBrowser> m_browser;
};

} // namespace calyra
