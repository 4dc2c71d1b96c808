#pragma once

#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QString>

namespace calyra {

// A receiver found on the network. `metadata` holds its TXT keys, lower-cased.
struct CastDevice
{
    QString id;
    QString name;
    QHostAddress address;
    quint16 port = 8009;
    QMap<QString, QString> metadata;
    // The local interface the answer came in on; empty when not known.
    QString interfaceName;

    friend bool operator==(const CastDevice &, const CastDevice &) = default;
};

using CastDeviceList = QList<CastDevice>;

} // namespace calyra
