// Names the case or step that the failures inside a scope belong to, as SCOPED_TRACE does, for
// tests that run in loops or over tables.
//
// Unlike SCOPED_TRACE it touches no per-thread state of GoogleTest while nothing fails. On
// Windows the first use of that state starts a watcher thread, and wine 8 sometimes kills the
// whole process with SIGSEGV at exit while such a thread is still starting up: a test that passed
// then reads as crashed. Use on the test's own thread, one object per scope.
#pragma once

#include <string>
#include <utility>

#include <gtest/gtest.h>

class FailureContext {
public:
    explicit FailureContext(std::string where) : where_(std::move(where)), before_(failedParts()) {}
    FailureContext(const FailureContext&) = delete;
    FailureContext& operator=(const FailureContext&) = delete;

    /// Adds one more failure that names the context when anything failed in the scope.
    ~FailureContext() {
        if (failedParts() > before_) ADD_FAILURE() << "the failures above came from: " << where_;
    }

private:
    static int failedParts() {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (test == nullptr) return 0;
        const ::testing::TestResult* result = test->result();
        int failed = 0;
        for (int i = 0; i < result->total_part_count(); ++i) {
            if (result->GetTestPartResult(i).failed()) ++failed;
        }
        return failed;
    }

    std::string where_;
    int before_;
};
