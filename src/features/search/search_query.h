#pragma once

#include <QObject>
#include <QString>

namespace calyra {

// The search screen's query: the last text that stayed long enough in its field. It outlives the
// screen, so that coming back shows the results of the query left behind.
class SearchQuery : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] const QString &text() const { return m_text; }
    void setText(const QString &text);

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
};

} // namespace calyra
