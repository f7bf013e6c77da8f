// The pieces a drawing file is read in, and the JSON readers that read them. The outline of
// the document (json_outline.h) finds where each piece lies: a top-level value, one element of
// an array at the top level; a reader parses the pieces, checks that each is JSON with unique
// keys, and hands on what the drawing loader needs of them as facts, without a document tree.
// One reader per JSON library: simdjson's On-Demand API where Debian ships it, nlohmann-json
// elsewhere (json_reader_*.cpp); both give the same facts and the same problems.
// Internal to the drawing library. Threads: one reader per thread; facts and the texts they
// view live until the reader's next call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class JsonKind : std::uint8_t { kNull, kBoolean, kNumber, kString, kArray, kObject };

/// The deepest nesting of arrays and objects a document may have, the document's own array or
/// object being level 1: far beyond any drawing's (an extended data value is at level 6), and
/// shallow enough that a reader may walk it by recursion on any thread's stack.
constexpr std::size_t kMaxJsonDepth = 1000;

/// A number as JSON text gives it: an integer of 64 bits (signed, or unsigned beyond the signed
/// range), or else a double, as the JSON libraries read numbers.
struct JsonNumber {
    enum class Form : std::uint8_t { kSigned, kUnsigned, kReal };
    Form form = Form::kReal;
    std::int64_t signedValue = 0;
    std::uint64_t unsignedValue = 0;
    double real = 0;
};

/// What the loader needs of one value.
struct JsonFacts {
    JsonKind kind = JsonKind::kNull;
    bool truth = false;    // kBoolean
    JsonNumber number;     // kNumber
    /// kString: the text, zero characters included, with a terminating zero after it.
    std::string_view text;
    /// kArray: the number of elements; for three numbers, they are in `point`.
    std::size_t elements = 0;
    bool isPoint = false;  // an array of exactly three numbers
    double point[3] = {0, 0, 0};
};

/// One element of an object's "extendedData": a [code, value] pair when `facts` is an array
/// of two, whose elements are then `code` and `value`.
struct ItemFacts {
    JsonFacts facts;
    JsonFacts code;
    JsonFacts value;
};

/// One element of the drawing's "objects": the fields the loader knows, each given or not.
struct ObjectFacts {
    enum Field { kHandle, kClass, kName, kBlock, kErased, kExtendedData, kNumFields };
    static const char* const kFieldNames[kNumFields];

    JsonKind kind = JsonKind::kNull;  // of the element itself; the rest only for kObject
    bool has[kNumFields] = {};
    JsonFacts fields[kNumFields];
    std::vector<ItemFacts> items;  // the elements of "extendedData" when it is an array
    /// The least of the keys the loader does not know, in byte order, when there is one.
    bool hasUnknownKey = false;
    std::string unknownKey;

    /// Empties it for the next element, keeping its storage.
    void clear();
};

/// One step from a container down to a value inside it.
struct JsonStep {
    bool isKey = false;
    std::string key;
    std::size_t index = 0;
};

/// A reason the document cannot be read: its text is not JSON (kSyntax), a key is given twice
/// in one object (kDuplicate), or arrays and objects are nested more than kMaxJsonDepth levels
/// deep (kTooDeep).
struct JsonProblem {
    enum class Kind { kSyntax, kDuplicate, kTooDeep };
    Kind kind = Kind::kSyntax;
    /// kSyntax: one line, "parse error at byte N: ..." or "byte N is a zero byte, ...".
    std::string text;
    /// kDuplicate: the key (as read, escapes resolved).
    std::string key;
    /// kDuplicate: where its object lies inside the piece; kTooDeep: where the array or object
    /// that is one level too deep lies inside the piece (for elements(), inside its element).
    std::vector<JsonStep> path;
    /// kTooDeep, from elements(): the element, counted from the first read; and its "handle"
    /// when the element is an object whose first "handle", a text, came before the fault.
    std::size_t element = 0;
    bool hasHandle = false;
    std::string handle;
};

/// What the elements of an array at the top level are read for.
enum class ElementUse {
    kObjects,       // the drawing's objects: ObjectFacts of each
    kTexts,         // the registered applications: JsonFacts of each
    kValidateOnly,  // anything else, or what no longer matters: only checked
};

/// Receives the elements a reader has read, in order.
class ElementSink {
public:
    virtual ~ElementSink() = default;
    virtual void object(std::size_t element, const ObjectFacts& facts) = 0;
    virtual void text(std::size_t element, const JsonFacts& facts) = 0;
    /// The first key given twice inside `element`; `handle` is the element's "handle" field
    /// when it is an object with one that is a text (null otherwise). The reader goes on.
    virtual void duplicate(std::size_t element, const JsonProblem& problem, const JsonFacts* handle) = 0;
    /// What the next elements are read for; a sink that has found what it needs may say less.
    virtual ElementUse use() const = 0;
};

class JsonPieceReader {
public:
    virtual ~JsonPieceReader() = default;

    /// Reads the one value of `size` bytes at `text`, which starts `offset` bytes into the
    /// document inside `depth` levels of arrays and objects. False with `problem` when it is not
    /// JSON or is nested too deeply (either ends the reading); a duplicate key is a problem
    /// too, reported after the whole value has been read.
    virtual bool value(const char* text, std::size_t size, std::uint64_t offset, std::size_t depth, JsonFacts& facts,
                       JsonProblem& problem) = 0;
    /// Reads `count` elements of an array at level `depth` of the document (its elements one
    /// deeper), which lie in the `size` bytes at `text` with the commas and white space between
    /// them, starting `offset` bytes into the document; the first is element `first` of its
    /// array. Each goes to `sink` as sink.use() says. False with `problem` at the first fault of
    /// the JSON text or the first array or object nested too deeply, whichever comes first;
    /// duplicates go to the sink.
    virtual bool elements(const char* text, std::size_t size, std::uint64_t offset, std::size_t depth,
                          std::size_t first, std::size_t count, ElementSink& sink, JsonProblem& problem) = 0;
};

/// How the nlohmann-json reader names the fault of a piece that is not JSON or nested too
/// deeply, read as value() reads it or, with `elements`, as elements() reads that many: true
/// with `problem` (kSyntax or kTooDeep) when that reader finds such a fault, false when it finds
/// none. Every reader names its faults so, whatever library parses. Throws std::bad_alloc only.
bool describeNotJson(const char* text, std::size_t size, std::uint64_t offset, std::size_t depth,
                     const std::size_t* elements, JsonProblem& problem);

/// The reader of this build: simdjson's where it is built with it, nlohmann-json's elsewhere.
std::unique_ptr<JsonPieceReader> makeJsonPieceReader();
/// The nlohmann-json reader, in every build (the reference the other is tested against).
std::unique_ptr<JsonPieceReader> makeNlohmannPieceReader();
