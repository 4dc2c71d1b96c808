/*
 * Creates a self-signed P-256 EC certificate and key by running the openssl command with two days
 * of validity, optionally adding an IP subjectAltName. The output goes to a temporary directory,
 * and both PEM files are read back. If openssl cannot run, does not finish within 30 seconds or
 * exits non-zero, or if either file fails to open, the result is a default, null identity.
 */
#include "support/test_identity.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace calyra::test {

TestIdentity makeTestIdentity(const QString &commonName, const QString &ipAddress)
{
    // The directory and both PEM files are deleted when this object goes out of scope, after their
    // contents have been read.
    QTemporaryDir dir;
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    QStringList arguments{QStringLiteral("req"),
                          QStringLiteral("-x509"),
                          QStringLiteral("-newkey"),
                          QStringLiteral("ec"),
                          QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"),
                          QStringLiteral("-nodes"),
                          QStringLiteral("-days"),
                          QStringLiteral("2"),
                          QStringLiteral("-subj"),
                          QStringLiteral("/CN=") + commonName};
    if (!ipAddress.isEmpty())
        arguments << QStringLiteral("-addext") << QStringLiteral("subjectAltName=IP:") + ipAddress;
    arguments << QStringLiteral("-keyout") << keyPath << QStringLiteral("-out") << certPath;

    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return {};
    QFile keyFile(keyPath);
    QFile certFile(certPath);
    if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly))
        return {};
    // The key is parsed as an EC key to match the ec key type passed to openssl.
    return {QSslCertificate(certFile.readAll()), QSslKey(keyFile.readAll(), QSsl::Ec)};
}

} // namespace calyra::test
