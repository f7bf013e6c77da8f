#include "db_test_support.h"

#include <cstdio>

Lines describe(const ResultBuffer* list) {
    Lines lines;
    char buffer[128];
    for (const ResultBuffer* n = list; n; n = n->next) {
        std::string line = std::to_string(n->type) + " ";
        switch (OxXd::valueTypeOf(n->type)) {
        case OxXd::ValueType::kText: line += n->value.text ? n->value.text : "<null>"; break;
        case OxXd::ValueType::kPoint:
            // 17 significant digits tell any two different doubles apart, and -0.0 shows as "-0".
            // Three such numbers and two commas fit well within 128 characters.
            std::snprintf(buffer, sizeof buffer, "%.17g,%.17g,%.17g", n->value.point[0],
                          n->value.point[1], n->value.point[2]);
            line += buffer;
            break;
        case OxXd::ValueType::kReal:
            std::snprintf(buffer, sizeof buffer, "%.17g", n->value.real);
            line += buffer;
            break;
        case OxXd::ValueType::kInt16: line += std::to_string(n->value.int16); break;
        case OxXd::ValueType::kInt32: line += std::to_string(n->value.int32); break;
        case OxXd::ValueType::kNone: line += "?"; break;
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<const ResultBuffer*> nodesOf(const ResultBuffer* list) {
    std::vector<const ResultBuffer*> nodes;
    for (; list; list = list->next) nodes.push_back(list);
    return nodes;
}

OxDbObjectId DatabaseTest::add(OxDbObject* object) {
    OxDbObjectId id;
    // EXPECT, because gtest's ASSERT macros return without a value and so compile only in void
    // functions.
    EXPECT_EQ(db.addObject(object, id), Orma::eOk);
    return id;
}

void DatabaseTest::registerApplication(const char* name) {
    OxDbRegAppTableRecord* record = nullptr;
    ASSERT_EQ(OxDbSymbolUtilities::servicesPtr106()->makeApplicationRecord(record, name, &db), Orma::eOk);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->close(), Orma::eOk);
}

OxDbObject* DatabaseTest::open(OxDbObjectId id, OxDb::OpenMode mode) {
    OxDbObject* object = nullptr;
    EXPECT_EQ(oxdbOpenOxDbObject(object, id, mode), Orma::eOk);
    return object;
}
