// Entry point of a test suite: runs the one test class named on the command line.
#include "support/test_registry.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace calyra::test {

namespace {

struct RegisteredTest
{
    TestRunner runner = nullptr;
    const char *sourceFile = nullptr;
};

std::map<std::string, RegisteredTest> &registry()
{
    static std::map<std::string, RegisteredTest> tests;
    return tests;
}

std::string baseName(const char *path)
{
    std::string name(path);
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

bool registerTest(const char *sourceFile, TestRunner runner)
{
    const std::string name = baseName(sourceFile);
    if (!registry().emplace(name, RegisteredTest{runner, sourceFile}).second) {
        std::fprintf(stderr, "two test classes are registered as %s\n", name.c_str());
        std::abort();
    }
    return true;
}

} // namespace calyra::test

int main(int argc, char *argv[])
{
    const auto &tests = calyra::test::registry();
    const auto test = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (test == tests.end()) {
        std::fprintf(stderr, "usage: %s TEST [QTest options]\ntests:\n", argv[0]);
        for (const auto &entry : tests)
            std::fprintf(stderr, "  %s\n", entry.first.c_str());
        return 2;
    }
    // The test sees the command line it had as an executable of its own: its name as the program
    // (its application name, and with it its settings and data paths, follow from that), then its
    // own options.
    std::string program(argv[0]);
    const auto slash = program.find_last_of('/');
    program = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + test->first;
    std::vector<char *> args{program.data()};
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    return test->second.runner(argc - 1, args.data(), test->second.sourceFile);
}
