/*
 * Turns a stored failure into a French message and a kind name in one pass. The failure is
 * rethrown and caught by type. An ApiException, or the one an HttpFailure carries, picks a
 * translated text. Anything else keeps its own text with an empty kind.
 */
#include "features/catalog/error_message.h"

#include "core/api/api_exception.h"
#include "core/api/http_failure.h"

#include <QCoreApplication>

namespace calyra {

namespace {

struct Presented
{
    QString message;
    QString kind;
};

struct Text
{
    // Gives tr() the ErrorMessage translation context, so these strings are looked up under that
    // name.
    Q_DECLARE_TR_FUNCTIONS(ErrorMessage)
};

// `asPassed` is the failure's own text form, shown when no kind has words of its own.
Presented present(const ApiException *kind, const QString &asPassed)
{
    if (!kind)
        return {asPassed, {}};
    switch (kind->kind()) {
    case ApiException::Kind::Server: {
        // The static casts rely on kind() matching the concrete exception type.
        const auto &server = static_cast<const ServerException &>(*kind);
        if (server.feature())
            return {Text::tr("Fonctionnalité \"%1\" à venir.").arg(*server.feature()), QStringLiteral("server")};
        return {Text::tr("Erreur serveur : %1").arg(server.message()), QStringLiteral("server")};
    }
    case ApiException::Kind::Unauthorized:
        return {Text::tr("Authentification requise."), QStringLiteral("unauthorized")};
    case ApiException::Kind::NotFound:
        return {Text::tr("Ressource introuvable."), QStringLiteral("notFound")};
    case ApiException::Kind::Network:
        return {Text::tr("Connexion impossible : %1").arg(static_cast<const NetworkException &>(*kind).message()),
                QStringLiteral("network")};
    case ApiException::Kind::NetworkTimeout:
        return {Text::tr("Délai dépassé. Vérifiez votre connexion."), QStringLiteral("networkTimeout")};
    case ApiException::Kind::Unknown:
        break;
    }
    // Unknown kinds reach this line and show the failure's own text, yet still report the kind
    // "unknown".
    return {asPassed, QStringLiteral("unknown")};
}

Presented present(const std::exception_ptr &error)
{
    // A null pointer gives both an empty message and an empty kind.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &kind) {
        return present(&kind, kind.toString());
    } catch (const HttpFailure &failure) {
        return present(failure.apiError().get(), failure.message());
    } catch (const std::exception &other) {
        return present(nullptr, QString::fromUtf8(other.what()));
    } catch (...) {
        return present(nullptr, QStringLiteral("Unknown failure"));
    }
}

} // namespace

QString errorMessage(const std::exception_ptr &error)
{
    return present(error).message;
}

QString errorKindName(const std::exception_ptr &error)
{
    return present(error).kind;
}

} // namespace calyra
