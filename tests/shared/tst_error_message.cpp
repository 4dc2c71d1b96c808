/*
 * Checks, row by row, the text and kind name that errorMessage() and errorKindName() give for a
 * failure. The rows cover failures thrown on their own, failures carried as the inner cause of an
 * HttpFailure, a transport failure with no inner cause, a JSON type error and an empty pointer.
 * transport() builds the wrapped form, and one test method fetches and compares both values for
 * each row.
 */
#include "core/api/http_failure.h"
#include "core/models/json_type_error.h"
#include "features/catalog/error_message.h"

#include <QTest>

#include <memory>

using namespace calyra;

namespace {

// Wraps `inner` as the cause of a BadResponse HttpFailure with an empty request and no status.
// Rows use it to show that the carried kind decides the result; a null `inner` gives a transport
// failure that carries no kind.
std::exception_ptr transport(ApiExceptionPtr inner, const QString &message = QStringLiteral("HTTP 500"))
{
    return std::make_exception_ptr(
        HttpFailure(HttpRequest{}, HttpFailure::Kind::BadResponse, message, std::nullopt, std::move(inner)));
}

} // namespace

// QTest can only store exception_ptr values in a data column once the type is declared here.
Q_DECLARE_METATYPE(std::exception_ptr)

class ErrorMessageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messageByKind_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kind");

        // The not_ready text for a feature comes out the same whether the ServerException is
        // wrapped, as here, or thrown directly, as in the next row.
        QTest::newRow("feature, carried")
            << transport(std::make_shared<ServerException>("not_ready", QStringLiteral("lyrics")))
            << "Fonctionnalité \"lyrics\" à venir."
            << "server";
        QTest::newRow("feature, bare") << std::make_exception_ptr(ServerException("x", QStringLiteral("tessel")))
                                       << "Fonctionnalité \"tessel\" à venir."
                                       << "server";
        QTest::newRow("server error") << transport(std::make_shared<ServerException>("unknown_error"))
                                      << "Erreur serveur : unknown_error"
                                      << "server";
        QTest::newRow("unauthorized") << transport(std::make_shared<UnauthorizedException>())
                                      << "Authentification requise."
                                      << "unauthorized";
        QTest::newRow("not found") << std::make_exception_ptr(NotFoundException()) << "Ressource introuvable."
                                   << "notFound";
        QTest::newRow("network") << transport(std::make_shared<NetworkException>("connection error"))
                                 << "Connexion impossible : connection error"
                                 << "network";
        QTest::newRow("timeout") << transport(std::make_shared<NetworkTimeoutException>())
                                 << "Délai dépassé. Vérifiez votre connexion."
                                 << "networkTimeout";
        // The last resort is the failure as passed, not the kind it carries.
        QTest::newRow("unknown, bare") << std::make_exception_ptr(UnknownException("boom")) << "Unknown error: boom"
                                       << "unknown";
        // The expected text is the outer failure's message and not the inner UnknownException's,
        // while the kind is still read from the inner failure.
        QTest::newRow("unknown, carried")
            << transport(std::make_shared<UnknownException>("HTTP 418"), "HTTP 418 from server")
            << "HTTP 418 from server"
            << "unknown";
        // With no inner cause the message is the transport text and the kind name is empty.
        QTest::newRow("transport without kind") << transport(nullptr, "connection refused") << "connection refused"
                                                << "";
        // The expected text comes from a second JsonTypeError built with the same arguments, so
        // the row follows whatever what() formats.
        QTest::newRow("type error")
            << std::make_exception_ptr(JsonTypeError("Album.title", "a string", JsonValue::Type::Int))
            << QString::fromUtf8(JsonTypeError("Album.title", "a string", JsonValue::Type::Int).what()) << "";
        // An empty exception_ptr yields an empty message and an empty kind.
        QTest::newRow("none") << std::exception_ptr() << ""
                              << "";
    }
    void messageByKind()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, message);
        QFETCH(QString, kind);
        QCOMPARE(errorMessage(error), message);
        QCOMPARE(errorKindName(error), kind);
    }
};

CALYRA_TEST_GUILESS_MAIN(ErrorMessageTest)
#include "tst_error_message.moc"
