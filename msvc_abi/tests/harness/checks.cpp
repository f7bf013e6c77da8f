/*
 * Counts and prints the results of checks and turns them into a process exit code. runSuites hands
 * one Checks object to the suites in turn, so the totals run on across them while the suite and
 * case names change. Each check adds to mChecks itself and calls report only on failure, which
 * adds to mFailures and prints the line.
 */
#include "checks.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "host/status.h"

void Checks::startCase(const char* name) {
    mCase = name;
    mContext = nullptr;
    ++mCases;
}

// Counts as a check of its own, so a caller that follows a failed expect with this adds a second
// failure.
void Checks::fail(const char* what, const char* got, const char* due) {
    ++mChecks;
    report(what, got, due);
}

void Checks::report(const char* what, const char* got, const char* due) {
    ++mFailures;
    std::printf("FAILED %s/%s", mSuite, mCase);
    if (mContext != nullptr) std::printf(" (%s)", mContext);
    std::printf(": %s", what);
    if (got != nullptr) std::printf(": %s", got);
    if (due != nullptr) std::printf(", expected %s", due);
    std::printf("\n");
}

bool Checks::expect(bool condition, const char* what) {
    ++mChecks;
    if (!condition) report(what, nullptr, nullptr);
    return condition;
}

bool Checks::expectEqual(std::int64_t got, std::int64_t due, const char* what) {
    ++mChecks;
    if (got == due) return true;
    // The longest value, -9223372036854775808, takes 20 characters and a terminator, so 32 bytes
    // hold it.
    char gotText[32];
    char dueText[32];
    std::snprintf(gotText, sizeof gotText, "%" PRId64, got);
    std::snprintf(dueText, sizeof dueText, "%" PRId64, due);
    report(what, gotText, dueText);
    return false;
}

bool Checks::expectText(const char* got, const char* due, const char* what) {
    ++mChecks;
    // Null matches nothing here, not even another null.
    if (got != nullptr && due != nullptr && std::strcmp(got, due) == 0) return true;
    // Only the printed copies are cut, to 511 characters with their quotes; the comparison used
    // the full texts.
    char gotText[512];
    char dueText[512];
    std::snprintf(gotText, sizeof gotText, "\"%s\"", got != nullptr ? got : "(null)");
    std::snprintf(dueText, sizeof dueText, "\"%s\"", due != nullptr ? due : "(null)");
    report(what, gotText, dueText);
    return false;
}

bool Checks::expectStatus(std::int32_t got, std::int32_t due, const char* what) {
    ++mChecks;
    if (got == due) return true;
    report(what, Orma::statusName(static_cast<Orma::ErrorStatus>(got)),
           Orma::statusName(static_cast<Orma::ErrorStatus>(due)));
    return false;
}

int runSuites(int argc, char** argv, const Suite* suites, std::size_t count) {
    const char* only = argc > 1 ? argv[1] : nullptr;
    Checks checks;
    bool ran = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (only != nullptr && std::strcmp(only, suites[i].name) != 0) continue;
        checks.mSuite = suites[i].name;
        checks.mCase = "";
        suites[i].run(checks);
        ran = true;
    }
    if (!ran) {
        std::printf("no suite named %s\n", only != nullptr ? only : "(none)");
        return 101;
    }
    std::printf("%d cases, %d checks, %d failed\n", checks.cases(), checks.checks(), checks.failures());
    // Capped so that 101 failures cannot pass for the unknown suite's code: 250 failures give 100.
    return checks.failures() > 100 ? 100 : checks.failures();
}
