/*
 * Fetches the active resume point through the shared HTTP client; optionalRecord turns a null or
 * empty payload into std::nullopt instead of a read error.
 */
#include "core/api/clients/playback_client.h"

#include "core/api/clients/rest_decoding.h"
#include "core/api/clients/rest_paths.h"
#include "core/api/http_client.h"

namespace calyra {

PlaybackClient::PlaybackClient(std::shared_ptr<HttpClient> http)
    : m_http(std::move(http))
{
}

QCoro::Task<std::optional<ResumeInfo>> PlaybackClient::getResumeActive() const
{
    return rest::optionalRecord<ResumeInfo>(m_http->get(rest::path("/playback/resume-active")), &ResumeInfo::fromJson);
}

} // namespace calyra
