#include "features/search/search_debounce.h"

#include "features/search/search_query.h"

#include <QTimer>

#include <memory>

namespace calyra {

SearchDebounce::SearchDebounce(SearchQuery *query, QObject *parent)
    : QObject(parent)
    , m_query(query)
{
}

void SearchDebounce::setFieldText(const QString &text)
{
    if (text == m_fieldText)
        return;
    m_fieldText = text;
    Q_EMIT fieldTextChanged();
    // The timer goes once it has fired: a fast typist leaves one per key, not one per visit.
    auto timer = std::make_shared<QPointer<QTimer>>();
    *timer = Clock::startTimer(this, delay, [this, text, timer] {
        if (*timer)
            (*timer)->deleteLater();
        check(text);
    });
}

void SearchDebounce::check(const QString &text)
{
    if (!m_closed && m_query && text == m_fieldText)
        m_query->setText(text);
}

void SearchDebounce::clear()
{
    setFieldText(QString());
    if (m_query)
        m_query->setText(QString());
}

void SearchDebounce::close()
{
    m_closed = true;
}

} // namespace calyra
