/*
 * Turns a stored failure into display text. An HTTP failure gives its API error, else its message;
 * other standard exceptions give what(); anything else gives a fixed phrase, and null gives empty.
 */
#include "core/reactive/data_source_base.h"

#include "core/api/http_failure.h"

namespace calyra {

QString DataSourceBase::errorText() const
{
    return errorTextOf(errorPointer());
}

QString errorTextOf(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const HttpFailure &failure) {
        return failure.apiError() ? failure.apiError()->toString() : failure.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace calyra
