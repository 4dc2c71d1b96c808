#include "shared/search_results_source.h"

#include "features/data_providers.h"

namespace calyra {

SearchResultsSource::SearchResultsSource(QObject *parent)
    : HeldDataHolder(parent)
{
}

void SearchResultsSource::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    reattach();
}

void SearchResultsSource::attach(DataProviders &providers)
{
    if (m_query.isEmpty())
        return;
    m_held.source = providers.searchTracksProvider(m_query);
    watch(m_held.source.get());
}

void SearchResultsSource::detach()
{
    HeldDataHolder::detach();
    // Rows of the query left behind must not stand for the next one's.
    m_model.setTracks({});
}

} // namespace calyra
