/*
 * Holds the query and signals only when its text actually changes.
 */
#include "features/search/search_query.h"

namespace calyra {

void SearchQuery::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

} // namespace calyra
