/*
 * Shows a list model's top-level rows whose index is below the limit. It re-runs the filter when
 * the limit changes, and forwards every row change to countChanged.
 */
#include "shared/leading_rows_model.h"

namespace calyra {

LeadingRowsModel::LeadingRowsModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // The proxy's own structure signals all feed countChanged, so QML's count follows inserts,
    // removals, resets and re-layouts.
    connect(this, &QAbstractItemModel::rowsInserted, this, &LeadingRowsModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &LeadingRowsModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &LeadingRowsModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &LeadingRowsModel::countChanged);
}

void LeadingRowsModel::setLimit(int limit)
{
    if (m_limit == limit)
        return;
    m_limit = limit;
    // Re-runs filterAcceptsRow on every source row against the new limit.
    invalidateRowsFilter();
    Q_EMIT limitChanged();
    Q_EMIT countChanged();
}

bool LeadingRowsModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // With limit 3, source rows 0, 1 and 2 pass; the default limit 0, or any negative limit, shows
    // nothing.
    return !sourceParent.isValid() && sourceRow < m_limit;
}

} // namespace calyra
