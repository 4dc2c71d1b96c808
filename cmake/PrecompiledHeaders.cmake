# Precompiled headers: the Qt, QCoro, simdjson and standard headers most of our sources include.
# They make up most of each file's compile time; parsed once per target instead of once per file.
set(CALYRA_PCH_CORE
    <algorithm> <chrono> <functional> <memory> <optional> <stdexcept> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDebug> <QHash> <QJsonArray> <QJsonDocument>
    <QJsonObject> <QJsonValue> <QList> <QLoggingCategory> <QMap> <QObject> <QPointer> <QSet>
    <QString> <QStringList> <QTimer> <QUrl> <QVariant>
    <QHostAddress> <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest>
    <qcoro/qcorotask.h> <qcoro/qcorosignal.h>
    <simdjson.h>)
set(CALYRA_PCH_QML <QtQml/qqmlregistration.h> <QQmlEngine> <QGuiApplication> <QColor>)
set(CALYRA_PCH_TESTS <QSignalSpy> <QTemporaryDir>)

