#include "core/api/response_envelope.h"

namespace calyra {

namespace {

std::optional<QString> optionalString(const JsonValue &value)
{
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

} // namespace

std::optional<ResponseEnvelope> ResponseEnvelope::read(const JsonValue &body)
{
    if (!body.isObject())
        return std::nullopt;
    ResponseEnvelope envelope;
    const JsonValue ok = body["ok"];
    // Example: {"ok": 1} is not a bool, so it reads as refused, with error "unknown_error" and the
    // whole body as data.
    envelope.ok = ok.isBool() && ok.toBool();
    if (!envelope.ok) {
        envelope.data = body;
        envelope.error = optionalString(body["error"]).value_or(QStringLiteral("unknown_error"));
        envelope.feature = optionalString(body["feature"]);
        return envelope;
    }
    // A present "data" key wins even when its value is null.
    envelope.data = body.contains("data") ? body["data"] : body;
    return envelope;
}

} // namespace calyra
