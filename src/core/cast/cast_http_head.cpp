/*
 * Formats the head of each answer the media proxy sends. It writes a status line with its reason
 * phrase and then the caller's headers in the order given. It adds the CORS headers to every
 * answer, an optional Connection: close, and the blank line that ends the head.
 */
#include "core/cast/cast_http_head.h"

namespace calyra {

namespace {

QByteArray reasonPhrase(int status)
{
    // A status not listed here gets the generic phrase "Status"; HTTP clients act on the code, not
    // the phrase.
    switch (status) {
    case 200:
        return "OK";
    case 203:
        return "Non-Authoritative Information";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 416:
        return "Range Not Satisfiable";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Status";
    }
}

} // namespace

QByteArray castResponseHead(int status, const CastHeaders &headers, bool closeConnection)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &[name, value] : headers)
        head += name + ": " + value + "\r\n";
    head += "Access-Control-Allow-Origin: *\r\n"
            "Access-Control-Expose-Headers: Content-Length, Content-Range\r\n";
    // Tells the receiver that this answer ends the connection, so it must not send another request
    // on it.
    if (closeConnection)
        head += "Connection: close\r\n";
    head += "\r\n";
    return head;
}

CastHeaders castPreflightHeaders()
{
    // Allows the Range request header and the three methods the request parser accepts. The max
    // age lets a receiver reuse the preflight for 86400 seconds, which is one day.
    return {
        {"Access-Control-Allow-Methods", "GET, HEAD, OPTIONS"},
        {"Access-Control-Allow-Headers", "Range"},
        {"Access-Control-Max-Age", "86400"},
    };
}

} // namespace calyra
