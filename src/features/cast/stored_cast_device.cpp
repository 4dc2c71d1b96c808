/*
 * Writes the remembered Chromecast device as compact JSON for the settings and reads it back,
 * refusing anything not of the exact shape. The reader checks each field's type in turn and
 * returns nothing at the first mismatch, so a partly valid record never yields a device with
 * default fields.
 */
#include "features/cast/stored_cast_device.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace calyra {

namespace {

const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kProtocol = QStringLiteral("protocol");
const QString kAddress = QStringLiteral("address");
const QString kPort = QStringLiteral("port");
const QString kMetadata = QStringLiteral("metadata");

// JSON numbers arrive as doubles, so the port must be a whole number: 8009 passes, while 8009.5, 0
// and 70000 give nothing.
std::optional<quint16> readPort(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double port = value.toDouble();
    if (port != std::floor(port) || port < 1 || port > 65535)
        return std::nullopt;
    return static_cast<quint16>(port);
}

} // namespace

QString storedCastDeviceJson(const CastDevice &device)
{
    QJsonObject metadata;
    for (auto it = device.metadata.cbegin(); it != device.metadata.cend(); ++it)
        metadata.insert(it.key(), it.value());
    QJsonObject object;
    object.insert(kId, device.id);
    object.insert(kName, device.name);
    // The protocol is written for the record's shape only; the reader never looks at it.
    object.insert(kProtocol, QStringLiteral("chromecast"));
    object.insert(kAddress, device.address.toString());
    object.insert(kPort, int(device.port));
    object.insert(kMetadata, metadata);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<CastDevice> readStoredCastDevice(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    const QJsonValue id = object.value(kId);
    const QJsonValue name = object.value(kName);
    const QJsonValue address = object.value(kAddress);
    if (!id.isString() || !name.isString() || !address.isString())
        return std::nullopt;
    CastDevice device;
    device.id = id.toString();
    device.name = name.toString();
    // setAddress fails for text that is no IP address, such as a host name, and the device is then
    // refused.
    if (!device.address.setAddress(address.toString()))
        return std::nullopt;
    const std::optional<quint16> port = readPort(object.value(kPort));
    if (!port)
        return std::nullopt;
    device.port = *port;

    const QJsonValue metadata = object.value(kMetadata);
    // A missing or null metadata field reads as no metadata; any other non-object, or a single
    // value that is not a string, drops the whole device.
    if (!metadata.isUndefined() && !metadata.isNull()) {
        if (!metadata.isObject())
            return std::nullopt;
        const QJsonObject entries = metadata.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (!it.value().isString())
                return std::nullopt;
            device.metadata.insert(it.key(), it.value().toString());
        }
    }
    return device;
}

} // namespace calyra
