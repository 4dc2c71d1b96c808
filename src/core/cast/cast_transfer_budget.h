#pragma once

#include <QtGlobal>

namespace calyra {

// How much each upstream reply of the proxy may buffer. A large buffer is what lets one stream
// run at loopback speed (QNetworkAccessManager refills it from its own thread, so every refill
// costs a thread hop); a budget shared by the transfers keeps many receivers from multiplying it.
class CastTransferBudget
{
public:
    void join() { ++m_transfers; }
    void leave() { m_transfers = qMax(0, m_transfers - 1); }
    [[nodiscard]] qint64 replyBufferBytes() const;

private:
    int m_transfers = 0;
};

} // namespace calyra
