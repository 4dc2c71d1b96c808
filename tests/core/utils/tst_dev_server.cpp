#include "calyra/build_config.h"
#include "core/utils/dev_server.h"

#include <QTest>

using namespace calyra;

class DevServerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recognisesDevelopmentHosts_data()
    {
        // Taken from the build config, so these rows follow whichever dev host the build defines.
        const QString devHost = QString::fromUtf8(build::devServerHost);
        QTest::addColumn<QString>("serverUrl");
        QTest::addColumn<bool>("expected");
        QTest::newRow("localhost, spaces, no scheme") << "  localhost:8080  " << true;
        QTest::newRow("http loopback, port, trailing slash") << "http://127.0.0.1:8000/" << true;
        QTest::newRow("dev host") << "https://" + devHost << true;
        QTest::newRow("dev host in upper case") << "https://" + devHost.toUpper() << true;
        QTest::newRow("dev host without scheme") << devHost << true;
        QTest::newRow("localhost in upper case") << "HTTP://LOCALHOST" << true;
        QTest::newRow("host only begins with localhost") << "https://localhost.example.org" << false;
        QTest::newRow("subdomain of dev host") << "https://a." + devHost << false;
        QTest::newRow("other host") << "https://music.example.org" << false;
        // Only the IPv4 loopback address counts; [::1] is rejected.
        QTest::newRow("IPv6 loopback") << "http://[::1]:8000" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("only spaces") << "   " << false;
        QTest::newRow("unparseable") << "https://exa mple:port" << false;
        QTest::newRow("no host") << "file:///tmp/x" << false;
    }

    void recognisesDevelopmentHosts()
    {
        QFETCH(QString, serverUrl);
        QFETCH(bool, expected);
        QCOMPARE(isDevServer(serverUrl), expected);
    }
};

CALYRA_TEST_GUILESS_MAIN(DevServerTest)
#include "tst_dev_server.moc"
