/*
 * Default hooks hand their input unchanged to the next hook, so a subclass overrides only the
 * stages it handles.
 */
#include "core/api/interceptor.h"

namespace calyra {

QCoro::Task<HookResult> Interceptor::onRequest(HttpRequest request, HttpClient &)
{
    co_return HookResult::next(std::move(request));
}

QCoro::Task<HookResult> Interceptor::onResponse(HttpResponse response, HttpClient &)
{
    co_return HookResult::next(std::move(response));
}

QCoro::Task<HookResult> Interceptor::onError(HttpFailure failure, HttpClient &)
{
    co_return HookResult::next(std::move(failure));
}

} // namespace calyra
