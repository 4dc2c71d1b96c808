/*
 * Wraps each reply the manager creates in a CappedReply, which relays the inner reply's signals,
 * headers and body while counting body bytes. The wrapper owns the inner reply and the manager
 * owns the wrapper. Metadata, body chunks and the end arrive through takeMetaData, takeBody and
 * takeEnd; crossing the cap goes through refuse, a normal end or an abort through end, and the
 * isFinished checks keep either from running after the reply has finished.
 */
#include "features/catalog/capped_network_access.h"

#include <QNetworkReply>

#include <cstring>

namespace calyra {

namespace {

// The reply attributes copied from the inner reply to the wrapper whenever metadata is taken.
constexpr QNetworkRequest::Attribute passedAttributes[] = {
    QNetworkRequest::HttpStatusCodeAttribute,      QNetworkRequest::HttpReasonPhraseAttribute,
    QNetworkRequest::RedirectionTargetAttribute,   QNetworkRequest::ConnectionEncryptedAttribute,
    QNetworkRequest::SourceIsFromCacheAttribute,   QNetworkRequest::Http2WasUsedAttribute,
    QNetworkRequest::OriginalContentLengthAttribute,
};

} // namespace

// Passes on the answer of the reply it owns while that stays within the cap, reading each chunk
// as it arrives; past the cap it aborts that reply and fails.
class CappedReply : public QNetworkReply
{
    Q_OBJECT

public:
    CappedReply(QNetworkReply *inner, qint64 maxBodyBytes, QObject *parent)
        : QNetworkReply(parent)
        , m_inner(inner)
        , m_maxBodyBytes(maxBodyBytes)
    {
        // Parenting the inner reply to the wrapper deletes it with the wrapper.
        m_inner->setParent(this);
        setRequest(m_inner->request());
        setUrl(m_inner->url());
        setOperation(m_inner->operation());
        // Unbuffered, so reads go straight to readData, which serves m_body.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        connect(m_inner, &QNetworkReply::requestSent, this, &QNetworkReply::requestSent);
        connect(m_inner, &QNetworkReply::metaDataChanged, this, &CappedReply::takeMetaData);
        connect(m_inner, &QNetworkReply::readyRead, this, &CappedReply::takeBody);
        connect(m_inner, &QNetworkReply::finished, this, &CappedReply::takeEnd);
    }

    void abort() override
    {
        if (isFinished())
            return;
        m_inner->abort();
        // An inner reply that had already finished, its signal still queued, leaves it to us.
        if (!isFinished())
            end(OperationCanceledError, QStringLiteral("Operation canceled"));
    }

    [[nodiscard]] qint64 bytesAvailable() const override { return m_body.size() + QIODevice::bytesAvailable(); }
    [[nodiscard]] bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, m_body.size());
        std::memcpy(data, m_body.constData(), size_t(n));
        m_body.remove(0, qsizetype(n));
        return n;
    }

private:
    void copyMetaData()
    {
        for (const QNetworkRequest::Attribute attribute : passedAttributes)
            setAttribute(attribute, m_inner->attribute(attribute));
        for (const auto &[name, value] : m_inner->rawHeaderPairs())
            setRawHeader(name, value);
    }

    void takeMetaData()
    {
        copyMetaData();
        // A missing Content-Length reads as 0 and passes; only an announced size over the cap is
        // refused before any body arrives.
        if (m_inner->header(QNetworkRequest::ContentLengthHeader).toLongLong() > m_maxBodyBytes) {
            refuse();
            return;
        }
        Q_EMIT metaDataChanged();
    }

    void takeBody()
    {
        const QByteArray chunk = m_inner->readAll();
        if (chunk.isEmpty())
            return;
        // The count covers every byte received, not what is left unread: with a cap of 1000,
        // chunks of 600 and 500 reach 1100 and refuse, even if the first 600 were already read.
        m_received += chunk.size();
        if (m_received > m_maxBodyBytes) {
            refuse();
            return;
        }
        m_body += chunk;
        Q_EMIT readyRead();
    }

    void takeEnd()
    {
        // Drains bytes that came with the end but had no readyRead yet; if they cross the cap,
        // refuse has already finished the reply.
        takeBody();
        if (isFinished())
            return;
        // Copied again so attributes the inner reply set after its last metadata signal still
        // reach the wrapper.
        copyMetaData();
        end(m_inner->error(), m_inner->errorString());
    }

    void refuse()
    {
        // Disconnected first so the finished signal the abort causes does not reach takeEnd and
        // end the reply a second time.
        m_inner->disconnect(this);
        m_inner->abort();
        m_body.clear();
        setError(OperationCanceledError, QStringLiteral("answer larger than %1 bytes").arg(m_maxBodyBytes));
        setFinished(true);
        // Told once the inner reply's signal has returned: whoever waits may drop this reply.
        QMetaObject::invokeMethod(
            this,
            [this] {
                Q_EMIT errorOccurred(error());
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    }

    // The error is set before the finished flag, and errorOccurred comes before finished, so a
    // listener on finished already sees the error.
    void end(NetworkError code, const QString &text)
    {
        if (code != NoError)
            setError(code, text);
        setFinished(true);
        if (code != NoError)
            Q_EMIT errorOccurred(code);
        Q_EMIT finished();
    }

    QNetworkReply *m_inner;
    qint64 m_maxBodyBytes;
    qint64 m_received = 0;
    QByteArray m_body;
};

CappedNetworkAccessManager::CappedNetworkAccessManager(qint64 maxBodyBytes, QObject *parent)
    : QNetworkAccessManager(parent)
    , m_maxBodyBytes(maxBodyBytes)
{
}

QNetworkReply *CappedNetworkAccessManager::createRequest(Operation operation, const QNetworkRequest &request,
                                                         QIODevice *outgoingData)
{
    QNetworkReply *inner = QNetworkAccessManager::createRequest(operation, request, outgoingData);
    return new CappedReply(inner, m_maxBodyBytes, this);
}

} // namespace calyra

#include "capped_network_access.moc"
