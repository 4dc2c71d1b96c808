#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace calyra::test {

// A short-lived self-signed certificate and its key for TLS servers in tests.
struct TestIdentity
{
    QSslCertificate certificate;
    QSslKey key;

    [[nodiscard]] bool isNull() const { return certificate.isNull() || key.isNull(); }
};

// Made with the openssl CLI (a few hundred milliseconds: callers keep theirs for the process);
// null when openssl is missing or fails. With an address, clients that verify the peer accept it
// for that IP address.
[[nodiscard]] TestIdentity makeTestIdentity(const QString &commonName, const QString &ipAddress = {});

} // namespace calyra::test
