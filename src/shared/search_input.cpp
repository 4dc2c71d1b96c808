/*
 * Ties the search field's text to the run's search query through a SearchDebounce, rebuilt
 * whenever the bridge's root changes. text is read from the debounce and query from the query
 * object; closing and clearing pass through to the debounce.
 */
#include "shared/search_input.h"

#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "features/search/search_debounce.h"
#include "features/search/search_query.h"

namespace calyra {

SearchInput::SearchInput(QObject *parent)
    : QObject(parent)
{
    connect(&AppBridge::instance(), &AppBridge::rootChanged, this, &SearchInput::attach);
    attach();
}

SearchInput::~SearchInput() = default;

void SearchInput::attach()
{
    // Values from before the rebuild are kept, so listeners are told only of what it changed.
    const QString oldText = text();
    const QString oldQuery = query();
    disconnect(m_queryConnection);
    // The old debounce takes its field text with it, so a rebuild empties the field; textChanged
    // then fires only if there was text.
    delete m_debounce;
    m_query = AppBridge::installed() ? &AppBridge::root().searchQueryProvider() : nullptr;
    // A debounce is made even when there is no query object.
    m_debounce = new SearchDebounce(m_query, this);
    // A closed input stays closed across a rebuild.
    if (m_closed)
        m_debounce->close();
    connect(m_debounce, &SearchDebounce::fieldTextChanged, this, &SearchInput::textChanged);
    if (m_query)
        m_queryConnection = connect(m_query, &SearchQuery::textChanged, this, &SearchInput::queryChanged);
    if (!oldText.isEmpty())
        Q_EMIT textChanged();
    if (query() != oldQuery)
        Q_EMIT queryChanged();
}

QString SearchInput::text() const
{
    return m_debounce ? m_debounce->fieldText() : QString();
}

void SearchInput::setText(const QString &text)
{
    m_debounce->setFieldText(text);
}

QString SearchInput::query() const
{
    return m_query ? m_query->text() : QString();
}

void SearchInput::setClosed(bool closed)
{
    // A closing screen never opens again.
    if (!closed || m_closed)
        return;
    m_closed = true;
    m_debounce->close();
    Q_EMIT closedChanged();
}

void SearchInput::clear()
{
    m_debounce->clear();
}

} // namespace calyra
