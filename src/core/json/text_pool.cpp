#include "core/json/text_pool.h"

namespace calyra {

namespace {

// The views point into the parsed document, which outlives the scope that reads it.
thread_local std::unordered_map<std::string_view, QString> *activeTexts = nullptr;

} // namespace

TextPool::Scope::Scope()
    : m_previousTexts(activeTexts)
{
    m_texts.reserve(1024);
    activeTexts = &m_texts;
}

TextPool::Scope::~Scope()
{
    activeTexts = m_previousTexts;
}

QString TextPool::text(const JsonValue &value)
{
    if (!value.isString())
        return {};
    if (!activeTexts)
        return value.toString();
    const std::string_view view = value.stringView();
    auto [it, inserted] = activeTexts->try_emplace(view);
    if (inserted)
        it->second = QString::fromUtf8(view.data(), qsizetype(view.size()));
    return it->second;
}

} // namespace calyra
