// The bridge's own ways, which the module's cases do not all reach: views of objects the host
// made, twins of objects made on this side, foreign objects for this side's own classes, and the
// host's lists built through a forwarded argument list; and the start-up this build supplies.
//   msvc_bridge_cases [views|twins|foreign|lists|startup]
#include <cstdlib>
#include <cstring>

#include "checks.h"
#include "host_c/oxhost_c.h"
#include "host/database.h"
#include "host/runtime.h"
#include "host_controls/controls.h"
#include "msvc_abi/oxhost_msvc.h"
#include "testing/cases/rows.h"
#include "values.h"

namespace {

// Objects the host made are seen through one view each, the same every time they are reached.
void runViewCases(Checks& checks) {
    checks.startCase("a_heap_the_host_made");
    OxcHeap* const hostHeap = oxcNewHeap("BridgeCasesHeap");
    OxHeap* const heap = oxutFindHeap("BridgeCasesHeap");
    checks.expect(heap != nullptr && heap == oxutFindHeap("BridgeCasesHeap"), "one view of the heap");
    if (heap != nullptr) {
        checks.expectText(heap->name(), "BridgeCasesHeap", "the view's name is the heap's");
        void* const block = heap->allocMem(24);
        checks.expect(block != nullptr, "the view allocates from the heap");
        OxcHeapStats stats;
        oxcHeapStats(hostHeap, &stats);
        checks.expectEqual(stats.liveBlocks, 1, "blocks live in the host's heap");
        checks.expectEqual(heap->freeMem(block), 0, "the view frees into the heap");
        checks.expectEqual(heap->stats().liveBlocks, 0, "blocks live, through the view");
    }
    oxcDeleteHeap(hostHeap);

    checks.startCase("a_database_the_host_made");
    OxcDatabase* const hostDatabase = oxcNewDatabase();
    OxcObject* const line = oxcClassCreate(oxcHostClassDesc("OxDbLine"));
    OxcObjectId id = 0;
    checks.expectStatus(oxcDatabaseAddObject(hostDatabase, line, &id, 0), Orma::eOk, "add a line");
    OxDbObject* opened = nullptr;
    checks.expectStatus(oxdbOpenOxDbObject(opened, OxDbObjectId(id), OxDb::kForRead), Orma::eOk, "open it");
    if (opened != nullptr) {
        checks.expect(opened == oxmsViewOf(line), "the opened object is the line's one view");
        OxDbDatabase* const database = opened->database();
        checks.expect(database != nullptr && database == opened->database(), "one view of the database");
        if (database != nullptr) {
            checks.expectEqual(database->numObjects(), 1, "the view counts the database's objects");
            checks.expectEqual(database->numOpenObjects(), 1, "and its open ones");
        }
        checks.expect(opened->isA() == OxDbLine::desc(), "the line's class, seen through its view");
        checks.expectStatus(opened->close(), Orma::eOk, "close it");
    }
    oxcDeleteDatabase(hostDatabase);
}

// Objects of host classes made on this side have a twin in the host, which goes with them.
void runTwinCases(Checks& checks) {
    checks.startCase("a_dictionary_made_here");
    auto* dictionary = new OxRxDictionary;
    OxcObject* const twin = oxmsHostObjectOf(dictionary);
    checks.expect(twin != nullptr && oxcObjectIsA(twin) == oxcHostClassDesc("OxRxDictionary"),
                  "its twin is a dictionary of the host");
    checks.expect(dictionary->isA() == OxRxDictionary::desc(), "its class is the host's");
    auto* service = new OxRxService("BridgeCasesService");
    checks.expect(dictionary->atPut("key", service) == nullptr, "files an object of this side");
    checks.expect(dictionary->lookup("key") == service, "and finds that very object again");
    checks.expect(oxcDictionaryLookup(twin, "key") == oxmsHostObjectOf(service), "the host holds the service's twin");
    checks.expectEqual(dictionary->numEntries(), 1, "entries");
    checks.expect(dictionary->remove("key") == service, "takes it out again");
    delete service;
    delete dictionary;
    checks.expect(oxcViewOf(twin, kOxcObjectPair) == nullptr, "the twin's pair goes with the dictionary");
}

// An object of this side's own class, lent to the host: the host reaches it through a foreign
// object, and hands it back as itself.
class OwnObject : public OxRxObject {
public:
    bool isEqualTo(const OxRxObject* other) const override { return other == this || other == buddy; }
    const OxRxObject* buddy = nullptr;
};

void runForeignCases(Checks& checks) {
    checks.startCase("this_sides_object_in_a_host_dictionary");
    auto* dictionary = new OxRxDictionary;
    auto* own = new OwnObject;
    dictionary->atPut("own", own);
    checks.expect(dictionary->lookup("own") == own, "the host hands this side's object back as itself");
    OxcObject* const foreign = oxmsHostObjectOf(own);
    checks.expect(foreign != nullptr && foreign != static_cast<void*>(own), "the host sees it through a foreign object");
    checks.expect(oxcObjectIsA(foreign) == oxcHostClassDesc("OxRxObject"), "the host asks its class: OxRxObject's");
    own->buddy = dictionary;
    checks.expect(oxcObjectIsEqualTo(foreign, oxmsHostObjectOf(dictionary)), "the host calls its own isEqualTo");
    checks.expectStatus(oxcObjectCopyFrom(foreign, foreign), Orma::eNotApplicable, "and its copyFrom");
    checks.expect(oxcObjectClone(foreign) == nullptr, "and its clone");
    // Deleting the dictionary deletes what it holds: this side's object with its foreign one.
    delete dictionary;
    checks.expect(oxcHostOf(own) == nullptr, "the foreign object's pair is gone with the object");

    checks.startCase("this_sides_object_going_away_first");
    auto* alone = new OwnObject;
    OxcObject* const lent = oxmsHostObjectOf(alone);
    checks.expect(lent != nullptr && oxcHostOf(alone) == lent, "lent to the host");
    delete alone;
    checks.expect(oxcViewOf(lent, kOxcObjectPair) == nullptr, "its foreign object is forgotten with it");
}

// Every value type, read by the host from this side's argument list.
void runListCases(Checks& checks) {
    checks.startCase("every_value_type");
    const double point[3] = {1.5, -2.0, 3.0};
    ResultBuffer* const spliced = oxutBuildList(OxXd::kText, "spliced", 0);
    ResultBuffer* const list = oxutBuildList(OxXd::kApplicationName, "APP", OxXd::kWorldPosition, point, OxXd::kReal,
                                             -0.125, OxXd::kInt16, -2, OxXd::kInt32, 123456, OxXd::kSpliceList,
                                             spliced, OxXd::kControl, "}", 0);
    const ResultBuffer* n = list;
    checks.expect(n != nullptr && n->type == OxXd::kApplicationName && std::strcmp(n->value.text, "APP") == 0, "text");
    n = n != nullptr ? n->next : nullptr;
    checks.expect(n != nullptr && n->value.point[0] == 1.5 && n->value.point[1] == -2.0 && n->value.point[2] == 3.0,
                  "point");
    n = n != nullptr ? n->next : nullptr;
    checks.expect(n != nullptr && n->value.real == -0.125, "real");
    n = n != nullptr ? n->next : nullptr;
    checks.expect(n != nullptr && n->value.int16 == -2, "16-bit integer");
    n = n != nullptr ? n->next : nullptr;
    checks.expect(n != nullptr && n->value.int32 == 123456, "32-bit integer");
    n = n != nullptr ? n->next : nullptr;
    checks.expect(n == spliced, "the spliced list's own node");
    n = n != nullptr ? n->next : nullptr;
    checks.expect(n != nullptr && n->type == OxXd::kControl && std::strcmp(n->value.text, "}") == 0 && n->next == nullptr,
                  "the last item");
    oxutRelRb(list);

    checks.startCase("an_unknown_code_gives_no_list");
    checks.expect(oxutBuildList(OxXd::kText, "a", 999, "b", 0) == nullptr, "no list");
}

// An object with a constructor that cannot run at compile time (it reads a volatile): the
// compiler files it under .CRT$XCU, and the program's entry runs it before main.
volatile int startedValue = 7;
struct Started {
    Started() : value(startedValue) {}
    int value;
};
Started started;
int destroyedBeforeExit = 0;

void runStartupCases(Checks& checks) {
    checks.startCase("static_objects_are_constructed_before_main");
    checks.expectEqual(started.value, 7, "the constructor ran");
    checks.startCase("atexit_takes_functions");
    checks.expectEqual(atexit([] { ++destroyedBeforeExit; }), 0, "registered");
}

}  // namespace

int main(int argc, char** argv) {
    const Suite suites[] = {
        {"views", runViewCases},
        {"twins", runTwinCases},
        {"foreign", runForeignCases},
        {"lists", runListCases},
        {"startup", runStartupCases},
    };
    return runSuites(argc, argv, suites);
}
