#pragma once

#include "core/json/json_value.h"

#include <QString>
#include <QStringDecoder>

#include <string_view>
#include <unordered_map>

namespace calyra {

// While a scope is open on a thread, texts read through text() are shared: a long list of tracks
// holds each artist, album and cover name once instead of once per track. Texts read through
// packed() (ids, titles: one per track) are laid side by side in large shared blocks instead of one
// allocation each.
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
        friend class TextPool;

        QString pack(std::string_view utf8);

        std::unordered_map<std::string_view, QString> m_texts;
        QString m_block;
        qsizetype m_used = 0;
        QStringDecoder m_decoder;
        Scope *m_previous;
    };

    // The string's text (shared when a scope is open); empty for anything but a string.
    [[nodiscard]] static QString text(const JsonValue &value);
    // The string's text (packed when a scope is open); empty for anything but a string.
    [[nodiscard]] static QString packed(const JsonValue &value);
};

} // namespace calyra
