#pragma once

#include "core/models/resume_info.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace calyra {

class HttpClient;

// Typed access to the playback endpoints.
class PlaybackClient
{
public:
    explicit PlaybackClient(std::shared_ptr<HttpClient> http);

    // No record when the server has nothing to resume (a null payload).
    [[nodiscard]] QCoro::Task<std::optional<ResumeInfo>> getResumeActive() const;

private:
    std::shared_ptr<HttpClient> m_http;
};

} // namespace calyra
