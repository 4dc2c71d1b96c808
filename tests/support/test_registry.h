#pragma once

// Test classes share one executable per folder under tests/; each registers itself here under its
// file's name and runs alone, as `<suite> tst_<name> [QTest options]`, with the application object
// its main macro names. The suites' build includes this header in every test file.

#include <QtTest/qtest.h>

#include <QCoreApplication>
#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#endif

#include <type_traits>

namespace calyra::test {

using TestRunner = int (*)(int argc, char **argv, const char *sourceFile);

// Records the test class of `sourceFile` (named after its base name); returns true so that it can
// initialise a static.
bool registerTest(const char *sourceFile, TestRunner runner);

// What Qt's own main macros do, in their order.
template<typename Test, typename Application>
int runTest(int argc, char **argv, const char *sourceFile)
{
    QTest::Internal::callInitMain<Test>();
    if constexpr (std::is_void_v<Application>) {
        Test test;
        QTest::setMainSourcePath(sourceFile);
        return QTest::qExec(&test, argc, argv);
    } else {
        Application app(argc, argv);
        app.setAttribute(Qt::AA_Use96Dpi, true);
        Test test;
        QTest::setMainSourcePath(sourceFile);
        return QTest::qExec(&test, argc, argv);
    }
}

#if defined(QT_WIDGETS_LIB)
using GuiTestApplication = QApplication;
#elif defined(QT_GUI_LIB)
using GuiTestApplication = QGuiApplication;
#else
using GuiTestApplication = QCoreApplication;
#endif

} // namespace calyra::test

#define CALYRA_TEST_REGISTER(TestObject, Application)                                                                  \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool calyraTestRegistered =                                                                 \
        ::calyra::test::registerTest(__FILE__, &::calyra::test::runTest<TestObject, Application>);                     \
    }

// The three forms of Qt's QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN.
#define CALYRA_TEST_MAIN(TestObject) CALYRA_TEST_REGISTER(TestObject, ::calyra::test::GuiTestApplication)
#define CALYRA_TEST_GUILESS_MAIN(TestObject) CALYRA_TEST_REGISTER(TestObject, QCoreApplication)
#define CALYRA_TEST_APPLESS_MAIN(TestObject) CALYRA_TEST_REGISTER(TestObject, void)

// Qt's macros would define a second main() in the suite: say what to write instead.
#undef QTEST_MAIN
#undef QTEST_GUILESS_MAIN
#undef QTEST_APPLESS_MAIN
#define QTEST_MAIN(TestObject)                                                                                         \
    static_assert(false, "test files share a suite executable: write CALYRA_TEST_MAIN(" #TestObject ")");
#define QTEST_GUILESS_MAIN(TestObject)                                                                                 \
    static_assert(false, "test files share a suite executable: write CALYRA_TEST_GUILESS_MAIN(" #TestObject ")");
#define QTEST_APPLESS_MAIN(TestObject)                                                                                 \
    static_assert(false, "test files share a suite executable: write CALYRA_TEST_APPLESS_MAIN(" #TestObject ")");
