// A host list owned by a test, fuzz target or benchmark: released with oxutRelRb when the
// owner goes.
#pragma once

#include <memory>

#include "host/result_buffer.h"

struct ListRelease {
    void operator()(ResultBuffer* list) const { oxutRelRb(list); }
};
using OwnedList = std::unique_ptr<ResultBuffer, ListRelease>;
