#pragma once

#include "core/utils/clock.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace calyra {

class SearchQuery;

// Turns what is typed into the query. Each change of the field to a text v is checked on its own
// `delay` later: v becomes the query if the field still holds it then. Nothing is cancelled, so
// only a text left unchanged for the whole delay gets through. One per visit of the screen:
// checks that come due after close(), or after this object is gone, do nothing.
class SearchDebounce : public QObject
{
    Q_OBJECT

public:
    static constexpr Clock::Duration delay{300};

    explicit SearchDebounce(SearchQuery *query, QObject *parent = nullptr);

    [[nodiscard]] const QString &fieldText() const { return m_fieldText; }
    void setFieldText(const QString &text);
    // The field and the query both empty, at once.
    void clear();
    void close();

Q_SIGNALS:
    void fieldTextChanged();

private:
    void check(const QString &text);

    QPointer<SearchQuery> m_query;
    QString m_fieldText;
    bool m_closed = false;
};

} // namespace calyra
