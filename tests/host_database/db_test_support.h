// Helpers of the host database tests: lists as readable lines, and a fixture with
// a database and its registered applications.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/database.h"
#include "testing/owned_list.h"

using Lines = std::vector<std::string>;
/// One line per node: its code and its value ("1000 text", "1040 1.5", "1010 1,2,3", "1070 7";
/// a null text shows as "1000 <null>"). Reals are written exactly, so equal lines mean equal
/// values.
Lines describe(const ResultBuffer* list);
/// The nodes of a list, in order.
std::vector<const ResultBuffer*> nodesOf(const ResultBuffer* list);

class DatabaseTest : public ::testing::Test {
protected:
    /// Adds `object` to the database; its id.
    OxDbObjectId add(OxDbObject* object);
    /// Makes the database know application `name` and closes its record again.
    void registerApplication(const char* name);
    /// Opens `id` in `mode`, expecting success.
    OxDbObject* open(OxDbObjectId id, OxDb::OpenMode mode);

    OxDbDatabase db;
};
