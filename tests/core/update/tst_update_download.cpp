/*
 * Checks downloadArtifactAndVerify and updateFileName. The download streams an offered artifact
 * from a fake server into a new folder inside the system temporary folder, reports progress,
 * checks size and SHA-256 against the offer, and returns the saved path. Any failure must leave
 * that temporary folder empty: a refused offer, a bad redirect, a mismatch, an empty answer, a
 * transport error, or an exception from the progress callback. Each test points TMPDIR at its own
 * QTemporaryDir so leftovers() sees exactly what the download created, and cleanup restores
 * TMPDIR. offer() builds an UpdateInfo matching given content, which tests then alter to provoke
 * one failure at a time.
 */
#include "core/api/http_failure.h"
#include "core/update/update_download.h"
#include "core/update/update_verification_exception.h"
#include "core/utils/clock.h"
#include "support/await.h"
#include "support/fake_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

// Registering both types lets FakeResponse and HttpFailure::Kind serve as table columns.
Q_DECLARE_METATYPE(calyra::test::FakeResponse)
Q_DECLARE_METATYPE(calyra::HttpFailure::Kind)

using namespace calyra;
using namespace calyra::test;

namespace {

const QString kArtifactPath = QStringLiteral("/files/app.msix");

// Produces deterministic pseudo-random bytes. A 32-bit linear congruential state, wrapping through
// unsigned overflow, advances once per byte and its top 8 bits are stored. The same size and seed
// always give the same content, while another seed gives a different digest for the same length.
QByteArray artifact(qsizetype size, char seed = 7)
{
    // No zero-filling is needed because the loop writes every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = static_cast<quint32>(seed);
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Gives the 64-character lower-case hex digest that offers announce and that expected messages
// quote.
QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

FakeResponse served(const QByteArray &bytes)
{
    return FakeResponse::text(bytes, 200, "application/octet-stream");
}

// Awaits the task and returns the exception of type E, or nullopt when the task succeeds. Other
// exception types propagate and fail the test.
template<typename E>
std::optional<E> failureOf(QCoro::Task<QString> task)
{
    try {
        test::await(std::move(task));
    } catch (const E &failure) {
        return failure;
    }
    return std::nullopt;
}

// Records each progress callback's (received, expected) pair in call order. The callback captures
// this, so the Progress object must outlive the download.
struct Progress
{
    QList<QPair<qint64, qint64>> calls;
    UpdateProgress action()
    {
        return [this](qint64 received, qint64 expected) { calls.append({received, expected}); };
    }
};

} // namespace

class UpdateDownloadTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> m_server;
    // This folder stands in for the system temporary folder. m_savedTmpDir keeps the previous
    // TMPDIR so cleanup can restore it.
    std::unique_ptr<QTemporaryDir> m_temp;
    QByteArray m_savedTmpDir;

    // Size and digest are computed from the content, so an unaltered offer passes verification.
    // path lets a test start from a redirecting address.
    [[nodiscard]] UpdateInfo offer(const QByteArray &content, const QString &path = kArtifactPath) const
    {
        UpdateInfo info;
        info.available = true;
        info.version = QStringLiteral("2.0.0");
        info.downloadUrl = m_server->url(path);
        info.fileName = QStringLiteral("Calyra Setup.msix");
        info.size = content.size();
        info.sha256 = sha256Of(content);
        return info;
    }

