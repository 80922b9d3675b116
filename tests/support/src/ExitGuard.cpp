// A test program must not end with success while a test is still running.
// Code under test that calls exit(0) (a start-up giving up because a plug-in
// is missing from the build, say) would otherwise end the program with
// status 0 before the test reports, and the test would count as passed.
// Death tests are left alone: their child is either a fork of the program
// (another process id) or a run started for the death test alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/types.h>
#include <unistd.h>

namespace {

pid_t gTestRunningIn = 0;
const char* gTestName = "";

void FailAnExitDuringATest() {
    if (gTestRunningIn == 0 || gTestRunningIn != ::getpid()) return;
    std::fprintf(stderr, "\nThe program ended while the test %s was running.\n", gTestName);
    std::fflush(stderr);
    std::_Exit(1);
}

class ExitGuard : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        if (!GTEST_FLAG_GET(internal_run_death_test).empty()) return;
        gTestName = test.name();
        gTestRunningIn = ::getpid();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { gTestRunningIn = 0; }
};

const bool gInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ExitGuard);
    std::atexit(FailAnExitDuringATest);
    return true;
}();

}  // namespace
