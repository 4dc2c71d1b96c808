/*
 * Provides the sender side of casting. Discovery runs through at most one MdnsCastBrowser at a
 * time, and its devicesChanged signal is passed on as the service's own. Connecting hands the
 * device to CastV2Session::open together with a new transformer and the stored proxy factory.
 */
#include "core/cast/cast_v2_service.h"

namespace calyra {

CastV2Service::CastV2Service(CastV2Session::ProxyFactory proxyFactory, TransformerFactory transformerFactory,
                             QList<MdnsCastBrowser::Target> unicastTargets, QObject *parent)
    : CastService(parent)
    , m_proxyFactory(std::move(proxyFactory))
    , m_transformerFactory(std::move(transformerFactory))
    , m_unicastTargets(std::move(unicastTargets))
{
}

void CastV2Service::startDiscovery()
{
    // A fresh browser per discovery: records heard by an earlier one may be stale.
    stopDiscovery();
    auto *browser = m_unicastTargets.isEmpty() ? new MdnsCastBrowser(this)
                                               : new MdnsCastBrowser(m_unicastTargets, this);
    connect(browser, &MdnsCastBrowser::devicesChanged, this, &CastService::devicesChanged);
    m_browser = browser;
    try {
        browser->start();
    } catch (...) {
        delete browser;
        // m_browser is a QPointer, so deleting the browser here also leaves it null, and a later
        // stopDiscovery returns at once without emitting discoveryFinished.
        throw;
    }
}

void CastV2Service::stopDiscovery()
{
    if (!m_browser)
        return;
    MdnsCastBrowser *browser = m_browser;
    // Cleared before stop(), so a call that re-enters finds no browser and returns early; deletion
    // waits for the event loop.
    m_browser = nullptr;
    browser->stop();
    browser->deleteLater();
    Q_EMIT discoveryFinished();
}

QCoro::Task<std::unique_ptr<CastSession>> CastV2Service::connectTo(CastDevice device)
{
    // Each session gets its own transformer from the factory.
    auto opening = CastV2Session::open(std::move(device), m_transformerFactory(), m_proxyFactory);
    std::unique_ptr<CastV2Session> session = co_await std::move(opening);
    co_return std::unique_ptr<CastSession>(std::move(session));
}

} // namespace calyra
