// Linked into test programs that contain the module's code directly: sets the module state up
// before the first test and tears it down after the last, as the library entry does.
#include <gtest/gtest.h>

#include "shell/module_state.h"

namespace {

class ModuleStateEnvironment : public ::testing::Environment {
public:
    void SetUp() override { moduleStateAttach(); }
    void TearDown() override { moduleStateDetach(); }
};

const ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new ModuleStateEnvironment);

}  // namespace
