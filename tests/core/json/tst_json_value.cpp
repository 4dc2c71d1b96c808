/*
 * Tests JsonValue's forEachMember, which calls back once per member of an object with its key and
 * value, and checks that a member value stays readable after the value it came from is gone.
 */
#include "core/json/json_value.h"

#include <QTest>

using namespace calyra;

class TestJsonValue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void membersAreVisitedInDocumentOrder()
    {
        const auto visit = [] {
            QStringList seen;
            const JsonValue object = JsonValue::parse(R"({"b":1,"a":"x","c":{"d":[1,2]},"e":null})");
            object.forEachMember([&](std::string_view key, const JsonValue &value) {
                seen << QString::fromUtf8(key.data(), qsizetype(key.size())) + QLatin1Char('=')
                        + QString::fromUtf8(value.toJson());
            });
            return seen;
        };
        // Keys come in the order written, b before a, not sorted, and each value prints as compact
        // JSON.
        QCOMPARE(visit(), (QStringList{"b=1", "a=\"x\"", "c={\"d\":[1,2]}", "e=null"}));
    }

    void membersOfNonObjectsAreNone_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("string") << QByteArray("\"s\"");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("missing member") << QByteArray("{\"a\":1}");
    }
    void membersOfNonObjectsAreNone()
    {
        QFETCH(QByteArray, json);
        JsonValue value = JsonValue::parse(json);
        // This row reads a missing key; operator[] gives a value whose visit makes no calls.
        if (QByteArray(QTest::currentDataTag()) == "missing member")
            value = value["zzz"];
        int calls = 0;
        value.forEachMember([&](std::string_view, const JsonValue &) { ++calls; });
        QCOMPARE(calls, 0);
    }

    void memberValuesOutliveTheirParent()
    {
        JsonValue kept;
        {
            const JsonValue root = JsonValue::parse(R"({"status":{"applications":[{"appId":"CC1AD845"}]}})");
            // The only member is status, so kept ends up holding it.
            root.forEachMember([&](std::string_view, const JsonValue &value) { kept = value; });
        }
        // root is out of scope here, yet kept is still read correctly.
        QCOMPARE(kept["applications"].size(), 1);
        QCOMPARE(kept["applications"].elements().begin().operator*()["appId"].toString(), QStringLiteral("CC1AD845"));
    }
};

CALYRA_TEST_GUILESS_MAIN(TestJsonValue)
#include "tst_json_value.moc"
