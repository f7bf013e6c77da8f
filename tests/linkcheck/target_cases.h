// The names the link check classifies and checks without the network, and what it must answer
// for each: one table that the native and the Windows builds both run, through the library
// (target_check_test.cpp) and through orma check (tests/orma). Where Windows answers otherwise
// on purpose (its drive and network paths are files there), the row says so in `onWindows`.
//
// Placeholders in the texts, filled in by fill():
//   {base}      the folder relative paths are found from, as this platform writes it
//   {/}         this platform's separator of folders in a path it shows
//   {base-url}  the file: URL of {base} ("file:///tmp/x", "file:///Z:/tmp/x")
//   {drive}     {base} as a Windows drive path ("Z:\tmp\x", under wine and elsewhere alike)
// The folder holds "a b.pdf", "é.pdf" and "sub/x.pdf" (makeTargetFolder()).
#pragma once

#include <string>
#include <vector>

#include "linkcheck/target_check.h"

struct TargetAnswer {
    TargetVerdict verdict = TargetVerdict::kOk;
    std::string problem;
    std::string note;
    std::string href;  // "=" for the name itself
};

struct TargetCase {
    const char* name;
    std::string target;
    TargetKind kind;
    TargetAnswer answer;
    std::string address;  // for a url that is not broken
    bool differsOnWindows = false;
    TargetAnswer onWindows;
};

const std::vector<TargetCase>& targetCases();

/// What this platform must answer for `c`.
const TargetAnswer& expectedAnswer(const TargetCase& c);

/// The placeholders of `text` filled in for the folder `base` (as this platform writes it).
std::string fill(std::string text, const std::string& base);

/// Makes the files the cases name in `base`.
void makeTargetFolder(const std::string& base);
