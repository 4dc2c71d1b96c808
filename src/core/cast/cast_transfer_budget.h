#pragma once

#include <QtGlobal>

namespace calyra {

// How far each upstream read of the proxy may run ahead of its receiver. A larger read-ahead means
// fewer, larger reads and writes for one stream; a budget shared by the transfers keeps many
// receivers from multiplying it.
class CastTransferBudget
{
public:
    void join() { ++m_transfers; }
    void leave() { m_transfers = qMax(0, m_transfers - 1); }
    [[nodiscard]] qint64 readAheadBytes() const;

private:
    int m_transfers = 0;
};

} // namespace calyra
