/*
 * Builds a PlaybackClient on the provider's current HTTP client for each call instead of keeping
 * one.
 */
#include "features/player/data/playback_repository.h"

#include "core/api/clients/playback_client.h"
#include "core/api/http_client_provider.h"

namespace calyra {

PlaybackRepository::PlaybackRepository(HttpClientProvider &clients)
    : m_clients(&clients)
{
}

QCoro::Task<std::optional<ResumeInfo>> PlaybackRepository::getResumeActive()
{
    return PlaybackClient(m_clients->client()).getResumeActive();
}

} // namespace calyra
