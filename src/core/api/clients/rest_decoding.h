#pragma once

#include "core/api/http_response.h"
#include "core/json/json_value.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <QList>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>

// How the REST clients turn an unwrapped answer into records.
namespace calyra::rest {

// Reading 100,000 tracks takes tens of milliseconds; lists above this size are read on a worker
// thread so the UI thread keeps drawing meanwhile.
inline constexpr qsizetype kWorkerReadThreshold = 2000;

template<typename Record>
using RecordReader = Record (*)(const JsonValue &);

template<typename Record>
using ListReader = QList<Record> (*)(const JsonValue &);

// Reads `payload` with `read`, on a worker thread when it is a long list. JsonValue is immutable,
// so the worker reads the same parsed document without copying it.
template<typename Record>
QCoro::Task<QList<Record>> readList(JsonValue payload, ListReader<Record> read)
{
    if (!payload.isArray() || payload.size() < kWorkerReadThreshold)
        co_return read(payload);

    struct Outcome
    {
        QList<Record> records;
        std::exception_ptr error;
    };
    // Exceptions are carried out by hand: QFuture only transports QException subclasses intact.
    // Named: g++ 12 destroys a lambda written inside a co_await expression twice.
    const auto work = [payload, read] {
        Outcome result;
        try {
            result.records = read(payload);
        } catch (...) {
            result.error = std::current_exception();
        }
        return result;
    };
    auto future = QtConcurrent::run(work);
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(outcome.records);
}

// The answer's payload must be a record: null or any other non-object fails with JsonTypeError.
template<typename Record>
QCoro::Task<Record> record(QCoro::Task<HttpResponse> request, RecordReader<Record> read)
{
    const HttpResponse response = co_await std::move(request);
    co_return read(response.data);
}

// The answer's payload must be a list of objects, read in order.
template<typename Record>
QCoro::Task<QList<Record>> list(QCoro::Task<HttpResponse> request, ListReader<Record> read)
{
    HttpResponse response = co_await std::move(request);
    co_return co_await readList<Record>(std::move(response.data), read);
}

// A null (or empty) payload gives no record; anything else must be readable.
template<typename Record>
QCoro::Task<std::optional<Record>> optionalRecord(QCoro::Task<HttpResponse> request, RecordReader<Record> read)
{
    const HttpResponse response = co_await std::move(request);
    if (response.data.isNullish())
        co_return std::nullopt;
    co_return read(response.data);
}

// Success is all that counts; whatever data the envelope carries is ignored.
inline QCoro::Task<> nothing(QCoro::Task<HttpResponse> request)
{
    co_await std::move(request);
}

} // namespace calyra::rest
