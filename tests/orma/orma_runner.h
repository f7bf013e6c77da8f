// Running the orma program built beside the test, in a scratch folder of its own, on copies of
// the fixture files.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <memory>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/files.h"

class OrmaCliTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Runs orma with `arguments`; line ends of both streams are normalised to "\n".
    ChildResult orma(const std::vector<std::string>& arguments, const ChildOptions& options = ChildOptions()) const;
    /// Runs the test build of orma with `arguments`, its saves stopped where `stop` says
    /// (save_stops.cpp); as orma().
    ChildResult ormaStoppingSaves(const std::string& stop, const std::vector<std::string>& arguments) const;
    /// Runs orma with `arguments`; both streams as orma wrote them.
    ChildResult ormaAsWritten(const std::vector<std::string>& arguments) const;
    /// Starts orma with `arguments` and returns while it runs; wait() gives what orma() gives.
    std::unique_ptr<RunningChild> startOrma(const std::vector<std::string>& arguments,
                                            const ChildOptions& options = ChildOptions()) const;
    /// Line ends of both streams of `run` normalised to "\n".
    static ChildResult normalised(ChildResult run);
    /// A copy of the fixture `name` in the scratch folder; its path.
    std::string copyFixture(const std::string& name) const;
    /// A new file `name` in the scratch folder holding `bytes`; its path.
    std::string writeScratch(const std::string& name, const std::string& bytes) const;

    static std::string fixturePath(const std::string& name);
    /// The orma program built beside the test.
    static std::string ormaProgram();
    /// The test build of orma beside it, orma_save_stops.
    static std::string ormaSaveStopsProgram();
    /// Standard output as exactly one JSON document (a failure, and null, when it is not).
    static nlohmann::json document(const ChildResult& run);

    std::string mScratch;
};

/// A hyperlink's texts and level as `list --json` shows them.
nlohmann::json link(const std::string& name, const std::string& description, const std::string& subLocation,
                    int level, const std::string& display);
/// `hyperlink` with where it lives, as `list --json` shows it: the object `handle` of class
/// `objectClass` holds it at `index`, the read reached it from `readFrom`; `blockName` for a
/// block definition (null otherwise).
nlohmann::json where(nlohmann::json hyperlink, const std::string& handle, const std::string& readFrom, int index,
                     const std::string& objectClass, const nlohmann::json& blockName = nullptr);
