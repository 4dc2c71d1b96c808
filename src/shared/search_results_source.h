#pragma once

#include "core/models/track_list_model.h"
#include "shared/data_holder.h"

namespace calyra {

// The catalogue's tracks that match a query, in the server's order. Holds nothing while the
// query is empty.
#ifdef Q_MOC_RUN
class SearchResultsSource : public calyra::DataHolder
#else
class SearchResultsSource : public HeldDataHolder<QList<Track>>
#endif
{
    Q_OBJECT
    QML_ELEMENT
    /// What to search for, as typed; a new query holds another source.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    /// The results of the query held; empty while another query's first load runs.
    Q_PROPERTY(calyra::TrackListModel *model READ model CONSTANT)

public:
    explicit SearchResultsSource(QObject *parent = nullptr);

    [[nodiscard]] const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] TrackListModel *model() { return &m_model; }

Q_SIGNALS:
    void queryChanged();

protected:
    void attach(DataProviders &providers) override;
    void detach() override;
    void valueArrived() override { m_model.setTracks(*m_held.value()); }

private:
    QString m_query;
    TrackListModel m_model;
};

} // namespace calyra
