// The allocation-failure sweeps' material: the database every run builds, and the operations
// swept, each with the answer of a run in which nothing failed. The GoogleTest sweep and the
// build in Microsoft's C++ ABI fail every allocation of each operation in turn against these
// rows: the Nth only, and the Nth and every later one; in the ordinary allocator and in skHeap.
#pragma once

#include <cstdint>

#include "testing/cases/rows.h"

namespace cases {

// The scene of one run. E and O are entities, R a block reference showing the block definition
// D, W the target of stores; each holds the record the module's encoder writes for its links.
// The collection holds eight, so that one more makes its storage grow.
inline constexpr LinkRows kSceneEntityLinks = {{"https://a", "", "", 0}, {"https://b", "B", "", 0}, {"https://c", "", "p3", 0}};
inline constexpr LinkRows kSceneDefinitionLinks = {{"def-1", "", "", 0}, {"def-2", "Second", "s", 0}};
inline constexpr LinkRows kSceneReferenceLinks = {{"ref", "", "", 0}};
inline constexpr LinkRows kSceneOtherLinks = {{"other", "", "", 0}};
inline constexpr LinkRows kSceneTargetLinks = {{"old-1", "", "", 0}, {"old-2", "Old", "", 0}};
inline constexpr LinkRows kSceneCollectionLinks = {{"c-1", "", "", 0},     {"c-2", "D2", "", 0}, {"c-3", "", "s3", 0},
                                                   {"c-4", "D4", "s4", 0}, {"", "D5", "", 0},    {"", "", "s6", 0},
                                                   {"c-7", "", "", 0},     {"c-8", "D8", "s8", 0}};
/// The hyperlink the add operations add.
inline constexpr LinkRow kSceneAdded = {"added", "Added", "here", 0};

// What a read of R gives: its own, then D's one level deeper; and of the set E, R, O, in that
// order.
inline constexpr LinkRows kSceneReferenceRead = {{"ref", "", "", 0}, {"def-1", "", "", 1}, {"def-2", "Second", "s", 1}};
inline constexpr LinkRows kSceneSetRead = {{"https://a", "", "", 0}, {"https://b", "B", "", 0}, {"https://c", "", "p3", 0},
                                           {"ref", "", "", 1},       {"def-1", "", "", 2},      {"def-2", "Second", "s", 2},
                                           {"other", "", "", 3}};

/// What an operation is.
enum class SweptAct {
    kRead,           // getHyperlinkCollection of the subject
    kCount,          // getHyperlinkCount of the subject
    kHas,            // hasHyperlink of the subject
    kStore,          // setHyperlinkCollection of the collection on W, open for write
    kStoreThenRead,  // the same, then getHyperlinkCollection of W
    kAddHead,        // the collection's addHead of kSceneAdded
    kAddTail,        // its addTail
    kAddAt,          // its addAt(`at`)
    kDisplay,        // displayString of a new hyperlink holding `shown`, after another was displayed
};

/// What a read, a count or a test is given: an object of the scene (opened for read before the
/// operation, closed after it) or the set E, R, O.
enum class SweptSubject { kNone, kEntity, kReference, kSet };

/// The allocators an operation takes blocks from, so that its sweeps there meet failures: the
/// ordinary one with blocks of the module's own, or with the host's only (which a sweep fails
/// where its hook reaches the host's allocations), and skHeap.
enum SweptReach : unsigned {
    kReachesNeither = 0,
    kReachesOrdinary = 1,
    kReachesSkHeap = 2,
    kReachesBoth = 3,
    kReachesOrdinaryInTheHost = 4,
};

struct SweptOperation {
    const char* name;
    SweptAct act;
    SweptSubject subject;
    bool oneOnly;
    /// A read's hyperlinks; a count's and a test's are their number and whether there are any.
    LinkRows due;
    /// kAddAt: where kSceneAdded goes.
    std::int32_t at;
    /// kDisplay: the hyperlink shown, and the display text due.
    LinkRow shown;
    const char* display;
    SweptReach reaches = kReachesBoth;
};

inline const SweptOperation kSweptOperations[] = {
    {"ReadObject", SweptAct::kRead, SweptSubject::kReference, false, kSceneReferenceRead, 0, {"", "", "", 0}, nullptr},
    {"ReadObjectOneOnly", SweptAct::kRead, SweptSubject::kEntity, true, {{"https://a", "", "", 0}}, 0, {"", "", "", 0},
     nullptr},
    {"ReadSet", SweptAct::kRead, SweptSubject::kSet, false, kSceneSetRead, 0, {"", "", "", 0}, nullptr},
    {"CountObject", SweptAct::kCount, SweptSubject::kReference, false, kSceneReferenceRead, 0, {"", "", "", 0}, nullptr},
    {"CountSet", SweptAct::kCount, SweptSubject::kSet, false, kSceneSetRead, 0, {"", "", "", 0}, nullptr},
    {"HasObject", SweptAct::kHas, SweptSubject::kReference, false, kSceneReferenceRead, 0, {"", "", "", 0}, nullptr},
    {"HasSet", SweptAct::kHas, SweptSubject::kSet, false, kSceneSetRead, 0, {"", "", "", 0}, nullptr},
    // The texts go into the host's lists; no block of the module's is made.
    {"Store", SweptAct::kStore, SweptSubject::kNone, false, kSceneCollectionLinks, 0, {"", "", "", 0}, nullptr,
     kReachesOrdinaryInTheHost},
    {"StoreThenRead", SweptAct::kStoreThenRead, SweptSubject::kNone, false, kSceneCollectionLinks, 0, {"", "", "", 0},
     nullptr},
    {"AddHead", SweptAct::kAddHead, SweptSubject::kNone, false, {}, 0, {"", "", "", 0}, nullptr},
    {"AddTail", SweptAct::kAddTail, SweptSubject::kNone, false, {}, 8, {"", "", "", 0}, nullptr},
    {"AddAt", SweptAct::kAddAt, SweptSubject::kNone, false, {}, 3, {"", "", "", 0}, nullptr},
    // The display string's block, formatted; and none, the display string sharing the description's.
    {"DisplayFormatted", SweptAct::kDisplay, SweptSubject::kNone, false, {}, 0, {"name", "", "sub", 0}, "name - sub",
     kReachesSkHeap},
    {"DisplayShared", SweptAct::kDisplay, SweptSubject::kNone, false, {}, 0, {"name", "shown", "", 0}, "shown",
     kReachesNeither},
};

/// The allocator an injection fails in, and how.
enum class SweptAllocator { kOrdinary, kSkHeap };
enum class SweptMode { kOnlyNth, kNthAndAfter };

/// A sweep that has not ended by then has lost its way.
constexpr std::int64_t kMostFailurePoints = 5000;

}  // namespace cases
