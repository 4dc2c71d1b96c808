#include "core/json/text_pool.h"

#include <algorithm>

namespace calyra {

namespace {

// The views point into the parsed document, which outlives the scope that reads it.
thread_local TextPool::Scope *activeScope = nullptr;

// 16 KiB: a list of 100,000 tracks fills about 300. A text kept after its list is gone (a track in
// the queue) keeps its whole block alive, so blocks stay small.
constexpr qsizetype kBlockChars = 8 * 1024;

} // namespace

TextPool::Scope::Scope()
    : m_decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)
    , m_previous(activeScope)
{
    m_texts.reserve(1024);
    activeScope = this;
}

TextPool::Scope::~Scope()
{
    activeScope = m_previous;
}

// Each text is a QString over its own slice of the block, sharing the block's reference count, so it
// stays valid however long it is kept. Every slice ends with a terminating zero, as QString's own
// data does; a text that is changed later detaches as any shared QString does.
QString TextPool::Scope::pack(std::string_view utf8)
{
    const qsizetype room = m_decoder.requiredSpace(qsizetype(utf8.size())) + 1;
    if (m_block.isNull() || m_used + room > m_block.size()) {
        m_block = QString(std::max(kBlockChars, room), Qt::Uninitialized);
        m_used = 0;
    }
    // Written through the data pointer: the block is shared by the texts already packed, and the
    // part written here is beyond all of them.
    QString::DataPointer slice = m_block.data_ptr();
    slice.ptr += m_used;
    QChar *start = reinterpret_cast<QChar *>(slice.ptr);
    QChar *end = m_decoder.appendToBuffer(start, QByteArrayView(utf8.data(), qsizetype(utf8.size())));
    *end = QChar();
    slice.size = end - start;
    m_used += slice.size + 1;
    return QString(std::move(slice));
}

QString TextPool::text(const JsonValue &value)
{
    if (!value.isString())
        return {};
    if (!activeScope)
        return value.toString();
    const std::string_view view = value.stringView();
    auto [it, inserted] = activeScope->m_texts.try_emplace(view);
    if (inserted)
        it->second = QString::fromUtf8(view.data(), qsizetype(view.size()));
    return it->second;
}

QString TextPool::packed(const JsonValue &value)
{
    if (!value.isString() || !activeScope || value.stringView().empty())
        return value.toString();
    return activeScope->pack(value.stringView());
}

} // namespace calyra
