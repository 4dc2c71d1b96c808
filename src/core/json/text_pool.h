#pragma once

#include "core/json/json_value.h"

#include <QString>

#include <string_view>
#include <unordered_map>

namespace calyra {

// While a scope is open on a thread, texts read through text() are shared: a long list of tracks
// holds each artist, album and cover name once instead of once per track.
class TextPool
{
public:
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        std::unordered_map<std::string_view, QString> m_texts;
        std::unordered_map<std::string_view, QString> *m_previousTexts;
    };

    // The string's text (shared when a scope is open); empty for anything but a string.
    [[nodiscard]] static QString text(const JsonValue &value);
};

} // namespace calyra
