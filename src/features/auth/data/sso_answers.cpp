/*
 * Reads the authorisation address out of a start answer.
 */
#include "features/auth/data/sso_answers.h"

namespace calyra {

std::optional<QString> readAuthorizeUrl(const JsonValue &answer)
{
    if (!answer.isObject())
        return std::nullopt;
    JsonValue url = answer["authorize_url"];
    // Only an absent or null "authorize_url" falls back to "url". A number there gives no address.
    if (url.isNullish())
        url = answer["url"];
    if (!url.isString() || url.toString().isEmpty())
        return std::nullopt;
    return url.toString();
}

} // namespace calyra
