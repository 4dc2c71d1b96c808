/*
 * Checks UpdateService's update check against a fake store server. It covers the request built for
 * this platform and version, and how the data payload becomes an UpdateInfo: lenient availability,
 * trimmed text, optional members, and a download URL resolved against the store address. It also
 * covers which UpdateCheckException message and code each malformed answer, error status or
 * network failure produces. A new FakeServer is started before each test and destroyed after it,
 * and answer() sends every GET to one canned body and status. checkFailure turns a thrown
 * exception into a value so data-driven rows can compare its message and code.
 */
#include "core/update/update_check_exception.h"
#include "core/update/update_service.h"
#include "core/utils/clock.h"
#include "support/await.h"
#include "support/fake_server.h"

#include <QTest>

#include <memory>

using namespace calyra;
using namespace calyra::test;

namespace {

// Taken from the service itself, so the expected request path follows whatever path the service
// uses.
const QString kStorePath = QString::fromLatin1(UpdateService::storePath);
// This is the generic French message. It is used when the server cannot be reached and when an
// error answer carries no usable message of its own.
const QString kUnreachable = QStringLiteral("Impossible de joindre le service de mise à jour.");
// This message is used when the service reports an offer missing a required member.
const QString kIncomplete = QStringLiteral("Réponse de mise à jour incomplète reçue du Store.");
// This message is used when the body has no data object the service can read.
const QString kInvalid = QStringLiteral("Réponse invalide reçue du Store.");

// An answer offering a build with this artifact, plus `extra` members (a JSON fragment) in the payload.
QByteArray offering(const QByteArray &artifact = R"({"url":"/f/app.msix","sha256":"abc"})",
                    const QByteArray &extra = {})
{
    // The extra members go into data after the artifact. For example, extra `"releaseNotes":42`
    // gives `{"data":{"available":true,"version":"2.0.0","artifact":{...},"releaseNotes":42}}`.
    return R"({"data":{"available":true,"version":"2.0.0","artifact":)" + artifact
        + (extra.isEmpty() ? QByteArray() : "," + extra) + "}}";
}

// Returns nullopt when the check succeeds. Exceptions of any other type are not caught and so fail
// the test.
std::optional<UpdateCheckException> checkFailure(const UpdateService &service)
{
    try {
        test::await(service.checkForUpdate());
    } catch (const UpdateCheckException &failure) {
        return failure;
    }
    return std::nullopt;
}

} // namespace

class UpdateCheckTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> m_server;

    // The platform is fixed to linux-x64 and the current version to 1.2.3. basePath places the
    // store under a sub-folder of the server to test URL resolution.
    [[nodiscard]] UpdateService service(const QString &basePath = QString()) const
    {
        return UpdateService(m_server->baseUrl() + basePath, QStringLiteral("linux-x64"), QStringLiteral("1.2.3"));
    }
    // A prefix of "/" matches every path, so the answer is served whatever base path the service
    // uses. The body is captured by value because the handler outlives this call.
    void answer(const QByteArray &body, int status = 200)
    {
        m_server->onPrefix("GET", QStringLiteral("/"),
                           [=](const RecordedRequest &) { return FakeResponse::rawJson(body, status); });
    }

