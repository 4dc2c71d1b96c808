/*
 * Tests the update prompt controller. At start-up it checks for an offered update and shows a
 * prompt. Once the update is accepted, it runs a download dialog that reports progress or failure,
 * then opens the downloaded file. Fixture gives the controller three scripted lambdas, a check, a
 * download and a URL opener, and holds the fields they read and record. The download waits on
 * Gate's release signal, so a test can inspect the dialog while the download is still pending. The
 * last test builds the controller with only a check, so the download is served by a FakeServer.
 */
#include "core/reactive/next_emission.h"
#include "core/update/update_verification_exception.h"
#include "features/update/update_prompt_controller.h"
#include "support/await.h"
#include "support/fake_server.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace calyra;
using namespace calyra::test;

namespace {

// Builds an available offer whose sha256 is 64 'a' characters, the length of a hex SHA-256 digest.
// By default it has version 2.1.0 and no release notes.
UpdateInfo offer(std::optional<QString> version = QStringLiteral("2.1.0"), std::optional<QString> notes = std::nullopt)
{
    UpdateInfo info;
    info.available = true;
    info.version = std::move(version);
    info.releaseNotes = std::move(notes);
    info.downloadUrl = QStringLiteral("https://store.example/f.exe");
    info.sha256 = QString(64, QLatin1Char('a'));
    return info;
}

// Holds a scripted download open until the test lets it end.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void release();
};

// A check, a download and a launcher that the test scripts and watches.
struct Fixture
{
    // The lambdas reach Fixture fields through this, so a test can set checkFails, downloadFailure
    // or openSucceeds after construction and before the controller calls them.
    explicit Fixture(std::optional<UpdateInfo> answer = offer())
        : controller(
            [this]() -> QCoro::Task<std::optional<UpdateInfo>> {
                // A throwing check is the "check failed" case of
                // startUpGoesOnWhenNothingIsOffered.
                if (checkFails)
                    throw std::runtime_error("store down");
                co_return std::optional<UpdateInfo>(checkAnswer); // a copy: QCoro 0.8 moves from lvalues
            },
            [this](UpdateInfo, UpdateProgress progress) -> QCoro::Task<QString> {
                // Counted so tests can show that no download was started.
                ++downloads;
                // Kept so progressTexts can call the controller's progress callback directly as
                // f.onProgress(received, expected).
                onProgress = std::move(progress);
                // Suspends until Gate::release is emitted, so the dialog stays mid-download while
                // the test checks it.
                co_await nextEmission(&gate, &Gate::release);
                // The failure is raised only after the gate opens, so the dialog first shows the
                // downloading state.
                if (downloadFailure)
                    std::rethrow_exception(downloadFailure);
                co_return QStringLiteral("/tmp/calyra_update1/f.exe");
            },
            [this](const QUrl &url) {
                // Each opened URL is recorded; the return value decides whether opening counts as
                // a success.
                opened << url;
                return openSucceeds;
            })
        , checkAnswer(std::move(answer))
    {
    }

    // Runs the start-up check up to the prompt (or to its end when nothing is offered).
    QCoro::Task<> startUp(QObject *screen = nullptr)
    {
        // qWaitFor stops when the prompt opens or the task ends. The task is returned unawaited,
        // so the test can answer the prompt before awaiting it.
        auto task = controller.runStartupCheck(screen);
        QTest::qWaitFor([&] { return controller.promptOpen() || task.isReady(); });
        return task;
    }

    UpdatePromptController controller;
    std::optional<UpdateInfo> checkAnswer;
    bool checkFails = false;
    std::exception_ptr downloadFailure;
    bool openSucceeds = true;
    Gate gate;
    int downloads = 0;
    UpdateProgress onProgress;
    QList<QUrl> opened;
};

} // namespace

class UpdatePromptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startUpGoesOnWhenNothingIsOffered_data()
    {
        QTest::addColumn<int>("answer");
        // Answer codes: 0 makes the check throw, 1 returns no answer, 2 returns an UpdateInfo with
        // version 1.0.0 and available left unset.
        QTest::newRow("check failed") << 0;
        QTest::newRow("no answer") << 1;
        QTest::newRow("nothing newer") << 2;
    }
    void startUpGoesOnWhenNothingIsOffered()
    {
        QFETCH(int, answer);

        UpdateInfo upToDate;
        upToDate.version = QStringLiteral("1.0.0");
        Fixture f(answer == 2 ? std::optional(upToDate) : std::nullopt);
        f.checkFails = answer == 0;
        QSignalSpy prompts(&f.controller, &UpdatePromptController::promptChanged);
        // No prompt opens in these cases, so awaiting the whole check must finish without a
        // promptChanged signal.
        await(f.controller.runStartupCheck());
        QCOMPARE(prompts.count(), 0);
        QVERIFY(!f.controller.promptOpen());
    }

    void promptTexts_data()
    {
        QTest::addColumn<std::optional<QString>>("version");
        QTest::addColumn<std::optional<QString>>("notes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shownNotes");
        QTest::newRow("version and notes") << std::optional<QString>("2.1.0") << std::optional<QString>("Corrections")
                                           << "Une nouvelle version (2.1.0) est disponible."
                                           << "Corrections";
        // Without a version the text has no parenthesised version, and missing notes show as an
        // empty string.
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>()
                                 << "Une nouvelle version est disponible."
                                 << "";
    }
    void promptTexts()
    {
        QFETCH(std::optional<QString>, version);
        QFETCH(std::optional<QString>, notes);
        QFETCH(QString, text);
        QFETCH(QString, shownNotes);

        Fixture f(offer(version, notes));
        auto startUp = f.startUp();
        QCOMPARE(f.controller.promptText(), text);
        QCOMPARE(f.controller.releaseNotes(), shownNotes);
        // Closing the prompt lets the start-up task finish; without it, the await below would keep
        // waiting.
        f.controller.later();
        await(std::move(startUp));
    }

    void laterLetsStartUpGoOnWithoutDownloading()
    {
        Fixture f;
        auto startUp = f.startUp();
        QVERIFY(f.controller.promptOpen());
        // Start-up stays suspended as long as the prompt is open.
        QVERIFY(!startUp.isReady());
        f.controller.later();
        await(std::move(startUp));
        QVERIFY(!f.controller.promptOpen());
        QVERIFY(!f.controller.downloadOpen());
        QCOMPARE(f.downloads, 0);
    }

    // Start-up moves on as soon as the prompt closes; the dialog stays and opens the file later.
    void acceptedUpdateIsDownloadedThenOpened_data()
    {
        QTest::addColumn<bool>("openSucceeds");
        QTest::addColumn<int>("messages");
        QTest::newRow("opened") << true << 0;
        // When the opener returns false, one message is expected. It carries the file path as its
        // first argument and 4000 as its second.
        QTest::newRow("cannot be opened") << false << 1;
    }
    void acceptedUpdateIsDownloadedThenOpened()
    {
        QFETCH(bool, openSucceeds);
        QFETCH(int, messages);

        Fixture f;
        f.openSucceeds = openSucceeds;
        QSignalSpy notes(&f.controller, &UpdatePromptController::messageRequested);
        auto screen = std::make_unique<QObject>();
        auto startUp = f.startUp(screen.get());
        f.controller.accept();
        await(std::move(startUp));
        QVERIFY(f.controller.downloadOpen());
        QCOMPARE(f.downloads, 1);

        // The screen is destroyed after start-up finished; the download must still run to the end
        // and open the file.
        screen.reset(); // start-up has moved on to the home screen
        Q_EMIT f.gate.release();
        // QTRY polls until the dialog closes once the released download completes.
        QTRY_VERIFY(!f.controller.downloadOpen());
        QCOMPARE(f.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/calyra_update1/f.exe"))});
        QCOMPARE(notes.count(), messages);
        if (messages) {
            QCOMPARE(notes.constFirst().at(0).toString(),
                     QStringLiteral("Mise à jour vérifiée (SHA-256 OK). Fichier : /tmp/calyra_update1/f.exe"));
            QCOMPARE(notes.constFirst().at(1).toInt(), 4000);
        }
    }

    void nothingIsDownloadedWhenTheScreenLeftBeforeTheAnswer()
    {
        Fixture f;
        auto screen = std::make_unique<QObject>();
        auto startUp = f.startUp(screen.get());
        // Here the screen is destroyed before the prompt is answered, so even an accepted update
        // starts no download.
        screen.reset();
        f.controller.accept();
        await(std::move(startUp));
        QCOMPARE(f.downloads, 0);
        QVERIFY(!f.controller.downloadOpen());
    }

    void progressTexts_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("indeterminate");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("text");
        // An expected size of 0 counts as unknown: the dialog stays indeterminate with progress 0.
        QTest::newRow("size unknown") << qint64(4096) << qint64(0) << true << 0.0
                                      << "Téléchargement et vérification SHA-256…";
        // 1,048,576 bytes is 1.0 Mo and 5,767,168 is 5.5 × 1,048,576, giving progress 1/5.5 ≈
        // 0.18.
        QTest::newRow("size known") << qint64(1'048'576) << qint64(5'767'168) << false << 1.0 / 5.5
                                    << "Vérification SHA-256 : 1.0 Mo / 5.5 Mo";
        // 104,857 bytes is just under 0.1 × 1,048,576 and is shown as 0.1 Mo; 0 received gives
        // 0.0.
        QTest::newRow("start") << qint64(0) << qint64(104'857) << false << 0.0
                               << "Vérification SHA-256 : 0.0 Mo / 0.1 Mo";
    }
    void progressTexts()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, expected);
        QFETCH(bool, indeterminate);
        QFETCH(double, progress);
        QFETCH(QString, text);

        Fixture f;
        // Opens the dialog directly, skipping the prompt; the task resolves to the downloaded path
        // on success.
        auto dialog = f.controller.showDownloadDialog(offer());
        QCOMPARE(f.controller.downloadTitle(), QStringLiteral("Téléchargement…"));
        QVERIFY(f.controller.indeterminate());
        // Called before the gate opens, so these values are checked mid-download.
        f.onProgress(received, expected);
        QCOMPARE(f.controller.indeterminate(), indeterminate);
        QCOMPARE(f.controller.progress(), progress);
        QCOMPARE(f.controller.downloadText(), text);
        Q_EMIT f.gate.release();
        // value_or turns an empty result into an empty string, which would then fail the
        // comparison.
        QCOMPARE(await(std::move(dialog)).value_or(QString()), QStringLiteral("/tmp/calyra_update1/f.exe"));
    }

    void failureStaysUntilClosed_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("verification") << 0 << "Empreinte SHA-256 absente ou invalide.";
        // Both failure kinds get the same title; the verification message and a plain exception's
        // text are shown as they are.
        QTest::newRow("other failure") << 1 << "No space left on device";
    }
    void failureStaysUntilClosed()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);

        Fixture f;
        f.downloadFailure = kind == 0 ? std::make_exception_ptr(
                                UpdateVerificationException(QStringLiteral("Empreinte SHA-256 absente ou invalide.")))
                                      : std::make_exception_ptr(std::runtime_error("No space left on device"));
        auto dialog = f.controller.showDownloadDialog(offer());
        Q_EMIT f.gate.release();
        QTRY_VERIFY(f.controller.failed());
        QCOMPARE(f.controller.downloadTitle(), QStringLiteral("Vérification échouée"));
        QCOMPARE(f.controller.downloadText(), text);
        QVERIFY(f.controller.downloadOpen());
        // After a failure the dialog task stays pending until the user closes it.
        QVERIFY(!dialog.isReady());

        f.controller.closeDownload();
        // Closing after a failure resolves the dialog with no path, and nothing is opened.
        QVERIFY(!await(std::move(dialog)));
        QVERIFY(!f.controller.downloadOpen());
        QVERIFY(f.opened.isEmpty());
    }

    // With the real download: the size check's words reach the dialog.
    void realDownloadRefusedForItsSize()
    {
        FakeServer server;
        QVERIFY(server.listen());
        // The server sends 999 bytes while info.size below claims 1000.
        server.on("GET", "/f.exe", FakeResponse::text(QByteArray(999, 'x'), 200, "application/octet-stream"));
        UpdateInfo info = offer();
        info.downloadUrl = server.url("/f.exe");
        info.size = 1000;
        // Only a check is given; its answer never matters, because the test calls
        // showDownloadDialog directly.
        UpdatePromptController controller([]() -> QCoro::Task<std::optional<UpdateInfo>> { co_return std::nullopt; });

        auto dialog = controller.showDownloadDialog(info);
        QTRY_VERIFY(controller.failed());
        QCOMPARE(controller.downloadText(), QStringLiteral("Taille du fichier invalide (attendue 1000, reçue 999)."));
        controller.closeDownload();
        QVERIFY(!await(std::move(dialog)));
    }
};

CALYRA_TEST_GUILESS_MAIN(UpdatePromptTest)
#include "tst_update_prompt.moc"
