/*
 * Returns the URL and headers unchanged as a PlayableStream, with no lookup or request.
 */
#include "core/utils/playable_stream.h"

namespace calyra {

QCoro::Task<PlayableStream> resolvePlayableStreamUrl(std::optional<QMap<QString, QString>> headers, QString url)
{
    co_return PlayableStream{std::move(url), std::move(headers)};
}

} // namespace calyra
