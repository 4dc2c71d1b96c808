#pragma once

#include <QJsonObject>

namespace calyra::demo {

class DemoCatalogue;
class DemoLibrary;
struct DemoAlbum;
struct DemoPlaylist;
struct DemoTrack;

// The server's JSON for each record, under the keys the client reads first.
[[nodiscard]] QJsonObject trackJson(const DemoTrack &track, const DemoLibrary &library);
[[nodiscard]] QJsonObject albumJson(const DemoAlbum &album, const DemoCatalogue &catalogue, const DemoLibrary &library,
                                    bool withTracks);
[[nodiscard]] QJsonObject playlistJson(const DemoPlaylist &playlist, const DemoCatalogue &catalogue,
                                       const DemoLibrary &library, bool withTracks);

} // namespace calyra::demo
