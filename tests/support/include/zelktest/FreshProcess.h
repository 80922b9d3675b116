// A case about what a process does the first time: run in a copy of the
// test program started afresh for it, so that whatever the cases before it
// set up once per process (a library that reads its environment at its
// first call, a message given only once) is not there yet.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zelktest {

// In the new process: ends it with the case's result, the failures' messages
// on its error output, which the case shows when it fails.
[[noreturn]] inline void EndWithTheCaseResult() {
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i) {
        const ::testing::TestPartResult& part = result->GetTestPartResult(i);
        if (part.failed())
            std::fprintf(stderr, "%s:%d: Failure\n%s\n", part.file_name() ? part.file_name() : "", part.line_number(),
                         part.message());
    }
    std::fflush(nullptr);
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

// Runs body in the new process; its failures are the case's failures.
template <class Body>
void InFreshProcess(Body body) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // A fork would copy this process's state: the "threadsafe" style starts
    // the program again and runs just this case up to here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            EndWithTheCaseResult();
        },
        ::testing::ExitedWithCode(0), "")
        << "the case failed in its own process";
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace zelktest
