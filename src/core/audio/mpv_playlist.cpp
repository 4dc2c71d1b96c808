/*
 * Drives mpv's playlist by building libmpv node structures: mpvLoadFile wraps one loadfile command
 * with options that apply to that entry alone and reads back the new entry's id, mpvSetPrefetch
 * switches the early opening of the next entry, and mpvRemoveEntries reads the playlist property
 * and removes matching entries by index. Every node built here points into byte arrays and vectors
 * local to the call, so they only need to live until the synchronous command returns.
 */
#include "core/audio/mpv_playlist.h"

#include <mpv/client.h>

#include <QByteArrayList>
#include <QLoggingCategory>

#include <utility>
#include <vector>

namespace calyra {

namespace {

Q_LOGGING_CATEGORY(lcMpvPlaylist, "calyra.audio.mpv", QtWarningMsg)

mpv_node stringNode(char *text)
{
    // The node only borrows `text`; the caller keeps those bytes alive until mpv has taken the
    // command.
    mpv_node node{};
    node.format = MPV_FORMAT_STRING;
    node.u.string = text;
    return node;
}

// mpv splits the list at commas; a backslash keeps one inside a value.
QByteArray headerFields(const QMap<QString, QString> &headers)
{
    QByteArrayList fields;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        // For example key "Accept" and value "a,b" become "Accept: a,b", and then "Accept: a\,b"
        // once the comma is escaped.
        const QString field = it.key() + QLatin1String(": ") + it.value();
        // A line break would let a value add headers of its own.
        if (field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n'))) {
            qCWarning(lcMpvPlaylist) << "header" << it.key() << "dropped: it contains a line break";
            continue;
        }
        fields.append(field.toUtf8().replace(',', "\\,"));
    }
    // Two headers give "A: 1,B: 2"; an empty map gives an empty value, which still replaces any
    // earlier entry's headers.
    return fields.join(',');
}

} // namespace

qint64 mpvLoadFile(mpv_handle *mpv, const AudioSource &source, const char *mode, std::chrono::milliseconds start)
{
    // Held in locals so the pointers taken with data() below stay valid through mpv_command_node.
    QByteArray url = source.url.toUtf8();
    QByteArray command = "loadfile";
    QByteArray modeText = mode;
    // Per-file options: they apply to this entry alone, on every request mpv makes for it.
    // Set even when empty, so that no entry ever goes out with headers meant for another.
    std::vector<std::pair<QByteArray, QByteArray>> options{{"http-header-fields", headerFields(source.headers)}};
    // 1500 ms becomes "1.500"; a zero or negative start adds no option, so the file begins at its
    // start.
    if (start > std::chrono::milliseconds::zero())
        options.emplace_back("start", QByteArray::number(static_cast<double>(start.count()) / 1000.0, 'f', 3));

    // Parallel arrays pointing into the option strings; options must not change size after this
    // point or those pointers would dangle.
    std::vector<char *> keys;
    std::vector<mpv_node> values;
    for (auto &[key, value] : options) {
        keys.push_back(key.data());
        values.push_back(stringNode(value.data()));
    }
    // Giving the list keys makes it a map, which mpv reads as the per-file options.
    mpv_node_list optionList{static_cast<int>(values.size()), values.data(), keys.data()};
    mpv_node optionMap{};
    optionMap.format = MPV_FORMAT_NODE_MAP;
    optionMap.u.list = &optionList;
    mpv_node arguments[] = {stringNode(command.data()), stringNode(url.data()), stringNode(modeText.data()), optionMap};
    mpv_node_list argumentList{4, arguments, nullptr};
    mpv_node commandNode{};
    commandNode.format = MPV_FORMAT_NODE_ARRAY;
    commandNode.u.list = &argumentList;

    mpv_node result{};
    // Synchronous: when it returns, mpv has either queued the entry or refused it.
    const int rc = mpv_command_node(mpv, &commandNode, &result);
    if (rc < 0) {
        qCWarning(lcMpvPlaylist) << "loadfile refused:" << mpv_error_string(rc);
        return 0;
    }
    qint64 mpvId = 0;
    // When the result carries no integer playlist_entry_id, the id stays 0, the same value a
    // refusal returns.
    if (result.format == MPV_FORMAT_NODE_MAP) {
        for (int i = 0; i < result.u.list->num; ++i) {
            if (qstrcmp(result.u.list->keys[i], "playlist_entry_id") == 0
                && result.u.list->values[i].format == MPV_FORMAT_INT64)
                mpvId = result.u.list->values[i].u.int64;
        }
    }
    // The result was filled by libmpv and is freed here after the id has been copied out.
    mpv_free_node_contents(&result);
    return mpvId;
}

bool mpvSetPrefetch(mpv_handle *mpv, bool enabled)
{
    const int rc = mpv_set_property_string(mpv, "prefetch-playlist", enabled ? "yes" : "no");
    if (rc < 0)
        qCWarning(lcMpvPlaylist) << "prefetch-playlist refused:" << mpv_error_string(rc);
    return rc >= 0;
}

void mpvRemoveEntries(mpv_handle *mpv, const std::function<bool(qint64)> &match)
{
    mpv_node playlist{};
    // When the playlist cannot be read, nothing is removed.
    if (mpv_get_property(mpv, "playlist", MPV_FORMAT_NODE, &playlist) < 0)
        return;
    QList<int> indices;
    if (playlist.format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < playlist.u.list->num; ++i) {
            const mpv_node &entry = playlist.u.list->values[i];
            if (entry.format != MPV_FORMAT_NODE_MAP)
                continue;
            for (int k = 0; k < entry.u.list->num; ++k) {
                if (qstrcmp(entry.u.list->keys[k], "id") == 0 && entry.u.list->values[k].format == MPV_FORMAT_INT64
                    && match(entry.u.list->values[k].u.int64))
                    indices.prepend(i); // last first, so the earlier indices stay valid
            }
        }
    }
    // The ids were checked before this, so only the plain index list is needed from here on.
    mpv_free_node_contents(&playlist);
    for (const int index : std::as_const(indices)) {
        const QByteArray indexText = QByteArray::number(index);
        const char *command[] = {"playlist-remove", indexText.constData(), nullptr};
        mpv_command(mpv, command);
    }
}

} // namespace calyra
