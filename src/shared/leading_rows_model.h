#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

namespace calyra {

// The first `limit` rows of a list model, in its order: a row here has the same index as in the
// whole list, so actions on it can name the row of the full list.
class LeadingRowsModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    /// How many rows at most are shown.
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    /// Number of rows shown.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit LeadingRowsModel(QObject *parent = nullptr);

    [[nodiscard]] int limit() const { return m_limit; }
    void setLimit(int limit);
    [[nodiscard]] int count() const { return rowCount(); }

Q_SIGNALS:
    void limitChanged();
    void countChanged();

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_limit = 0;
};

} // namespace calyra
