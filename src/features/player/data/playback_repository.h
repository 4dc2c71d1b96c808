#pragma once

#include "core/models/resume_info.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace calyra {

class HttpClientProvider;

// The server's memory of the last active playback. Not retried.
class PlaybackRepository
{
public:
    explicit PlaybackRepository(HttpClientProvider &clients);

    [[nodiscard]] QCoro::Task<std::optional<ResumeInfo>> getResumeActive();

private:
    HttpClientProvider *m_clients;
};

} // namespace calyra
