/*
 * Picks the artwork reference and resolves it against the normalized server address.
 */
#include "features/catalog/cover_address.h"

#include "core/api/base_url.h"
#include "core/utils/media_urls.h"
#include "core/utils/uri_format_exception.h"

namespace calyra {

std::optional<QString> coverAddress(const QString &serverUrl, const std::optional<QString> &file,
                                    const std::optional<QString> &url)
{
    const std::optional<QString> &chosen = file ? file : url;
    if (!chosen)
        return std::nullopt;
    try {
        return coverUrl(normalizeBaseUrl(serverUrl), *chosen);
    } catch (const UriFormatException &) {
        return std::nullopt;
    }
}

} // namespace calyra
