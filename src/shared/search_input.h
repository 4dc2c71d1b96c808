#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace calyra {

class SearchDebounce;
class SearchQuery;

// The search screen's field and the run's query it feeds. Declared in the screen, it lives as
// long as one visit: a new visit starts with an empty field and the query left behind.
class SearchInput : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The field's text; each change becomes the query once it has stayed unchanged for 300 ms.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// What the results are for: kept for the whole run, empty until something was searched.
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    /// Set once the screen is closing: from then on no check changes the query.
    Q_PROPERTY(bool closed READ closed WRITE setClosed NOTIFY closedChanged)

public:
    explicit SearchInput(QObject *parent = nullptr);
    ~SearchInput() override;

    [[nodiscard]] QString text() const;
    void setText(const QString &text);
    [[nodiscard]] QString query() const;
    [[nodiscard]] bool closed() const { return m_closed; }
    void setClosed(bool closed);

    // Empties the field and the query at once.
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void textChanged();
    void queryChanged();
    void closedChanged();

private:
    void attach();

    QPointer<SearchQuery> m_query;
    SearchDebounce *m_debounce = nullptr;
    QMetaObject::Connection m_queryConnection;
    bool m_closed = false;
};

} // namespace calyra
