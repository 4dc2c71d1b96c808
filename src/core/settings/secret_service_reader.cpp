#include "core/settings/secret_service_reader.h"

#include "core/reactive/next_emission.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <memory>

namespace calyra {

namespace {

const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kItemInterface = QStringLiteral("org.freedesktop.Secret.Item");
// Short beside the store's own limit (3 s): a keyring still being started by the bus, or waiting
// on its user, is the library's to handle, and the library needs time left for it.
constexpr int kCallTimeoutMs = 1000;

QCoro::Task<QDBusMessage> call(QDBusConnection bus, QDBusMessage message)
{
    const std::unique_ptr<QDBusPendingCallWatcher> watcher(
        new QDBusPendingCallWatcher(bus.asyncCall(message, kCallTimeoutMs)));
    co_await nextEmission(watcher.get(), &QDBusPendingCallWatcher::finished);
    co_return watcher->reply();
}

QDBusMessage serviceCall(const QString &method)
{
    return QDBusMessage::createMethodCall(kService, kServicePath, kServiceInterface, method);
}

// The attributes the library files a text under: the key as "user", the service as "server", and
// "plaintext" as its type (what it stored otherwise is for it to decode).
QDBusArgument attributes(const QString &service, const QString &key)
{
    QDBusArgument map;
    map.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    const std::pair<QString, QString> entries[] = {{QStringLiteral("user"), key},
                                                   {QStringLiteral("server"), service},
                                                   {QStringLiteral("type"), QStringLiteral("plaintext")}};
    for (const auto &[name, value] : entries) {
        map.beginMapEntry();
        map << name << value;
        map.endMapEntry();
    }
    map.endMap();
    return map;
}

bool answered(const QDBusMessage &reply, int arguments)
{
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() >= arguments;
}

} // namespace

SecretServiceReader::SecretServiceReader(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

bool SecretServiceReader::suitsThisSession()
{
#ifdef Q_OS_LINUX
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("KDE"), Qt::CaseInsensitive)
        || !qEnvironmentVariableIsEmpty("KDE_FULL_SESSION"))
        return false;
    return QDBusConnection::sessionBus().isConnected();
#else
    return false;
#endif
}

QCoro::Task<std::optional<QDBusObjectPath>> SecretServiceReader::session()
{
    // Copies out: co_return would move from the member.
    if (m_session)
        co_return std::optional<QDBusObjectPath>(*m_session);
    // "plain": the text crosses the session bus, which only this user's processes reach, and
    // any of them may ask the service for an unlocked item anyway.
    QDBusMessage open = serviceCall(QStringLiteral("OpenSession"));
    open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage reply = co_await call(m_bus, open);
    if (!answered(reply, 2))
        co_return std::nullopt;
    const auto opened = reply.arguments().at(1).value<QDBusObjectPath>();
    m_session = opened;
    co_return opened;
}

QCoro::Task<std::optional<QString>> SecretServiceReader::find(QString service, QString key)
{
    if (!m_bus.isConnected())
        co_return std::nullopt;
    QDBusMessage search = serviceCall(QStringLiteral("SearchItems"));
    search << QVariant::fromValue(attributes(service, key));
    auto searching = call(m_bus, search);
    const auto opened = co_await session();
    const QDBusMessage found = co_await std::move(searching);
    if (!opened || !answered(found, 2))
        co_return std::nullopt;
    const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(found.arguments().at(0));
    if (unlocked.isEmpty())
        co_return std::nullopt;

    QDBusMessage get = QDBusMessage::createMethodCall(kService, unlocked.constFirst().path(), kItemInterface,
                                                      QStringLiteral("GetSecret"));
    get << QVariant::fromValue(*opened);
    const QDBusMessage secret = co_await call(m_bus, get);
    if (!answered(secret, 1) || !secret.arguments().at(0).canConvert<QDBusArgument>()) {
        m_session.reset(); // a keyring started again since knows it no more
        co_return std::nullopt;
    }
    // (session, parameters, value, content type)
    const auto fields = secret.arguments().at(0).value<QDBusArgument>();
    if (fields.currentSignature() != QLatin1String("(oayays)"))
        co_return std::nullopt;
    QDBusObjectPath itsSession;
    QByteArray parameters, value;
    QString contentType;
    fields.beginStructure();
    fields >> itsSession >> parameters >> value >> contentType;
    fields.endStructure();
    co_return QString::fromUtf8(value);
}

} // namespace calyra