    // Everything the downloads left in the system's temporary folder.
    [[nodiscard]] QStringList leftovers() const
    {
        // Hidden is included so files whose names start with a dot are counted too.
        return QDir(m_temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // The returned path must use '/' separators and name a file. That file must sit in a folder
    // starting with updateFolderPrefix, directly inside the temporary folder, and that folder must
    // be the only entry there.
    void verifyInOwnFolder(const QString &path) const
    {
        QCOMPARE(QDir::toNativeSeparators(path), path);
        const QFileInfo file(path);
        QVERIFY(file.isFile());
        QVERIFY(file.dir().dirName().startsWith(QLatin1String(updateFolderPrefix)));
        QDir parent = file.dir();
        QVERIFY(parent.cdUp());
        QCOMPARE(parent.canonicalPath(), QDir(m_temp->path()).canonicalPath());
        QCOMPARE(leftovers(), QStringList{file.dir().dirName()});
    }

private Q_SLOTS:
    // TMPDIR is set before anything asks for QDir::tempPath. The canonical comparison, which
    // resolves symbolic links, confirms the override took effect.
    void init()
    {
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        m_savedTmpDir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
        QCOMPARE(QDir(QDir::tempPath()).canonicalPath(), QDir(m_temp->path()).canonicalPath());
        m_server = std::make_unique<FakeServer>();
        QVERIFY(m_server->listen());
    }
    void cleanup()
    {
        // The server is stopped first; then TMPDIR is restored and the temporary folder with its
        // contents is deleted.
        m_server.reset();
        qputenv("TMPDIR", m_savedTmpDir);
        m_temp.reset();
        Clock::reset();
    }

    // The digest is announced in upper case with spaces and a newline, and must still match, so it
    // is trimmed and compared without regard to case. The space in the suggested name becomes '_'.
    // Progress must be reported more than once, always with the full size as expected, with
    // received strictly rising to the full size.
    void downloadsAndVerifies()
    {
        const QByteArray content = artifact(1'500'000);
        m_server->on("GET", kArtifactPath, served(content));
        UpdateInfo info = offer(content);
        info.sha256 = QStringLiteral("  ") + info.sha256->toUpper() + QStringLiteral("\n");
        Progress progress;

        const QString path = test::await(downloadArtifactAndVerify(info, progress.action()));

        verifyInOwnFolder(path);
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Calyra_Setup.msix"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);

        QVERIFY(progress.calls.size() > 1);
        for (qsizetype i = 0; i < progress.calls.size(); ++i) {
            QCOMPARE(progress.calls[i].second, content.size());
            if (i > 0)
                QVERIFY(progress.calls[i].first > progress.calls[i - 1].first);
        }
        QCOMPARE(progress.calls.constLast().first, content.size());

        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->lastRequest().method, QByteArray("GET"));
        QVERIFY(!m_server->lastRequest().hasHeader("Authorization"));
    }

    // An absent or zero size means the size is unknown, so progress reports expected as 0 and no
    // size check rejects the file.
    void downloadsWithoutAnnouncedSize_data()
    {
        QTest::addColumn<std::optional<qint64>>("size");
        QTest::newRow("absent") << std::optional<qint64>();
        QTest::newRow("zero") << std::optional<qint64>(0);
    }
    void downloadsWithoutAnnouncedSize()
    {
        QFETCH(std::optional<qint64>, size);
        const QByteArray content = artifact(200'000);
        m_server->on("GET", kArtifactPath, served(content));
        UpdateInfo info = offer(content);
        info.size = size;
        Progress progress;
        const QString path = test::await(downloadArtifactAndVerify(info, progress.action()));
        QCOMPARE(QFileInfo(path).size(), content.size());
        QVERIFY(!progress.calls.isEmpty());
        for (const auto &[received, expected] : progress.calls)
            QCOMPARE(expected, 0);
        QCOMPARE(progress.calls.constLast().first, content.size());
    }

    // /latest redirects (301, relative) to /v2/latest, which redirects (307, absolute) to the
    // artifact. The artifact itself must be fetched exactly once.
    void followsRedirects()
    {
        const QByteArray content = artifact(4096);
        m_server->on("GET", QStringLiteral("/latest"), FakeResponse::redirect(QStringLiteral("/v2/latest"), 301));
        m_server->on("GET", QStringLiteral("/v2/latest"), FakeResponse::redirect(m_server->url(kArtifactPath), 307));
        m_server->on("GET", kArtifactPath, served(content));
        const QString path = test::await(downloadArtifactAndVerify(offer(content, QStringLiteral("/latest"))));
        verifyInOwnFolder(path);
        QCOMPARE(m_server->count("GET", kArtifactPath), 1);
    }

    // A redirect to a file: URL is refused, and a redirect to itself stops after a bounded number
    // of hops. Both give an HttpFailure of kind Unknown and leave nothing behind.
    void refusesBadRedirects_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("to a local file") << "file:///etc/passwd";
        QTest::newRow("endless") << "/latest";
    }
    void refusesBadRedirects()
    {
        QFETCH(QString, location);
        m_server->on("GET", QStringLiteral("/latest"), FakeResponse::redirect(location));
        const auto failure = failureOf<HttpFailure>(downloadArtifactAndVerify(offer("x", QStringLiteral("/latest"))));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), HttpFailure::Kind::Unknown);
        // At most 6 requests to /latest shows the redirect loop is bounded.
        QVERIFY(m_server->count("GET", QStringLiteral("/latest")) <= 6);
        QCOMPARE(leftovers(), QStringList());
    }

    // These offers are refused before any request and before any folder exists. An absent or empty
    // URL gives the missing-URL message. A digest that is absent, blank, not exactly 64 hex
    // digits, or has a space inside gives the digest message. "@" marks the artifact's real
    // address.
    void refusesBeforeAnythingIsCreated_data()
    {
        QTest::addColumn<std::optional<QString>>("url");
        QTest::addColumn<std::optional<QString>>("sha256");
        QTest::addColumn<QString>("message");
        const QString digest = sha256Of("x");
        const std::optional<QString> served = QStringLiteral("@");
        const QString missingUrl = QStringLiteral("URL de téléchargement manquante");
        const QString badDigest = QStringLiteral("Empreinte SHA-256 absente ou invalide.");
        QTest::newRow("no address") << std::optional<QString>() << std::optional<QString>(digest) << missingUrl;
        QTest::newRow("empty address") << std::optional<QString>(QString()) << std::optional<QString>(digest)
                                       << missingUrl;
        QTest::newRow("no digest") << served << std::optional<QString>() << badDigest;
        QTest::newRow("blank digest") << served << std::optional<QString>(QStringLiteral("  ")) << badDigest;
        // The 63- and 65-digit rows show the length must be exactly 64.
        QTest::newRow("63 digits") << served << std::optional<QString>(digest.left(63)) << badDigest;
        QTest::newRow("65 digits") << served << std::optional<QString>(digest + QLatin1Char('0')) << badDigest;
        QTest::newRow("not hexadecimal") << served << std::optional<QString>(digest.left(63) + QLatin1Char('g'))
                                         << badDigest;
        QTest::newRow("space inside") << served
                                      << std::optional<QString>(digest.left(32) + QLatin1Char(' ') + digest.mid(32))
                                      << badDigest;
    }
    void refusesBeforeAnythingIsCreated()
    {
        QFETCH(std::optional<QString>, url);
        QFETCH(std::optional<QString>, sha256);
        QFETCH(QString, message);
        m_server->on("GET", kArtifactPath, served("x"));
        UpdateInfo info = offer("x");
        // Only "@" is replaced; nullopt and the empty string are passed as given.
        info.downloadUrl = url == QLatin1String("@") ? m_server->url(kArtifactPath) : url;
        info.sha256 = sha256;
        const auto failure = failureOf<UpdateVerificationException>(downloadArtifactAndVerify(info));
        QVERIFY(failure);
        QCOMPARE(failure->message(), message);
        // An empty request list proves the refusal happened before contacting the server.
        QVERIFY(m_server->requests().isEmpty());
        QCOMPARE(leftovers(), QStringList());
    }

    // Size is checked before the digest: the second row has both wrong, yet expects the size
    // message (expected 1000, received 999). The digest message quotes the announced digest in
    // lower case, followed by the digest of what was received.
    void refusesMismatches_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<std::optional<qint64>>("size");
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<QString>("message");
        const QByteArray content = artifact(999);
        const QString other = sha256Of(artifact(999, 9));
        const QString digestMessage = QStringLiteral("Empreinte SHA-256 invalide (attendue %1, obtenue %2)")
                                          .arg(other, sha256Of(content));
        QTest::newRow("one byte short") << content << std::optional<qint64>(1000) << sha256Of(content)
                                        << "Taille du fichier invalide (attendue 1000, reçue 999).";
        QTest::newRow("size checked before digest") << content << std::optional<qint64>(1000) << other
                                                    << "Taille du fichier invalide (attendue 1000, reçue 999).";
        // Although announced in upper case, the digest appears in lower case in the message, so it
        // is normalised before formatting.
        QTest::newRow("digest differs, announced in upper case")
            << content << std::optional<qint64>(999) << other.toUpper() << digestMessage;
        QTest::newRow("digest differs, size unknown") << content << std::optional<qint64>() << other << digestMessage;
    }
    void refusesMismatches()
    {
        QFETCH(QByteArray, content);
        QFETCH(std::optional<qint64>, size);
        QFETCH(QString, sha256);
        QFETCH(QString, message);
        m_server->on("GET", kArtifactPath, served(content));
        UpdateInfo info = offer(content);
        info.size = size;
        info.sha256 = sha256;
        const auto failure = failureOf<UpdateVerificationException>(downloadArtifactAndVerify(info));
        QVERIFY(failure);
        QCOMPARE(failure->message(), message);
        QCOMPARE(leftovers(), QStringList());
    }

    // The announced size is 10 while 4 MB is served. The test expects one progress call and a size
    // message whose received count depends on how much had arrived, so only its prefix is checked.
    void stopsOnceLongerThanAnnounced()
    {
        const QByteArray content = artifact(4'000'000);
        m_server->on("GET", kArtifactPath, served(content));
        UpdateInfo info = offer(content);
        info.size = 10;
        Progress progress;
        const auto failure = failureOf<UpdateVerificationException>(downloadArtifactAndVerify(info, progress.action()));
        QVERIFY(failure);
        QVERIFY2(failure->message().startsWith(QStringLiteral("Taille du fichier invalide (attendue 10, reçue ")),
                 qPrintable(failure->message()));
        QCOMPARE(progress.calls.size(), 1);
        QCOMPARE(leftovers(), QStringList());
    }

    // A 204 and an empty 200 body both give the empty-download message.
    void refusesEmptyAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("no content") << 204;
        QTest::newRow("empty body") << 200;
    }
    void refusesEmptyAnswers()
    {
        QFETCH(int, status);
        m_server->on("GET", kArtifactPath, FakeResponse::text({}, status));
        const auto failure = failureOf<UpdateVerificationException>(downloadArtifactAndVerify(offer("x")));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("Réponse de téléchargement vide"));
        QCOMPARE(leftovers(), QStringList());
    }

    // Connection closures map to ConnectionError, a 404 to BadResponse carrying status 404, and a
    // silent body or missing answer to ReceiveTimeout. A status is expected only for the HTTP
    // error.
    void passesTransportFailuresOn_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<HttpFailure::Kind>("kind");
        QTest::addColumn<std::optional<int>>("status");
        const QByteArray content = artifact(600'000);
        QTest::newRow("closed mid-body") << served(content).withFault(FakeResponse::Fault::CloseMidBody)
                                         << HttpFailure::Kind::ConnectionError << std::optional<int>();
        QTest::newRow("closed without answer") << served(content).withFault(FakeResponse::Fault::CloseWithoutAnswer)
                                               << HttpFailure::Kind::ConnectionError << std::optional<int>();
        QTest::newRow("not found") << FakeResponse::status(404) << HttpFailure::Kind::BadResponse
                                   << std::optional<int>(404);
        QTest::newRow("body goes silent") << served(content).withFault(FakeResponse::Fault::NeverFinishBody)
                                          << HttpFailure::Kind::ReceiveTimeout << std::optional<int>();
        QTest::newRow("no answer") << served(content).withFault(FakeResponse::Fault::NoAnswer)
                                   << HttpFailure::Kind::ReceiveTimeout << std::optional<int>();
    }
    void passesTransportFailuresOn()
    {
        QFETCH(FakeResponse, response);
        QFETCH(HttpFailure::Kind, kind);
        QFETCH(std::optional<int>, status);
        Clock::setScale(0.003); // 600 s of silence in 1.8 s
        m_server->on("GET", kArtifactPath, response);
        const auto failure = failureOf<HttpFailure>(downloadArtifactAndVerify(offer(artifact(600'000))));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), kind);
        QCOMPARE(failure->statusCode(), status);
        // The failure carries the request, whose URL path is the artifact path.
        QCOMPARE(failure->request().url().path(), kArtifactPath);
        QCOMPARE(leftovers(), QStringList());
    }

    // An exception thrown by the progress callback reaches the caller unchanged, in type and
    // message, and the partial download is removed.
    void passesProgressFailuresOn()
    {
        const QByteArray content = artifact(1'000'000);
        m_server->on("GET", kArtifactPath, served(content));
        const auto failure = failureOf<std::logic_error>(downloadArtifactAndVerify(offer(content), [](qint64, qint64) {
            throw std::logic_error("stopped by the caller");
        }));
        QVERIFY(failure);
        QCOMPARE(QByteArray(failure->what()), QByteArray("stopped by the caller"));
        QCOMPARE(leftovers(), QStringList());
    }

    // Spaces, non-ASCII letters, path separators, control characters and parent-folder dots each
    // become '_'. A character outside the basic plane becomes a single '_' even though it takes
    // two UTF-16 units. A lone dot, an empty name or a missing name gives the default name. A
    // device name gets a leading '_'.
    void sanitisesFileNames_data()
    {
        QTest::addColumn<std::optional<QString>>("suggested");
        QTest::addColumn<QString>("name");
        const auto s = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
        QTest::newRow("spaces") << s("Mon setup v2.exe") << "Mon_setup_v2.exe";
        QTest::newRow("accented letter") << s("Café.msix") << "Caf_.msix";
        QTest::newRow("character outside the basic plane") << s("a\U0001F600.exe") << "a_.exe";
        QTest::newRow("kept as is") << s("calyra_2.0-x64.msix") << "calyra_2.0-x64.msix";
        QTest::newRow("absent") << std::optional<QString>() << "calyra-update";
        QTest::newRow("empty") << s("") << "calyra-update";
        QTest::newRow("parent folders") << s("../../x") << "______x";
        QTest::newRow("slash") << s("a/b") << "a_b";
        QTest::newRow("backslash") << s("..\\a\\b.exe") << "___a_b.exe";
        QTest::newRow("only dots") << s("..") << "__";
        QTest::newRow("one dot") << s(".") << "calyra-update";
        QTest::newRow("control characters") << s("x\n\t\x01.exe") << "x___.exe";
        QTest::newRow("device name of Windows") << s("con.msix") << "_con.msix";
        // Names are capped at 200 characters. 300 'a' plus ".msix" becomes 195 'a' plus ".msix",
        // keeping the extension.
        QTest::newRow("too long keeps the extension")
            << std::optional<QString>(QString(300, QLatin1Char('a')) + ".msix")
            << QString(195, QLatin1Char('a')) + ".msix";
        // 10 'a', then "CON.", then 196 'b' would be cut into a device name, but the expected
        // result is "_ON." plus 196 'b', still 200 characters and no device name.
        QTest::newRow("cut to a device name")
            << std::optional<QString>(QString(10, QLatin1Char('a')) + "CON." + QString(196, QLatin1Char('b')))
            << "_ON." + QString(196, QLatin1Char('b'));
    }
    void sanitisesFileNames()
    {
        QFETCH(std::optional<QString>, suggested);
        QFETCH(QString, name);
        QCOMPARE(updateFileName(suggested), name);
    }

    // The same hostile names go through a real download: each is saved under its sanitised name as
    // the only file in its own folder.
    void keepsHostileNamesInsideTheFolder_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("savedAs");
        QTest::newRow("parent folders") << "../../x"
                                        << "______x";
        QTest::newRow("sub-folder") << "a/b"
                                    << "a_b";
        QTest::newRow("empty") << ""
                               << "calyra-update";
    }
    void keepsHostileNamesInsideTheFolder()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, savedAs);
        const QByteArray content = artifact(1000);
        m_server->on("GET", kArtifactPath, served(content));
        UpdateInfo info = offer(content);
        info.fileName = fileName;
        const QString path = test::await(downloadArtifactAndVerify(info));
        verifyInOwnFolder(path);
        QCOMPARE(QFileInfo(path).fileName(), savedAs);
        QCOMPARE(QFileInfo(path).dir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{savedAs});
    }
};

CALYRA_TEST_GUILESS_MAIN(UpdateDownloadTest)
#include "tst_update_download.moc"
