// The module in this ABI, loaded by the host and called through its C++ declarations as a host
// built with Microsoft's compiler calls it: the record's, the single-object and the object-set
// cases of testing/cases, the rows the GoogleTest suites run in the other builds; and the host's
// fatal stop when a close the extension cannot report fails, seen from a child process.
//   msvc_extension_cases [record|objects|stores|sets|fatal]
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "checks.h"
#include "child_process.h"
#include "extension_fixture.h"
#include "host_controls/controls.h"
#include "testing/cases/object_cases.h"
#include "testing/cases/record_cases.h"
#include "testing/cases/set_cases.h"

namespace {

OxDbEntityHyperlinkPE* gExtension = nullptr;

constexpr std::size_t kMostLinks = 16;

// A record's rows after its application item; false when the record does not start with the
// "PE_URL" item, and so cannot be stored as the object's "PE_URL" data.
bool entriesOf(const cases::RecordCase& c, const cases::ItemRow** entries, std::size_t* count) {
    const cases::ItemRow& head = *c.record.begin();
    if (head.code != OxXd::kApplicationName || std::strcmp(head.text, "PE_URL") != 0) return false;
    *entries = c.record.begin() + 1;
    *count = c.record.size() - 1;
    return true;
}

// --- The record, end to end --------------------------------------------------------------------

// What the writer makes is what a store writes, and a read gives back what a stored record
// holds: on an entity at level 0, and in a block definition behind a reference at level 1. A
// malformed record is never reported; its hyperlinks up to the fault are the answer.
void runRecordCases(Checks& checks) {
    for (const cases::RecordCase& c : cases::kRecordCases) {
        checks.startCase(c.name);
        const cases::ItemRow* entries = nullptr;
        std::size_t count = 0;
        if (!entriesOf(c, &entries, &count)) continue;  // a head the host files under another name

        if (c.ways != cases::RecordWays::kDecodeOnly) {
            ExtensionFixture fixture(gExtension, checks);
            OxDbHyperlinkCollection* collection = fixture.collectionOf(c.hyperlinks);
            const OxDbObjectId id = fixture.addEntity({});
            checks.expectStatus(fixture.store(id, collection), Orma::eOk, "store");
            delete collection;
            // A record of the application item alone is no data at all.
            fixture.expectRecord(id, entries, count, count > 0, "the store writes the record");
        }
        if (c.ways == cases::RecordWays::kEncodeOnly) continue;
        for (std::int32_t level = 0; level <= 1; ++level) {
            ExtensionFixture fixture(gExtension, checks);
            OxDbObjectId readFrom;
            if (level == 0) {
                readFrom = fixture.add(OxDbLine::desc());
                fixture.writeRecord(readFrom, entries, count);
            } else {
                OxDbObjectId definition;
                readFrom = fixture.addReference({}, {}, &definition);
                fixture.writeRecord(definition, entries, count);
            }
            const Read read = fixture.read(readFrom, c.oneOnly, false);
            checks.expectStatus(read.status, Orma::eOk, level == 0 ? "read on an entity" : "read through a reference");
            cases::LinkRow due[kMostLinks];
            const std::size_t dueCount = joinedAtLevel({}, c.hyperlinks, level, due, kMostLinks);
            expectLinks(checks, read.collection, due, dueCount,
                        level == 0 ? "hyperlinks on an entity" : "hyperlinks in a block definition");
            delete read.collection;
        }
    }
}

// --- Single objects ------------------------------------------------------------------------------

// A reference's own hyperlinks, then its definition's one level deeper; nothing printed.
void runReferenceCases(Checks& checks) {
    for (const cases::ReferenceCase& c : cases::kReferenceCases) {
        checks.startCase(c.name);
        ExtensionFixture fixture(gExtension, checks);
        OxDbObjectId definition;
        const OxDbObjectId reference = fixture.addReference(c.own, c.definition, &definition);
        const PrintRecorder printed;
        const Read read = fixture.read(reference, c.oneOnly, c.ignoreBlockDef);
        checks.expectStatus(read.status, Orma::eOk, "read");
        expectLinks(checks, read.collection, c.expected, "hyperlinks");
        delete read.collection;
        printed.expectPrinted(checks, {}, "nothing printed");
        const OxDbOpenStats stats = oxdbOpenStats(fixture.objectOf(definition));
        checks.expectEqual(stats.opensForRead, c.definitionOpened ? 1 : 0, "opens of the definition");
        checks.expectEqual(stats.readers, 0, "readers of the definition left");
    }
}

// A definition that cannot be opened: the message once, the open status, the reference's own
// hyperlinks kept, also by the count; the test stops at the first of them.
void runObstacleCases(Checks& checks) {
    using cases::Obstacle;
    for (const cases::ObstacleCase& c : cases::kObstacleCases) {
        checks.startCase(c.name);
        ExtensionFixture fixture(gExtension, checks);
        OxDbObjectId shown;
        if (c.obstacle == Obstacle::kWrongClass) {
            shown = fixture.addEntity({cases::text("not a definition's")});
        } else if (c.obstacle != Obstacle::kNullId) {
            shown = fixture.add(OxDbBlockTableRecord::desc());
            fixture.writeRecord(shown, {cases::text("hidden")});
        }
        const OxDbObjectId reference = fixture.addReferenceTo(shown, {cases::text("own1"), cases::text("own2")});

        OxDbObject* writer = nullptr;
        if (c.obstacle == Obstacle::kHeldOpenForWrite) {
            checks.expectStatus(oxdbOpenOxDbObject(writer, shown, OxDb::kForWrite), Orma::eOk, "hold for write");
        } else if (c.obstacle == Obstacle::kErased) {
            OxDbObject* object = nullptr;
            checks.expectStatus(oxdbOpenOxDbObject(object, shown, OxDb::kForWrite), Orma::eOk, "open to erase");
            if (object != nullptr) {
                checks.expectStatus(object->erase(), Orma::eOk, "erase");
                object->close();
            }
        } else if (c.obstacle == Obstacle::kInjectedOpenFailure) {
            oxdbSetOpenFailure(fixture.objectOf(shown), Orma::eNotApplicable);
        }
        {
            const PrintRecorder printed;
            const Read read = fixture.read(reference, false, false);
            checks.expectStatus(read.status, c.status, "read");
            expectLinks(checks, read.collection, {{"own1", "", "", 0}, {"own2", "", "", 0}}, "own hyperlinks");
            delete read.collection;
            printed.expectPrinted(checks, {cases::kDefinitionMessage}, "printed by the read");
        }
        {
            const PrintRecorder printed;
            const Summary s = fixture.summarize(reference, false);
            checks.expectStatus(s.countStatus, c.status, "count status");
            checks.expectEqual(s.count, 2, "count");
            checks.expectStatus(s.hasStatus, Orma::eOk, "test status");
            checks.expect(s.has, "test");
            printed.expectPrinted(checks, {cases::kDefinitionMessage}, "printed by the count and the test");
        }
        if (writer != nullptr) checks.expectStatus(writer->close(), Orma::eOk, "close the writer");
        if (c.obstacle == Obstacle::kWrongClass) {
            const OxDbOpenStats stats = oxdbOpenStats(fixture.objectOf(shown));
            checks.expectEqual(stats.opensForRead, 2, "opens of the entity shown");
            checks.expectEqual(stats.closes, 2 + 1, "closes of the entity shown");
        }
        if (c.obstacle == Obstacle::kInjectedOpenFailure) oxdbSetOpenFailure(fixture.objectOf(shown), Orma::eOk);
    }
}

// A store gives the host's status and leaves the record it wrote, or the old one.
void runStoreCases(Checks& checks) {
    for (const cases::StoreCase& c : cases::kStoreCases) {
        checks.startCase(c.name);
        ExtensionFixture fixture(gExtension, checks);
        const OxDbObjectId id = fixture.addEntity(c.old);
        OxDbHyperlinkCollection* collection = fixture.collectionOf(c.stored);
        char* huge = nullptr;
        if (c.oversized && collection != nullptr) {
            huge = new char[OxDb::kMaxExtendedDataBytes + 1];
            std::memset(huge, 'x', OxDb::kMaxExtendedDataBytes);
            huge[OxDb::kMaxExtendedDataBytes] = '\0';
            collection->addTail(huge, "", "");
        }
        if (c.openForRead) {
            OxDbObject* object = nullptr;
            checks.expectStatus(oxdbOpenOxDbObject(object, id, OxDb::kForRead), Orma::eOk, "open for read");
            if (object != nullptr) {
                checks.expectStatus(gExtension->setHyperlinkCollection(object, collection), c.status, "store");
                object->close();
            }
        } else {
            checks.expectStatus(fixture.store(id, collection), c.status, "store");
        }
        delete collection;
        delete[] huge;
        fixture.expectRecord(id, c.kept, c.present, "the record afterwards");
        const Read read = fixture.read(id, false, false);
        expectLinks(checks, read.collection, c.readBack, "read back");
        delete read.collection;
    }
}

void runObjectCases(Checks& checks) {
    runReferenceCases(checks);
    runObstacleCases(checks);
}

// --- Object sets -----------------------------------------------------------------------------------

constexpr std::size_t kMostMembers = 8;

// Opens for read of each member and of its definition, against the rows; a failure prints both.
void expectOpens(Checks& checks, ExtensionFixture& fixture, const OxDbObjectId* members,
                 const OxDbObjectId* definitions, std::initializer_list<cases::Opens> due, const char* what) {
    if (due.size() == 0) return;
    bool same = true;
    std::size_t i = 0;
    char got[160] = "";
    char expected[160] = "";
    std::size_t gotUsed = 0;
    std::size_t expectedUsed = 0;
    for (const cases::Opens& row : due) {
        const std::int32_t object = oxdbOpenStats(fixture.objectOf(members[i])).opensForRead;
        const std::int32_t definition =
            definitions[i].isNull() ? 0 : oxdbOpenStats(fixture.objectOf(definitions[i])).opensForRead;
        same = same && object == row.object && definition == row.definition;
        gotUsed += std::snprintf(got + gotUsed, sizeof got - gotUsed, "(%d, %d) ", static_cast<int>(object),
                                 static_cast<int>(definition));
        expectedUsed += std::snprintf(expected + expectedUsed, sizeof expected - expectedUsed, "(%d, %d) ",
                                      static_cast<int>(row.object), static_cast<int>(row.definition));
        if (gotUsed >= sizeof got || expectedUsed >= sizeof expected) break;
        ++i;
    }
    if (same) {
        checks.expect(true, what);
    } else {
        checks.fail(what, got, expected);
    }
}

void runSetCases(Checks& checks) {
    using cases::MemberKind;
    for (const cases::SetCase& c : cases::kSetCases) {
        checks.startCase(c.name);
        if (!checks.expect(c.members.size() <= kMostMembers && c.set.size() <= kMostMembers, "a case the harness can hold")) {
            continue;
        }
        ExtensionFixture fixture(gExtension, checks);
        OxDbObjectId members[kMostMembers];
        OxDbObjectId definitions[kMostMembers];
        OxDbObject* writers[kMostMembers];
        std::int32_t held = 0;
        std::size_t count = 0;
        for (const cases::Member& m : c.members) {
            OxDbObjectId id;
            switch (m.kind) {
            case MemberKind::kEntity: id = fixture.addEntity(m.own); break;
            case MemberKind::kReference: id = fixture.addReference(m.own, m.definition, &definitions[count]); break;
            case MemberKind::kDictionary: id = fixture.add(OxDbDictionary::desc()); break;
            case MemberKind::kBlockDefinition: id = fixture.add(OxDbBlockTableRecord::desc()); break;
            }
            if (m.kind == MemberKind::kDictionary || m.kind == MemberKind::kBlockDefinition) {
                fixture.writeRecord(id, m.own);
            }
            if (m.definitionOpenFailure != Orma::eOk) {
                oxdbSetOpenFailure(fixture.objectOf(definitions[count]), m.definitionOpenFailure);
            }
            if (m.closeFailure != Orma::eOk) oxdbSetCloseFailure(fixture.objectOf(id), m.closeFailure);
            if (m.heldOpenForWrite) {
                checks.expectStatus(oxdbOpenOxDbObject(writers[held], id, OxDb::kForWrite), Orma::eOk, "hold for write");
                ++held;
            }
            members[count++] = id;
        }
        OxDbObjectId set[kMostMembers];
        std::int32_t setLength = 0;
        for (int place : c.set) set[setLength++] = place == cases::kNullId ? OxDbObjectId() : members[place];

        {
            const PrintRecorder printed;
            const Read read = fixture.readSet(set, setLength, c.oneOnly, c.ignoreBlockDef);
            checks.expectStatus(read.status, c.status, "read");
            checks.expect(read.collection != nullptr, "the read hands out a collection");
            expectLinks(checks, read.collection, c.links, "hyperlinks");
            delete read.collection;
            printed.expectPrinted(checks, c.printed, "printed by the read");
        }
        checks.expectEqual(fixture.database().numOpenObjects(), held, "objects the read left open");
        expectOpens(checks, fixture, members, definitions, c.opensAfterRead, "opens after the read");
        {
            const PrintRecorder printed;
            const Summary s = fixture.summarizeSet(set, setLength, c.ignoreBlockDef);
            checks.expectStatus(s.countStatus, c.summary.countStatus, "count status");
            checks.expectEqual(s.count, c.summary.count, "count");
            checks.expectStatus(s.hasStatus, c.summary.hasStatus, "test status");
            checks.expect(s.has == c.summary.has, c.summary.has ? "the test finds hyperlinks" : "the test finds none");
            printed.expectPrinted(checks, c.summaryPrinted, "printed by the count and the test");
        }
        checks.expectEqual(fixture.database().numOpenObjects(), held, "objects the count or the test left open");
        expectOpens(checks, fixture, members, definitions, c.opensAfterSummary, "opens after the count and the test");

        for (std::int32_t i = 0; i < held; ++i) checks.expectStatus(writers[i]->close(), Orma::eOk, "close the writer");
        for (std::size_t i = 0; i < count; ++i) {
            oxdbSetCloseFailure(fixture.objectOf(members[i]), Orma::eOk);
            if (!definitions[i].isNull()) oxdbSetOpenFailure(fixture.objectOf(definitions[i]), Orma::eOk);
        }
    }
}

// --- The fatal stop -------------------------------------------------------------------------------

// The cases a child runs, each ending in the host's fatal stop: a close of an object the
// extension opened fails, and there is no status to report it with.
struct FatalCase {
    const char* name;
    void (*run)(Checks& checks);
};

// A block reference showing an entity (an object of the wrong class) whose close fails.
void readThroughAReferenceToAnEntityThatFailsToClose(Checks& checks) {
    ExtensionFixture fixture(gExtension, checks);
    const OxDbObjectId notADefinition = fixture.addEntity({});
    const OxDbObjectId reference = fixture.addReferenceTo(notADefinition, {cases::text("own")});
    oxdbSetCloseFailure(fixture.objectOf(notADefinition), Orma::eNotApplicable);
    const Read read = fixture.read(reference, false, false);
    delete read.collection;
}

// A set of an entity and an object that is no entity, whose close fails.
void readASetWithANonEntityThatFailsToClose(Checks& checks) {
    ExtensionFixture fixture(gExtension, checks);
    const OxDbObjectId ids[] = {fixture.addEntity({cases::text("e")}), fixture.add(OxDbDictionary::desc())};
    oxdbSetCloseFailure(fixture.objectOf(ids[1]), Orma::eNotApplicable);
    const Read read = fixture.readSet(ids, 2, false, false);
    delete read.collection;
}

const FatalCase kFatalCases[] = {
    {"failed_close_of_an_object_of_the_wrong_class_stops_the_host", readThroughAReferenceToAnEntityThatFailsToClose},
    {"failed_close_of_a_non_entity_of_a_set_stops_the_host", readASetWithANonEntityThatFailsToClose},
};

constexpr const char* kFatalArgument = "--fatal";
// What the host writes before it stops.
constexpr const char* kFatalMessage = "fatal: Failed OxDbObject::close()";

// The child's part: runs the named case, which must not return.
int runFatalChild(const char* name) {
    Checks checks;
    for (const FatalCase& c : kFatalCases) {
        if (std::strcmp(c.name, name) == 0) {
            c.run(checks);
            std::printf("the case returned\n");
            return 0;
        }
    }
    std::printf("no fatal case named %s\n", name);
    return 101;
}

void runFatalCases(Checks& checks) {
    char arguments[160];
    for (const FatalCase& c : kFatalCases) {
        checks.startCase(c.name);
        std::snprintf(arguments, sizeof arguments, "%s %s", kFatalArgument, c.name);
        ChildResult* const child = new ChildResult;
        runSelf(arguments, 60000, *child);
        if (checks.expect(child->started, "the child ran and ended")) {
            checks.expect(child->exitCode != 0 && child->exitCode != 101, "the child stopped, not ended");
            if (!checks.expect(std::strstr(child->output, kFatalMessage) != nullptr, "the host's message")) {
                checks.fail("what the child wrote", child->output, kFatalMessage);
            }
        }
        delete child;
    }
}

}  // namespace

int main(int argc, char** argv) {
    LoadedModule module;
    gExtension = module.extension();
    if (gExtension == nullptr) return 100;
    if (argc > 2 && std::strcmp(argv[1], kFatalArgument) == 0) return runFatalChild(argv[2]);
    const Suite suites[] = {
        {"record", runRecordCases},
        {"objects", runObjectCases},
        {"stores", runStoreCases},
        {"sets", runSetCases},
        {"fatal", runFatalCases},
    };
    return runSuites(argc, argv, suites);
}