private Q_SLOTS:
    // A new server per test keeps routes and recorded requests from one test out of the next.
    void init()
    {
        m_server = std::make_unique<FakeServer>();
        QVERIFY(m_server->listen());
    }
    // Resetting the clock undoes the scale set by the time-out row.
    void cleanup()
    {
        m_server.reset();
        Clock::reset();
    }

    // An unavailable answer yields a default UpdateInfo. The single request must carry current
    // version, platform, arch and channel in exactly this encoded order, accept JSON, and send no
    // Authorization header.
    void asksTheStoreForThisPlatform()
    {
        answer(R"({"data":{"available":false}})");
        const auto info = test::await(service().checkForUpdate());
        QCOMPARE(info, UpdateInfo{});

        QCOMPARE(m_server->requests().size(), 1);
        const RecordedRequest request = m_server->lastRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, kStorePath);
        QCOMPARE(request.query.query(QUrl::FullyEncoded),
                 QStringLiteral("current_version=1.2.3&platform=linux-x64&arch=universal&channel=stable"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QVERIFY(!request.hasHeader("Authorization"));
    }

    // With an empty platform, platformParam is nullopt and the check resolves to nullopt without
    // any request, even though the server would offer a build.
    void skipsPlatformsWithoutStoreEntry()
    {
        answer(offering());
        const UpdateService unserved(m_server->baseUrl(), QString(), QStringLiteral("1.2.3"));
        QCOMPARE(unserved.platformParam(), std::nullopt);
        QCOMPARE(test::await(unserved.checkForUpdate()), std::nullopt);
        QVERIFY(m_server->requests().isEmpty());
    }

    // Availability is read leniently. It is true for boolean true, any non-zero number (0.5
    // included) and texts such as YES, On or 1 in the cases shown. It is false for zero, no, 0,
    // null, an object, a missing member, and " true", because the text is not trimmed here.
    void readsAvailability_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<bool>("available");
        QTest::newRow("true") << QByteArray(R"("available":true)") << true;
        QTest::newRow("text YES") << QByteArray(R"("available":"YES")") << true;
        QTest::newRow("number 1") << QByteArray(R"("available":1)") << true;
        QTest::newRow("fraction") << QByteArray(R"("available":0.5)") << true;
        QTest::newRow("text On") << QByteArray(R"("available":"On")") << true;
        QTest::newRow("text 1") << QByteArray(R"("available":"1")") << true;
        QTest::newRow("false") << QByteArray(R"("available":false)") << false;
        QTest::newRow("text true, leading space") << QByteArray(R"("available":" true")") << false;
        QTest::newRow("number 0") << QByteArray(R"("available":0)") << false;
        QTest::newRow("text no") << QByteArray(R"("available":"no")") << false;
        QTest::newRow("text 0") << QByteArray(R"("available":"0")") << false;
        QTest::newRow("null") << QByteArray(R"("available":null)") << false;
        QTest::newRow("object") << QByteArray(R"("available":{})") << false;
        QTest::newRow("absent") << QByteArray(R"("other":true)") << false;
    }
    void readsAvailability()
    {
        QFETCH(QByteArray, member);
        QFETCH(bool, available);
        // Each row's member is followed by a complete offer, so only availability varies between
        // rows.
        answer(R"({"data":{)" + member + R"(,"version":"2.0.0","artifact":{"url":"/f","sha256":"abc"}}})");
        const auto info = test::await(service().checkForUpdate());
        QVERIFY(info);
        QCOMPARE(info->available, available);
        // An unavailable answer leaves every other field at its default even though version and
        // artifact are present.
        if (!available)
            QCOMPARE(*info, UpdateInfo{}); // nothing else is read
    }

    // Text members are trimmed: " 2.1.0 " becomes 2.1.0 and the notes lose their spaces and
    // newline. The digest keeps its case (ABC123), and the relative URL is resolved against the
    // server.
    void readsOfferedBuild()
    {
        answer(
            R"({"data":{"available":true,"version":" 2.1.0 ","releaseNotes":"  Corrections\n",)"
            R"("artifact":{"url":" /files/app.msix ","sha256":" ABC123 ","fileName":" Calyra Setup.msix ","size":1024}}})");
        const auto info = test::await(service().checkForUpdate());
        UpdateInfo expected;
        expected.available = true;
        expected.version = QStringLiteral("2.1.0");
        expected.downloadUrl = m_server->url(QStringLiteral("/files/app.msix"));
        expected.fileName = QStringLiteral("Calyra Setup.msix");
        expected.size = 1024;
        expected.sha256 = QStringLiteral("ABC123");
        expected.releaseNotes = QStringLiteral("Corrections");
        QCOMPARE(info, expected);
    }

    // Size is taken only from a JSON number and truncated toward zero, so 1024.9 gives 1024 and
    // -1.5 gives -1. It is dropped when it is text, null or beyond qint64 (1e30). A blank file
    // name and notes that are not text become absent, and notes are read only beside the artifact,
    // never inside it.
    void readsOptionalMembers_data()
    {
        QTest::addColumn<QByteArray>("artifact");
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<std::optional<qint64>>("size");
        QTest::addColumn<std::optional<QString>>("fileName");
        QTest::addColumn<std::optional<QString>>("releaseNotes");
        const auto withSize = [](const char *size) {
            return QByteArray(R"({"url":"/f","sha256":"abc","size":)") + size + "}";
        };
        const std::optional<QString> none;
        QTest::newRow("size as text") << withSize(R"("1024")") << QByteArray() << std::optional<qint64>() << none
                                      << none;
        QTest::newRow("size truncated") << withSize("1024.9") << QByteArray() << std::optional<qint64>(1024) << none
                                        << none;
        QTest::newRow("negative size truncated towards zero")
            << withSize("-1.5") << QByteArray() << std::optional<qint64>(-1) << none << none;
        QTest::newRow("size beyond any integer")
            << withSize("1e30") << QByteArray() << std::optional<qint64>() << none << none;
        QTest::newRow("size null") << withSize("null") << QByteArray() << std::optional<qint64>() << none << none;
        QTest::newRow("blank file name, notes not text")
            << QByteArray(R"({"url":"/f","sha256":"abc","fileName":"  "})") << QByteArray(R"("releaseNotes":42)")
            << std::optional<qint64>() << none << none;
        QTest::newRow("notes inside the artifact are not read")
            << QByteArray(R"({"url":"/f","sha256":"abc","releaseNotes":"x","fileName":"a.msix"})") << QByteArray()
            << std::optional<qint64>() << std::optional<QString>(QStringLiteral("a.msix")) << none;
    }
    void readsOptionalMembers()
    {
        QFETCH(QByteArray, artifact);
        QFETCH(QByteArray, extra);
        QFETCH(std::optional<qint64>, size);
        QFETCH(std::optional<QString>, fileName);
        QFETCH(std::optional<QString>, releaseNotes);
        answer(offering(artifact, extra));
        const auto info = test::await(service().checkForUpdate());
        QVERIFY(info && info->available);
        QCOMPARE(info->size, size);
        QCOMPARE(info->fileName, fileName);
        QCOMPARE(info->releaseNotes, releaseNotes);
    }

    // Relative URLs are resolved against the base address given to the service, not against the
    // store request path. For example, "files/app.msix" on "/store/" gives
    // "/store/files/app.msix", "../app.msix" on "/store/v1/" gives "/store/app.msix", and a
    // scheme-relative address takes the base's http scheme.
    void resolvesDownloadUrl_data()
    {
        QTest::addColumn<QString>("basePath");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected"); // "@" stands for the store's origin
        QTest::newRow("path from the root") << ""
                                            << "/files/app.msix"
                                            << "@/files/app.msix";
        QTest::newRow("root path replaces the store's folder") << "/store/"
                                                               << "/files/app.msix"
                                                               << "@/files/app.msix";
        QTest::newRow("relative path merged") << "/store/"
                                              << "files/app.msix"
                                              << "@/store/files/app.msix";
        QTest::newRow("relative path on a bare base") << ""
                                                      << "files/app.msix"
                                                      << "@/files/app.msix";
        QTest::newRow("dot segments") << "/store/v1/"
                                      << "../app.msix"
                                      << "@/store/app.msix";
        QTest::newRow("full address unchanged") << "/store/"
                                                << "https://cdn.example.org/b/app.msix?sig=a1"
                                                << "https://cdn.example.org/b/app.msix?sig=a1";
        QTest::newRow("scheme-relative") << ""
                                         << "//cdn.example.org/app.msix"
                                         << "http://cdn.example.org/app.msix";
    }
    void resolvesDownloadUrl()
    {
        QFETCH(QString, basePath);
        QFETCH(QString, url);
        QFETCH(QString, expected);
        answer(offering(R"({"url":")" + url.toUtf8() + R"(","sha256":"abc"})"));
        const auto info = test::await(service(basePath).checkForUpdate());
        QVERIFY(info);
        // replace changes expected in place, turning the "@" marker into the server's base URL.
        QCOMPARE(info->downloadUrl, expected.replace(QLatin1Char('@'), m_server->baseUrl()));
        // The store is requested at the base path without its trailing slash, followed by the
        // store path. For example, "/store/" gives "/store" plus kStorePath.
        QCOMPARE(m_server->lastRequest().path, basePath.isEmpty() ? kStorePath : basePath.chopped(1) + kStorePath);
    }

    // Each row claims availability but lacks one required member: an artifact object, a non-blank
    // text sha256, a url, or a non-blank version beside the artifact. The rows using "yes" and 1
    // show that lenient availability still reaches this completeness check.
    void rejectsIncompleteOffers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("artifact missing") << QByteArray(R"({"data":{"available":true,"version":"2.0.0"}})");
        QTest::newRow("artifact not an object") << offering("\"https://h/app.msix\"");
        QTest::newRow("artifact an array") << offering(R"([{"url":"/f","sha256":"abc"}])");
        QTest::newRow("sha256 blank") << offering(R"({"url":"/f","sha256":"   "})");
        QTest::newRow("sha256 a number") << offering(R"({"url":"/f","sha256":123})");
        QTest::newRow("url missing") << offering(R"({"sha256":"abc"})");
        QTest::newRow("version only inside the artifact")
            << QByteArray(R"({"data":{"available":"yes","artifact":{"version":"2.0.0","url":"/f","sha256":"abc"}}})");
        QTest::newRow("version blank") << QByteArray(
            R"({"data":{"available":1,"version":"","artifact":{"url":"/f","sha256":"abc"}}})");
    }
    void rejectsIncompleteOffers()
    {
        QFETCH(QByteArray, body);
        answer(body);
        const auto failure = checkFailure(service());
        QVERIFY(failure);
        QCOMPARE(failure->message(), kIncomplete);
        QCOMPARE(failure->code(), QStringLiteral("invalid_response"));
    }

    // Bodies without a data object (missing, null, array or text), an array body, non-JSON and an
    // empty body all give the invalid message. That message shares the invalid_response code with
    // incomplete offers.
    void rejectsUnusableAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no data") << QByteArray(R"({"available":true})");
        QTest::newRow("data null") << QByteArray(R"({"data":null})");
        QTest::newRow("data an array") << QByteArray(R"({"data":[{"available":true}]})");
        QTest::newRow("data a text") << QByteArray(R"({"data":"{}"})");
        QTest::newRow("body an array") << QByteArray(R"([{"data":{}}])");
        QTest::newRow("body not JSON") << QByteArray("<html>maintenance</html>");
        QTest::newRow("empty body") << QByteArray();
    }
    void rejectsUnusableAnswers()
    {
        QFETCH(QByteArray, body);
        answer(body);
        const auto failure = checkFailure(service());
        QVERIFY(failure);
        QCOMPARE(failure->message(), kInvalid);
        QCOMPARE(failure->code(), QStringLiteral("invalid_response"));
    }

    // error() splices raw JSON, so "null", "7" or "false" can stand for members that are not text.
    // Known codes map to fixed messages, ignoring the store's, after the code is trimmed. Other
    // codes use the store's trimmed message, or the generic one when it is blank. A code is
    // reported only when it is text.
    void reportsStoreErrors_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<std::optional<QString>>("code");
        const auto error = [](const char *code, const char *message) {
            return QByteArray(R"({"error":{"code":)") + code + R"(,"message":)" + message + "}}";
        };
        const auto code = [](const char *c) { return std::optional<QString>(QString::fromLatin1(c)); };
        QTest::newRow("invalid parameters")
            << 400 << error(R"("invalid_parameters")", R"("bad version")")
            << "La requête de mise à jour envoyée au Store est invalide." << code("invalid_parameters");
        QTest::newRow("not found") << 404 << error(R"("not_found")", R"("no such app")")
                                   << "Calyra est introuvable dans le Store." << code("not_found");
        QTest::newRow("rate limited, own message ignored")
            << 429 << error(R"("rate_limited")", R"("slow down")")
            << "Trop de vérifications ont été effectuées. Réessayez plus tard." << code("rate_limited");
        QTest::newRow("known code trimmed")
            << 429 << error(R"(" rate_limited ")", "null")
            << "Trop de vérifications ont été effectuées. Réessayez plus tard." << code("rate_limited");
        QTest::newRow("other code, store message trimmed")
            << 403 << error(R"("forbidden")", R"("  Accès refusé à ce canal.  ")") << "Accès refusé à ce canal."
            << code("forbidden");
        QTest::newRow("other code, no message") << 410 << error(R"("gone")", R"("  ")") << kUnreachable << code("gone");
        QTest::newRow("message without code")
            << 503 << error("null", R"("Maintenance")") << "Maintenance" << std::optional<QString>();
        QTest::newRow("code not text") << 400 << error("7", "false") << kUnreachable << std::optional<QString>();
        QTest::newRow("error not an object")
            << 429 << QByteArray(R"({"error":"rate_limited"})") << kUnreachable << std::optional<QString>();
        QTest::newRow("no body") << 500 << QByteArray() << kUnreachable << std::optional<QString>();
        QTest::newRow("body not JSON") << 502 << QByteArray("Bad gateway") << kUnreachable << std::optional<QString>();
        // A 302 with no Location is handled like any error status, so the body's code and message
        // are used.
        QTest::newRow("redirect without address")
            << 302 << error(R"("moved")", R"("Ailleurs")") << "Ailleurs" << code("moved");
    }
    void reportsStoreErrors()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(std::optional<QString>, code);
        answer(body, status);
        const auto failure = checkFailure(service());
        QVERIFY(failure);
        QCOMPARE(failure->message(), message);
        QCOMPARE(failure->code(), code);
        // Exactly one request shows that no error status, 429 and 5xx included, is retried.
        QCOMPARE(m_server->requests().size(), 1); // no retry
    }

    // A silent server and a refused connection must both give the generic message with no code.
    void reportsUnreachableStore_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("receive time-out") << false;
        QTest::newRow("connection refused") << true;
    }
    void reportsUnreachableStore()
    {
        QFETCH(bool, refused);
        const UpdateService store = service();
        // The service was built while the server listened, so after close it still targets the
        // now-closed port and its connection is refused.
        if (refused) {
            m_server->close();
        } else {
            Clock::setScale(0.001); // 30 s of silence in 30 ms
            // NoAnswer keeps the request open so the client's own receive time-out has to fire.
            m_server->onPrefix("GET", QStringLiteral("/"), [](const RecordedRequest &) {
                return FakeResponse::status(200).withFault(FakeResponse::Fault::NoAnswer);
            });
        }
        const auto failure = checkFailure(store);
        QVERIFY(failure);
        QCOMPARE(failure->message(), kUnreachable);
        QCOMPARE(failure->code(), std::nullopt);
    }
};

CALYRA_TEST_GUILESS_MAIN(UpdateCheckTest)
#include "tst_update_check.moc"
