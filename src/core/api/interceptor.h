#pragma once

#include "core/api/http_failure.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace calyra {

class HttpClient;

// How a hook ends: pass on to the next hook, resolve (the caller gets this response, the
// following hooks are skipped), or reject (from a request or response hook the failure then
// runs through every error hook from the first; from an error hook it goes to the caller).
struct HookResult
{
    enum class Action { Next, Resolve, Reject };

    Action action = Action::Next;
    std::optional<HttpRequest> request;
    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;

    static HookResult next(HttpRequest r) { return {Action::Next, std::move(r), {}, {}}; }
    static HookResult next(HttpResponse r) { return {Action::Next, {}, std::move(r), {}}; }
    static HookResult next(HttpFailure f) { return {Action::Next, {}, {}, std::move(f)}; }
    static HookResult resolve(HttpResponse r) { return {Action::Resolve, {}, std::move(r), {}}; }
    static HookResult reject(HttpFailure f) { return {Action::Reject, {}, {}, std::move(f)}; }
};

// One link of the client's chain. Hooks get the client so they can send a request again
// through the whole chain.
class Interceptor
{
public:
    virtual ~Interceptor() = default;
    virtual QCoro::Task<HookResult> onRequest(HttpRequest request, HttpClient &client);
    virtual QCoro::Task<HookResult> onResponse(HttpResponse response, HttpClient &client);
    virtual QCoro::Task<HookResult> onError(HttpFailure failure, HttpClient &client);
};

} // namespace calyra
