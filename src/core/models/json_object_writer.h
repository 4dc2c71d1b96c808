#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <string_view>

namespace calyra {

// Writes one compact JSON object with its keys in the order they are added. QJsonObject
// sorts its keys, and the written key order of our records is part of their format.
class JsonObjectWriter
{
public:
    JsonObjectWriter();

    JsonObjectWriter &text(std::string_view key, const QString &value);
    // Absent is written as null; the key is always present.
    JsonObjectWriter &optionalText(std::string_view key, const std::optional<QString> &value);
    JsonObjectWriter &integer(std::string_view key, qint64 value);
    JsonObjectWriter &boolean(std::string_view key, bool value);
    // `json` must already be one complete JSON value.
    JsonObjectWriter &raw(std::string_view key, QByteArrayView json);

    [[nodiscard]] QByteArray finish();

    static void appendQuoted(QByteArray &out, QByteArrayView utf8);

private:
    void beginMember(std::string_view key);

    QByteArray m_out;
    bool m_first = true;
};

} // namespace calyra
