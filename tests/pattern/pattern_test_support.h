// What the pattern library's suites share: matches written as text ("0-10 0-1 - 9-10": the
// whole match, then each group, "-" for a group that took no part), and a sink that keeps
// every match findAll gives.
#pragma once

#include <string>
#include <vector>

#include "pattern/pattern.h"

namespace pattern_test {

inline std::string spansText(const std::vector<pattern::Span>& groups) {
    std::string text;
    for (const pattern::Span& span : groups) {
        if (!text.empty()) text += ' ';
        text += span.matched() ? std::to_string(span.begin) + "-" + std::to_string(span.end) : "-";
    }
    return text;
}

class KeepAll final : public pattern::MatchSink {
public:
    explicit KeepAll(std::size_t groups) : mGroups(groups) {}
    bool onMatch(const pattern::Span* groups) override {
        matches.emplace_back(groups, groups + mGroups + 1);
        return true;
    }
    std::vector<std::vector<pattern::Span>> matches;

private:
    std::size_t mGroups;
};

}  // namespace pattern_test
