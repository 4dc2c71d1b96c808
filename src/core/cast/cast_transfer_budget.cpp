/*
 * Splits a fixed total read-ahead evenly among the active transfers, clamped between a floor and a
 * ceiling.
 */
#include "core/cast/cast_transfer_budget.h"

namespace calyra {

namespace {

constexpr qint64 kTotalBytes = 1024 * 1024;
constexpr qint64 kMinBytes = 64 * 1024;
constexpr qint64 kMaxBytes = 512 * 1024;

} // namespace

qint64 CastTransferBudget::readAheadBytes() const
{
    // Three transfers get about 341 KiB each, and thirty get the 64 KiB floor.
    return qBound(kMinBytes, kTotalBytes / qMax(1, m_transfers), kMaxBytes);
}

} // namespace calyra
