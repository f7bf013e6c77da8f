// The walk of a drawing document's outline: the top level is read here, byte by byte through
// the outline's window (json_outline.h), and every top-level value and every element of a
// top-level array, in batches, is handed to the JSON reader (json_pieces.h); what the reader
// makes of them goes on to the document's parts in file order. The walk checks the JSON text of
// the top level itself (and the reader that of the pieces) and notes its faults, and the
// duplicate keys the reader finds, in LoadFaults; what the values must be is the parts' concern.
// No document tree is built and the file is never whole in memory.
// Internal to the drawing library. Threads: one walk per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "json_outline.h"
#include "json_pieces.h"
#include "load_faults.h"

/// What a walk hands on, in file order.
class DocumentParts {
public:
    virtual ~DocumentParts() = default;
    /// The document is a JSON object; called before any of its fields.
    virtual void rootObject() = 0;
    /// The top-level field `key` (given once in the document) starts, an array when `isArray`:
    /// what the elements of that array are read for.
    virtual ElementUse field(const std::string& key, bool isArray) = 0;
    /// The value of the top-level field `key` when it is not an array and is JSON.
    virtual void fieldValue(const std::string& key, const JsonFacts& facts) = 0;
    /// Element `index` of the array of objects, or of texts.
    virtual void object(std::size_t index, const ObjectFacts& facts) = 0;
    virtual void text(std::size_t index, const JsonFacts& facts) = 0;
    /// What the next elements of an array `declared` (as field() said) are read for now: less
    /// once nothing in them can change the result.
    virtual ElementUse use(ElementUse declared) const = 0;
};

class DocumentWalk : private ElementSink {
public:
    /// Elements of a top-level array go to `reader` in batches of about `batchBytes` (at
    /// least 1). Everything given must outlive the walk.
    DocumentWalk(JsonOutline& outline, JsonPieceReader& reader, std::size_t batchBytes, LoadFaults& faults,
                 DocumentParts& parts)
        : mOutline(outline), mReader(reader), mBatchBytes(batchBytes), mFaults(faults), mParts(parts) {}

    /// Walks the document from the outline's cursor, at its first byte, to its end, or to the
    /// first place where it is not JSON. A UTF-8 byte-order mark before the document is read
    /// past (it is not written back: a save writes the database's document).
    void walk();

private:
    // What the elements of the array being read are, and how their places are named.
    struct ArrayContext {
        ElementUse use = ElementUse::kValidateOnly;
        std::string prefix;  // "objects", "\"registeredApplications\"", "the document", "\"layers\""
        bool isObjects = false;
        std::size_t depth = 0;  // the array's level in the document
    };

    // ElementSink
    void object(std::size_t element, const ObjectFacts& facts) override;
    void text(std::size_t element, const JsonFacts& facts) override;
    void duplicate(std::size_t element, const JsonProblem& problem, const JsonFacts* handle) override;
    ElementUse use() const override;

    void walkTopObject();
    bool readKey(std::string& key);
    void readTopValue(const std::string& key, bool given);
    void streamArray(const ArrayContext& context);
    bool readPiece(JsonFacts& facts, const std::string& prefix, std::size_t depth);
    void tooDeep(std::string place, const JsonProblem& problem);
    void flush(std::uint64_t start, std::uint64_t end, std::size_t first, std::size_t count);

    bool stoppedAt(int c, const char* expected);
    bool stoppedAtSkip(std::int64_t zeroAt, const char* inside);

    JsonOutline& mOutline;
    JsonPieceReader& mReader;
    const std::size_t mBatchBytes;
    LoadFaults& mFaults;
    DocumentParts& mParts;
    ArrayContext mContext;
    std::set<std::string> mTopKeys;
};
