#pragma once

#include "core/api/http_request.h"
#include "core/json/json_value.h"

namespace calyra {

struct HttpResponse
{
    HttpRequest request;
    int statusCode = 0;
    QList<HttpRequest::Header> headers;
    // Decoded body: the parsed JSON, a String holding a body that is not JSON, Null when empty.
    JsonValue data;
    // The raw bytes, kept only for ResponseType::Bytes.
    QByteArray bytes;

    [[nodiscard]] QByteArray header(QByteArrayView name) const { return findHeader(headers, name); }
};

} // namespace calyra
