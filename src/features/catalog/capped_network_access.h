#pragma once

#include <QNetworkAccessManager>

namespace calyra {

// A network access manager whose answers may not exceed a number of body bytes: one that
// announces more (Content-Length) or streams past it fails at once as cancelled, and what it
// sent is dropped, so an answer is never held whole in memory beyond the cap.
class CappedNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit CappedNetworkAccessManager(qint64 maxBodyBytes, QObject *parent = nullptr);

    [[nodiscard]] qint64 maxBodyBytes() const { return m_maxBodyBytes; }

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    qint64 m_maxBodyBytes;
};

} // namespace calyra
