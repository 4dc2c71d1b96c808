#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace calyra {

// The current cover as a file in the cache folder, for desktop services that load artwork by
// address and cannot send our token. One file at a time: the previous one is removed, and so is
// the last one when this goes.
class CoverFile : public QObject
{
    Q_OBJECT

public:
    // The picture's bytes at an address, with the token where it belongs; throws on failure.
    using Fetch = std::function<QCoro::Task<QByteArray>(QString address)>;

    CoverFile(QString folder, Fetch fetch, QObject *parent = nullptr);
    ~CoverFile() override;

    // Writes the cover at `address` in place of the current one; empty for none.
    void show(const QString &address);
    // Empty while there is no file for the address shown.
    [[nodiscard]] QString path() const { return m_path; }

Q_SIGNALS:
    void pathChanged();

private:
    QCoro::Task<> load(QString address, quint64 generation);
    void setPath(const QString &path);

    QString m_folder;
    Fetch m_fetch;
    QString m_address;
    QString m_path;
    quint64 m_generation = 0;
};

} // namespace calyra
