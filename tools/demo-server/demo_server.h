#pragma once

#include "demo_audio.h"
#include "demo_auth.h"
#include "demo_catalogue.h"
#include "demo_library.h"
#include "demo_playback.h"

#include "support/fake_server.h"

#include <QObject>

#include <memory>
#include <optional>

namespace calyra::demo {

using test::FakeResponse;
using test::Handler;
using test::RecordedRequest;

struct DemoOptions
{
    quint16 port = 8765;
    int tokenTtlSeconds = 120;
    bool offerUpdate = false;
    bool corruptUpdate = false; // announce a digest the artifact does not have
    bool resume = true;
    QString resumeTrack; // the resume point's track, from its start; empty: the usual one
    bool verbose = false;
    int tracks = 0;                // above the hand-written catalogue's size: generated tracks up to it
    std::optional<int> favourites; // the catalogue's first N tracks instead of the hand-picked ones
};

// An answer built once per state of the library: the large catalogue's lists take a while to
// write, and each client asks for them again on every refresh.
class CachedAnswer
{
public:
    template<typename Build>
    FakeResponse get(quint64 revision, Build build)
    {
        if (!m_response || revision != m_revision) {
            m_response = build();
            m_revision = revision;
        }
        return *m_response;
    }

private:
    std::optional<FakeResponse> m_response;
    quint64 m_revision = 0;
};

inline const QString apiV2 = QStringLiteral("/api/calyra/apps/v2");

// The demo Orvane server and update store: generated catalogue and state, routes per area.
class DemoServer : public QObject
{
    Q_OBJECT
public:
    enum class Access { Public, SignedIn };

    explicit DemoServer(DemoOptions options, QObject *parent = nullptr);
    ~DemoServer() override;

    bool start();
    [[nodiscard]] QString baseUrl() const { return m_http.baseUrl(); }
    [[nodiscard]] QString errorString() const { return m_error; }

    void route(const QByteArray &method, const QString &path, Access access, Handler handler);
    void routePrefix(const QByteArray &method, const QString &prefix, Access access, Handler handler);

    [[nodiscard]] const DemoOptions &options() const { return m_options; }
    [[nodiscard]] const DemoCatalogue &catalogue() const { return *m_catalogue; }
    [[nodiscard]] DemoLibrary &library() { return *m_library; }
    [[nodiscard]] DemoAuth &auth() { return m_auth; }
    [[nodiscard]] DemoPlayback &playback() { return m_playback; }
    [[nodiscard]] AudioStore &audio() { return m_audio; }

private:
    Handler wrap(Access access, Handler handler);
    void log(const RecordedRequest &request, const FakeResponse &response) const;

    DemoOptions m_options;
    test::FakeServer m_http;
    DemoAuth m_auth;
    std::unique_ptr<DemoCatalogue> m_catalogue;
    std::unique_ptr<DemoLibrary> m_library;
    DemoPlayback m_playback;
    AudioStore m_audio;
    QString m_error;
};

// Path segments after `prefix`, each percent-decoded; an identifier holding "/" stays one segment.
[[nodiscard]] QStringList segmentsAfter(const RecordedRequest &request, const QString &prefix);
[[nodiscard]] FakeResponse apiError(const QString &code, int status);

void installAppRoutes(DemoServer &server);
void installAuthRoutes(DemoServer &server);
void installCatalogRoutes(DemoServer &server);
void installLibraryRoutes(DemoServer &server);
void installPlaybackRoutes(DemoServer &server);
void installMediaRoutes(DemoServer &server);
void installUpdateRoutes(DemoServer &server);

} // namespace calyra::demo
