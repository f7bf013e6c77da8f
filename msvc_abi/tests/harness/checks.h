// The check harness of this build's test programs, which have no test framework: named suites
// of named cases, checks that print what they found and what was due together with the case's
// name, and the number of failed checks as the program's exit status.
//
//   const Suite kSuites[] = {{"estimate", runEstimateCases}, ...};
//   int main(int argc, char** argv) { return runSuites(argc, argv, kSuites); }
//
// `program SUITE` runs that suite alone, so that CTest can run each as a test of its own.
// Threads: one.
#pragma once

#include <cstddef>
#include <cstdint>

class Checks {
public:
    /// Later failures name `name`, a case of the current suite.
    void startCase(const char* name);
    /// Later failures of this case also name `context` (null for none), which must outlive its
    /// use: a step of the case, such as the allocation a sweep fails.
    void setContext(const char* context) { mContext = context; }
    /// Each check returns whether it held; one that failed prints a line.
    bool expect(bool condition, const char* what);
    bool expectEqual(std::int64_t got, std::int64_t due, const char* what);
    bool expectText(const char* got, const char* due, const char* what);
    /// Statuses print with their host names.
    bool expectStatus(std::int32_t got, std::int32_t due, const char* what);
    /// A check that failed, with what was found and what was due in text the caller made
    /// (either may be null).
    void fail(const char* what, const char* got, const char* due);

    int failures() const { return mFailures; }
    int checks() const { return mChecks; }
    int cases() const { return mCases; }

private:
    void report(const char* what, const char* got, const char* due);
    friend int runSuites(int argc, char** argv, const struct Suite* suites, std::size_t count);
    const char* mSuite = "";
    const char* mCase = "";
    const char* mContext = nullptr;
    int mFailures = 0;
    int mChecks = 0;
    int mCases = 0;
};

struct Suite {
    const char* name;
    void (*run)(Checks& checks);
};

/// Runs the suite named by argv[1], or every suite without one; 0 when every check held, else
/// the number that failed (at most 100), and 101 for a suite name that is not known.
int runSuites(int argc, char** argv, const Suite* suites, std::size_t count);
template <std::size_t N>
int runSuites(int argc, char** argv, const Suite (&suites)[N]) {
    return runSuites(argc, argv, suites, N);
}
