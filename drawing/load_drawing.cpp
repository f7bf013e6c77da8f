// Loading a drawing document into a new database as it streams by. The outline (json_outline.h)
// walks the document's top level itself and hands every top-level value and every element of a
// top-level array, in batches, to the JSON reader (json_pieces.h), whose facts come back here
// one object at a time; no document tree is built and the file is never whole in memory.
//
// Every value is checked for its type before it is used, so that no input can make the loader
// throw or crash. The host's own rules (handles, application names, known codes, the size of
// extended data) are applied by the host itself; its refusals become messages that name the
// place. When a document has several faults, the one reported is, in this order: the first
// place where the text is not JSON (anywhere in the file); the first key given twice; a fault
// of the document's top level; then the faults of objects and registered applications as the
// checks meet them: everything that makes an object (its fields, its class, its handle) for
// every object in file order, then the registered applications, then what fills each object in
// (its name, block, extended data, erased mark) in file order. The loader reads on past a
// fault as far as a fault of a higher rank could still be found.
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/drawing_file.h"
#include "drawing/handle_text.h"
#include "drawing/opened_object.h"
#include "host/runtime.h"
#include "json_outline.h"
#include "json_pieces.h"
#include "text/message_text.h"
#include "whole_file.h"

namespace {

// Elements of an array go to the reader in batches of about this many bytes.
constexpr std::size_t kBatchBytes = std::size_t(256) << 10;

// A host refusal for want of memory is no fault of the drawing: it ends the load as a failed
// allocation of the loader's own does.
void outOfMemoryIf(Orma::ErrorStatus status) {
    if (status == Orma::eOutOfMemory) throw std::bad_alloc();
}

bool holdsZero(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// An integer JSON number within [low, high] (high >= 0), or false.
bool integerIn(const JsonFacts& value, std::int64_t low, std::int64_t high, std::int64_t& out) {
    if (value.kind != JsonKind::kNumber) return false;
    switch (value.number.form) {
    case JsonNumber::Form::kSigned:
        if (value.number.signedValue < low || value.number.signedValue > high) return false;
        out = value.number.signedValue;
        return true;
    case JsonNumber::Form::kUnsigned:
        if (value.number.unsignedValue > static_cast<std::uint64_t>(high)) return false;
        out = static_cast<std::int64_t>(value.number.unsignedValue);
        return true;
    case JsonNumber::Form::kReal: break;
    }
    return false;
}

OxRxClass* registeredClass(std::string_view name) {
    auto* classes = static_cast<OxRxDictionary*>(oxrxSysRegistry()->lookup("ClassDictionary"));
    if (classes == nullptr) return nullptr;
    OxRxObject* entry = classes->lookup(std::string(name).c_str());
    if (entry == nullptr || !entry->isA()->isDerivedFrom(OxRxClass::desc())) return nullptr;
    return static_cast<OxRxClass*>(entry);
}

std::string copyOf(std::string_view view) { return std::string(view.data(), view.size()); }

std::string indexText(std::size_t index) { return "[" + std::to_string(index) + "]"; }

// What a fault is about, for choosing the one to report (see the top of this file).
enum Rank { kTopLevel, kMakeObject, kApplications, kFillObject, kNoFault };

struct Fault {
    Rank rank = kNoFault;
    std::size_t index = 0;  // of the object or application
    int step = 0;           // within filling one object: name, block, extended data, erased
    std::string message;
    bool before(Rank r, std::size_t i, int s) const {
        if (rank != r) return rank < r;
        if (index != i) return index < i;
        return step <= s;
    }
};
enum FillStep { kNameStep, kBlockStep, kExtendedDataStep, kErasedStep };

// A block reference whose block is set once every object holds its handle.
struct PendingBlock {
    std::uint64_t handle;
    std::size_t index;
    OxDbObjectId id;
};

// What the elements of the array being read are, and how their places are named.
struct ArrayContext {
    ElementUse use = ElementUse::kValidateOnly;
    std::string prefix;  // "objects", "\"registeredApplications\"", "the document", "\"layers\""
    bool isObjects = false;
};

class DrawingLoader : public ElementSink {
public:
    DrawingLoader(const std::string& source, JsonOutline& outline, JsonPieceReader& reader, std::size_t batchBytes)
        : mSource(source), mOutline(outline), mReader(reader), mBatchBytes(batchBytes) {}

    DrawingFileResult load(std::unique_ptr<OxDbDatabase>& database);

    // ElementSink
    void object(std::size_t element, const ObjectFacts& facts) override;
    void text(std::size_t element, const JsonFacts& facts) override;
    void duplicate(std::size_t element, const JsonProblem& problem, const JsonFacts* handle) override;
    ElementUse use() const override;

private:
    void reset();
    void walkDocument();
    void walkTopObject();
    bool readKey(std::string& key);
    void readTopValue(const std::string& key);
    void streamArray(const ArrayContext& context);
    bool readPiece(JsonFacts& facts, const std::string& prefix);
    void flush(std::uint64_t start, std::uint64_t end, std::size_t first, std::size_t count);

    bool syntaxFault(const std::string& text);
    bool stoppedAt(int c, const char* expected);
    bool stoppedAtSkip(std::int64_t zeroAt, const char* inside);
    void noteDuplicate(const std::string& place, const JsonProblem& problem);
    void noteFault(Rank rank, std::size_t index, int step, const std::string& place, const std::string& problem);
    bool mayStillMatter(Rank rank, std::size_t index) const { return mFault.rank == kNoFault || !mFault.before(rank, index, 0); }
    bool jsonSettled() const { return mDuplicated || mTopFault; }

    std::string objectPlace(std::size_t index, const JsonFacts* handle) const;
    bool makeObject(std::size_t index, const ObjectFacts& facts, OxDbObjectId& id, std::uint64_t& handle);
    void fillObject(std::size_t index, const ObjectFacts& facts, OxDbObjectId id, std::uint64_t handle);
    bool setExtendedData(std::size_t index, const JsonFacts* named, const ObjectFacts& facts, OxDbObject* object);
    bool appendItem(std::size_t index, std::size_t item, const ItemFacts& facts);
    void registerApplication(std::size_t index, const JsonFacts& facts);
    void resolveBlocks();
    std::size_t indexOfObject(OxDbObjectId id) const;

    const std::string& mSource;
    JsonOutline& mOutline;
    JsonPieceReader& mReader;
    const std::size_t mBatchBytes;
    std::unique_ptr<OxDbDatabase> mDb;

    // Faults found so far.
    bool mNotJson = false;
    DrawingFileStatus mNotJsonStatus = DrawingFileStatus::kNotJson;
    std::string mNotJsonMessage;
    bool mDuplicated = false;
    std::string mDuplicateMessage;
    bool mTopFault = false;  // a fault of the top level is certain
    Fault mFault;

    // The top level.
    bool mRootIsObject = false;
    std::set<std::string> mTopKeys;
    bool mHasUnknownTopKey = false;
    std::string mUnknownTopKey;
    bool mHasVersion = false, mVersionGood = false;
    bool mHasApplications = false, mApplicationsAreArray = false;
    bool mHasObjects = false, mObjectsAreArray = false;
    bool mObjectsRead = false;  // elements of "objects" came before "registeredApplications"

    // A second pass is needed when the applications come after the objects; their texts are
    // kept from the first pass and registered before anything else in the second.
    bool mSecondPass = false;
    bool mApplicationsLate = false;
    std::vector<std::string> mLateApplications;
    std::vector<bool> mLateApplicationIsText;

    ArrayContext mContext;
    std::size_t mNumObjects = 0;
    std::vector<PendingBlock> mPendingBlocks;
    OxRxClass* mLastClass = nullptr;
    std::string mLastClassName;

    // Scratch storage of one object's extended data, reused.
    std::vector<ResultBuffer> mNodes;
    std::vector<std::string_view> mApplications;
    std::size_t mItemsInPart = 0;
    const JsonFacts* mItemNamed = nullptr;  // the handle field of the object whose items are read
};

void DrawingLoader::reset() {
    mDb.reset(new OxDbDatabase);
    mNotJson = mDuplicated = mTopFault = false;
    mFault = Fault();
    mRootIsObject = false;
    mTopKeys.clear();
    mHasUnknownTopKey = false;
    mUnknownTopKey.clear();
    mHasVersion = mVersionGood = mHasApplications = mApplicationsAreArray = mHasObjects = mObjectsAreArray = false;
    mObjectsRead = false;
    mNumObjects = 0;
    mPendingBlocks.clear();
}

DrawingFileResult DrawingLoader::load(std::unique_ptr<OxDbDatabase>& database) {
    reset();
    walkDocument();
    if (!mNotJson && !mDuplicated && mApplicationsLate && mFault.rank > kTopLevel) {
        // The objects were read before the applications they use were registered.
        if (!mOutline.rewind()) return DrawingFileResult{DrawingFileStatus::kCannotRead, mSource + ": " + mOutline.problem()};
        reset();
        mSecondPass = true;
        for (std::size_t i = 0; i < mLateApplications.size(); ++i) {
            JsonFacts facts;
            facts.kind = mLateApplicationIsText[i] ? JsonKind::kString : JsonKind::kNull;
            facts.text = mLateApplications[i];
            registerApplication(i, facts);
        }
        walkDocument();
    }
    DrawingFileResult result;
    if (mNotJson) {
        result.status = mNotJsonStatus;
        result.message = mNotJsonMessage;
        return result;
    }
    if (mDuplicated) {
        result.status = DrawingFileStatus::kBadDrawing;
        result.message = mDuplicateMessage;
        return result;
    }
    // The top level, in the order its checks have always run.
    std::string top;
    if (!mRootIsObject) top = "the document: must be a JSON object";
    else if (mHasUnknownTopKey) top = "the document: unknown field " + quotedText(mUnknownTopKey);
    else if (!mHasVersion) top = "the document: the field \"drawing\" is missing";
    else if (!mVersionGood)
        top = "\"drawing\": must be " + std::to_string(kDrawingFormatVersion) + ", the format version this host reads";
    else if (mHasApplications && !mApplicationsAreArray) top = "\"registeredApplications\": must be an array of texts";
    else if (!mHasObjects) top = "the document: the field \"objects\" is missing";
    else if (!mObjectsAreArray) top = "\"objects\": must be an array of objects";
    if (!top.empty()) {
        result.status = DrawingFileStatus::kBadDrawing;
        result.message = mSource + ": " + top;
        return result;
    }
    resolveBlocks();
    if (mFault.rank != kNoFault) {
        result.status = DrawingFileStatus::kBadDrawing;
        result.message = mFault.message;
        return result;
    }
    database = std::move(mDb);
    return result;
}

// --- The outline of the document ----------------------------------------------------------------

bool DrawingLoader::syntaxFault(const std::string& problem) {
    if (!mNotJson) {
        mNotJson = true;
        mNotJsonMessage = mSource + ": not JSON: " + problem;
    }
    return false;
}

// The byte `c` at the cursor is not what the grammar wants there.
bool DrawingLoader::stoppedAt(int c, const char* expected) {
    const std::uint64_t byte = mOutline.position() + 1;
    if (c == JsonOutline::kFailed) {
        mNotJson = true;
        mNotJsonStatus = DrawingFileStatus::kCannotRead;
        mNotJsonMessage = mSource + ": " + mOutline.problem();
        return false;
    }
    if (c == JsonOutline::kEnd) return syntaxFault("parse error at byte " + std::to_string(byte) + ": the text ends where " + expected + " should be");
    if (c == 0) return syntaxFault("byte " + std::to_string(byte) + " is a zero byte, which JSON text cannot hold");
    return syntaxFault("parse error at byte " + std::to_string(byte) + ": " + quotedText(std::string(1, static_cast<char>(c))) +
                       " where " + expected + " should be");
}

bool DrawingLoader::stoppedAtSkip(std::int64_t zeroAt, const char* inside) {
    if (zeroAt == JsonOutline::kFailed || zeroAt == JsonOutline::kEnd) {
        if (zeroAt == JsonOutline::kFailed) return stoppedAt(JsonOutline::kFailed, inside);
        return syntaxFault("parse error at byte " + std::to_string(mOutline.position() + 1) + ": the text ends inside " + inside);
    }
    return syntaxFault("byte " + std::to_string(zeroAt + 1) + " is a zero byte, which JSON text cannot hold");
}

void DrawingLoader::walkDocument() {
    int c = mOutline.skipWhiteSpace();
    if (c == '{') {
        mRootIsObject = true;
        walkTopObject();
    } else if (c == '[') {
        ArrayContext context;
        context.prefix = "the document";
        streamArray(context);
    } else if (c < 0 && c != JsonOutline::kFailed) {
        syntaxFault("parse error at byte " + std::to_string(mOutline.position() + 1) + ": the text holds no JSON value");
        return;
    } else {
        JsonFacts facts;
        readPiece(facts, "the document");
    }
    if (mNotJson) return;
    c = mOutline.skipWhiteSpace();
    if (c == JsonOutline::kEnd) return;
    if (c == JsonOutline::kFailed) {
        stoppedAt(c, "");
        return;
    }
    mNotJson = true;
    mNotJsonMessage = mSource + ": after the document: byte " + std::to_string(mOutline.position() + 1) + " is " +
                      (c == 0 ? std::string("a zero byte") : quotedText(std::string(1, static_cast<char>(c)))) +
                      "; only white space may follow the document";
}

void DrawingLoader::walkTopObject() {
    mOutline.advance();
    int c = mOutline.skipWhiteSpace();
    if (c == '}') {
        mOutline.advance();
        return;
    }
    for (;;) {
        if (c != '"') {
            stoppedAt(c, "a key");
            return;
        }
        std::string key;
        if (!readKey(key)) return;
        c = mOutline.skipWhiteSpace();
        if (c != ':') {
            stoppedAt(c, "':'");
            return;
        }
        mOutline.advance();
        c = mOutline.skipWhiteSpace();
        if (!mTopKeys.insert(key).second) {
            JsonProblem problem;
            problem.key = key;
            noteDuplicate("the document", problem);
            key = std::string(1, '\0');  // its value is only checked
        }
        readTopValue(key);
        if (mNotJson) return;
        c = mOutline.skipWhiteSpace();
        if (c == ',') {
            mOutline.advance();
            c = mOutline.skipWhiteSpace();
            continue;
        }
        if (c == '}') {
            mOutline.advance();
            return;
        }
        stoppedAt(c, "',' or '}'");
        return;
    }
}

bool DrawingLoader::readKey(std::string& key) {
    const std::uint64_t start = mOutline.position();
    mOutline.keep(start);
    std::int64_t zeroAt = 0;
    if (!mOutline.skipValue(zeroAt)) return stoppedAtSkip(zeroAt, "a key");
    const std::size_t size = static_cast<std::size_t>(mOutline.position() - start);
    const char* bytes = mOutline.at(start);
    bool plain = true;
    for (std::size_t i = 1; i + 1 < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\\' || b < 0x20 || b >= 0x80) plain = false;
    }
    if (plain) {
        key.assign(bytes + 1, size - 2);
        return true;
    }
    JsonFacts facts;
    JsonProblem problem;
    if (!mReader.value(bytes, size, start, facts, problem)) return syntaxFault(problem.text);
    key = copyOf(facts.text);
    return true;
}

void DrawingLoader::readTopValue(const std::string& key) {
    const int c = mOutline.peek();
    const bool known = key == "drawing" || key == "registeredApplications" || key == "objects";
    if (!known && key != std::string(1, '\0')) {
        if (!mHasUnknownTopKey || key < mUnknownTopKey) mUnknownTopKey = key;
        mHasUnknownTopKey = mTopFault = true;
    }
    ArrayContext context;
    context.prefix = key == std::string(1, '\0') ? "the document" : quotedText(key);
    if (key == "objects") {
        mHasObjects = true;
        mObjectsAreArray = c == '[';
        if (!mObjectsAreArray) mTopFault = true;
        context.prefix = "objects";
        context.isObjects = true;
        context.use = ElementUse::kObjects;
    } else if (key == "registeredApplications") {
        mHasApplications = true;
        mApplicationsAreArray = c == '[';
        if (!mApplicationsAreArray) mTopFault = true;
        context.use = ElementUse::kTexts;
        if (mObjectsRead && !mSecondPass) mApplicationsLate = true;
    }
    if (c == '[') {
        streamArray(context);
        return;
    }
    JsonFacts facts;
    if (!readPiece(facts, context.prefix)) return;
    if (key == "drawing") {
        mHasVersion = true;
        std::int64_t number = 0;
        mVersionGood = integerIn(facts, 0, std::numeric_limits<std::int64_t>::max(), number) &&
                       number == kDrawingFormatVersion;
        if (!mVersionGood) mTopFault = true;
    }
}

// Reads the value at the cursor as one piece; false when it is not JSON or has a duplicate.
bool DrawingLoader::readPiece(JsonFacts& facts, const std::string& prefix) {
    const std::uint64_t start = mOutline.position();
    mOutline.keep(start);
    std::int64_t zeroAt = 0;
    if (!mOutline.skipValue(zeroAt)) return stoppedAtSkip(zeroAt, "a value");
    JsonProblem problem;
    const std::size_t size = static_cast<std::size_t>(mOutline.position() - start);
    if (mReader.value(mOutline.at(start), size, start, facts, problem)) return true;
    if (problem.kind == JsonProblem::Kind::kSyntax) return syntaxFault(problem.text);
    noteDuplicate(prefix, problem);
    return false;
}

void DrawingLoader::streamArray(const ArrayContext& context) {
    const ArrayContext outer = mContext;
    mContext = context;
    mOutline.advance();
    int c = mOutline.skipWhiteSpace();
    if (c == ']') {
        mOutline.advance();
        mContext = outer;
        return;
    }
    std::size_t index = 0, first = 0;
    std::uint64_t batchStart = mOutline.position(), batchEnd = batchStart;
    mOutline.keep(batchStart);
    for (;;) {
        std::int64_t zeroAt = 0;
        const bool skipped = mOutline.skipValue(zeroAt);
        if (skipped) {
            batchEnd = mOutline.position();
            ++index;
        }
        if (index > first && (!skipped || batchEnd - batchStart >= mBatchBytes)) {
            flush(batchStart, batchEnd, first, index - first);
            first = index;
        }
        if (mNotJson) break;
        if (!skipped) {
            stoppedAtSkip(zeroAt, "an array");
            break;
        }
        c = mOutline.skipWhiteSpace();
        if (c == ']') {
            mOutline.advance();
            if (index > first) flush(batchStart, batchEnd, first, index - first);
            break;
        }
        if (c != ',') {
            if (index > first) flush(batchStart, batchEnd, first, index - first);
            if (!mNotJson) stoppedAt(c, "',' or ']'");
            break;
        }
        mOutline.advance();
        c = mOutline.skipWhiteSpace();
        if (c == ']' || c < 0) {
            if (index > first) flush(batchStart, batchEnd, first, index - first);
            if (!mNotJson) stoppedAt(c, "a value");
            break;
        }
        if (index == first) {
            batchStart = mOutline.position();
            mOutline.keep(batchStart);
        }
    }
    mContext = outer;
}

void DrawingLoader::flush(std::uint64_t start, std::uint64_t end, std::size_t first, std::size_t count) {
    JsonProblem problem;
    if (!mReader.elements(mOutline.at(start), static_cast<std::size_t>(end - start), start, first, count, *this, problem)) {
        syntaxFault(problem.text);
    }
}

// --- Faults ---------------------------------------------------------------------------------------

void DrawingLoader::noteDuplicate(const std::string& place, const JsonProblem& problem) {
    if (mDuplicated) return;
    mDuplicated = true;
    std::string where = place;
    for (const JsonStep& step : problem.path) where += step.isKey ? ", " + quotedText(step.key) : indexText(step.index);
    mDuplicateMessage = mSource + ": " + where + ": duplicate key " + quotedText(problem.key);
}

void DrawingLoader::noteFault(Rank rank, std::size_t index, int step, const std::string& place, const std::string& problem) {
    if (mFault.rank != kNoFault && mFault.before(rank, index, step)) return;
    mFault.rank = rank;
    mFault.index = index;
    mFault.step = step;
    mFault.message = mSource + ": " + place + ": " + problem;
}

void DrawingLoader::duplicate(std::size_t element, const JsonProblem& problem, const JsonFacts* handle) {
    std::string place = mContext.prefix + indexText(element);
    std::uint64_t value = 0;
    if (mContext.isObjects && handle != nullptr && parseHandle(handle->text, value))
        place += " (handle " + handleText(value) + ")";
    noteDuplicate(place, problem);
}

ElementUse DrawingLoader::use() const {
    if (mContext.use == ElementUse::kValidateOnly || jsonSettled()) return ElementUse::kValidateOnly;
    if (mContext.use == ElementUse::kObjects && !mayStillMatter(kMakeObject, mNumObjects))
        return ElementUse::kValidateOnly;
    if (mContext.use == ElementUse::kTexts && mSecondPass) return ElementUse::kValidateOnly;
    return mContext.use;
}

// --- Objects ----------------------------------------------------------------------------------

std::string DrawingLoader::objectPlace(std::size_t index, const JsonFacts* handle) const {
    std::string place = "objects" + indexText(index);
    std::uint64_t value = 0;
    if (handle != nullptr && parseHandle(handle->text, value)) place += " (handle " + handleText(value) + ")";
    return place;
}

std::string field(const std::string& place, const char* name) { return place + ", \"" + name + "\""; }

std::size_t DrawingLoader::indexOfObject(OxDbObjectId id) const {
    for (std::int32_t i = 0; i < mDb->numObjects(); ++i)
        if (mDb->objectIdAt(i) == id) return static_cast<std::size_t>(i);
    return 0;
}

void DrawingLoader::object(std::size_t index, const ObjectFacts& facts) {
    mNumObjects = index + 1;
    mObjectsRead = true;
    OxDbObjectId id;
    std::uint64_t handle = 0;
    if (!makeObject(index, facts, id, handle)) return;
    if (mayStillMatter(kFillObject, index)) fillObject(index, facts, id, handle);
}

bool DrawingLoader::makeObject(std::size_t index, const ObjectFacts& facts, OxDbObjectId& id, std::uint64_t& handle) {
    auto fail = [&](const std::string& place, const std::string& problem) {
        noteFault(kMakeObject, index, 0, place, problem);
        return false;
    };
    const JsonFacts* fields = facts.fields;
    if (facts.kind != JsonKind::kObject) return fail(objectPlace(index, nullptr), "must be a JSON object");
    if (facts.hasUnknownKey) return fail(objectPlace(index, nullptr), "unknown field " + quotedText(facts.unknownKey));
    if (!facts.has[ObjectFacts::kHandle]) return fail(objectPlace(index, nullptr), "the field \"handle\" is missing");
    const JsonFacts& handleField = fields[ObjectFacts::kHandle];
    if (handleField.kind != JsonKind::kString || !parseHandle(handleField.text, handle))
        return fail(field(objectPlace(index, nullptr), "handle"), "must be a non-zero hexadecimal text of at most 64 bits");
    const JsonFacts* named = &handleField;
    const OxDbObjectId earlier = mDb->objectIdForHandle(handle);
    if (!earlier.isNull())
        return fail(field(objectPlace(index, named), "handle"),
                    "duplicate handle, also objects" + indexText(indexOfObject(earlier)));

    if (!facts.has[ObjectFacts::kClass]) return fail(objectPlace(index, named), "the field \"class\" is missing");
    const JsonFacts& classField = fields[ObjectFacts::kClass];
    if (classField.kind != JsonKind::kString) return fail(field(objectPlace(index, named), "class"), "must be a text");
    const std::string_view className = classField.text;
    OxRxClass* cls = nullptr;
    if (mLastClass != nullptr && className == mLastClassName) {
        cls = mLastClass;
    } else if (!holdsZero(className)) {
        cls = registeredClass(className);
    }
    if (cls == nullptr)
        return fail(field(objectPlace(index, named), "class"), "unknown class " + quotedText(copyOf(className)));
    if (!cls->isDerivedFrom(OxDbObject::desc()))
        return fail(field(objectPlace(index, named), "class"), quotedText(copyOf(className)) + " is not a database object class");
    if (cls != mLastClass) {
        mLastClass = cls;
        mLastClassName = copyOf(className);
    }

    if (facts.has[ObjectFacts::kName]) {
        if (!cls->isDerivedFrom(OxDbBlockTableRecord::desc()))
            return fail(field(objectPlace(index, named), "name"), "only a block definition (OxDbBlockTableRecord) has a name");
        const JsonFacts& name = fields[ObjectFacts::kName];
        if (name.kind != JsonKind::kString || holdsZero(name.text))
            return fail(field(objectPlace(index, named), "name"), "must be a text without zero characters");
    }
    if (facts.has[ObjectFacts::kBlock]) {
        if (!cls->isDerivedFrom(OxDbBlockReference::desc()))
            return fail(field(objectPlace(index, named), "block"), "only a block reference (OxDbBlockReference) has a block");
        std::uint64_t blockHandle = 0;
        const JsonFacts& block = fields[ObjectFacts::kBlock];
        if (block.kind != JsonKind::kString || !parseHandle(block.text, blockHandle))
            return fail(field(objectPlace(index, named), "block"), "must be the hexadecimal handle of an object");
    }
    if (facts.has[ObjectFacts::kErased] && fields[ObjectFacts::kErased].kind != JsonKind::kBoolean)
        return fail(field(objectPlace(index, named), "erased"), "must be true or false");
    if (facts.has[ObjectFacts::kExtendedData] && fields[ObjectFacts::kExtendedData].kind != JsonKind::kArray)
        return fail(field(objectPlace(index, named), "extendedData"), "must be an array of [code, value] pairs");

    if (!cls->canCreate())
        return fail(field(objectPlace(index, named), "class"),
                    quotedText(copyOf(className)) + " cannot be created (it has no constructor)");
    OxRxObject* made = cls->create();
    if (made == nullptr) throw std::bad_alloc();  // a class that can create, out of memory
    auto* object = static_cast<OxDbObject*>(made);
    const Orma::ErrorStatus status = mDb->addObject(object, id, handle);
    if (status != Orma::eOk) {
        delete object;
        outOfMemoryIf(status);
        return fail(field(objectPlace(index, named), "handle"),
                    std::string("the host refused the object: ") + Orma::statusName(status));
    }
    return true;
}

void DrawingLoader::fillObject(std::size_t index, const ObjectFacts& facts, OxDbObjectId id, std::uint64_t handle) {
    const JsonFacts* fields = facts.fields;
    const JsonFacts* named = &fields[ObjectFacts::kHandle];
    auto fail = [&](int step, const std::string& place, const std::string& problem) {
        noteFault(kFillObject, index, step, place, problem);
    };
    OpenedObject open(id, OxDb::kForWrite);
    if (open.status() != Orma::eOk) {
        fail(kNameStep, objectPlace(index, named), std::string("cannot be opened for write: ") + Orma::statusName(open.status()));
        return;
    }
    OxDbObject* object = open.object();
    if (facts.has[ObjectFacts::kName]) {
        const Orma::ErrorStatus status = static_cast<OxDbBlockTableRecord*>(object)->setName(fields[ObjectFacts::kName].text.data());
        outOfMemoryIf(status);
        if (status != Orma::eOk) {
            fail(kNameStep, field(objectPlace(index, named), "name"), std::string("the host refused it: ") + Orma::statusName(status));
            return;
        }
    }
    if (facts.has[ObjectFacts::kBlock]) {
        std::uint64_t target = 0;
        parseHandle(fields[ObjectFacts::kBlock].text, target);  // checked when the object was made
        mPendingBlocks.push_back(PendingBlock{target, index, id});
    }
    if (facts.has[ObjectFacts::kExtendedData] && !facts.items.empty() && !setExtendedData(index, named, facts, object))
        return;
    if (facts.has[ObjectFacts::kErased] && fields[ObjectFacts::kErased].truth) {
        const Orma::ErrorStatus status = object->erase(true);
        if (status != Orma::eOk)
            fail(kErasedStep, field(objectPlace(index, named), "erased"), std::string("the host refused it: ") + Orma::statusName(status));
    }
    (void)handle;
}

bool DrawingLoader::setExtendedData(std::size_t index, const JsonFacts* named, const ObjectFacts& facts,
                                    OxDbObject* object) {
    mNodes.clear();
    mNodes.reserve(facts.items.size());
    mApplications.clear();
    mItemsInPart = 0;
    mItemNamed = named;
    for (std::size_t i = 0; i < facts.items.size(); ++i)
        if (!appendItem(index, i, facts.items[i])) return false;
    // Places are named only for a fault: a million objects load without one.
    auto fail = [&](const std::string& problem) {
        noteFault(kFillObject, index, kExtendedDataStep, field(objectPlace(index, named), "extendedData"), problem);
        return false;
    };
    if (mItemsInPart == 0)
        return fail("the part of application " + quotedText(copyOf(mApplications.back())) + " holds no items");
    for (std::size_t i = 0; i + 1 < mNodes.size(); ++i) mNodes[i].next = &mNodes[i + 1];
    mNodes.back().next = nullptr;
    const Orma::ErrorStatus status = object->setExtendedData(mNodes.data());
    outOfMemoryIf(status);
    switch (status) {
    case Orma::eOk: return true;
    case Orma::eExtendedDataTooLarge:
        return fail("more than the host's limit of " + std::to_string(OxDb::kMaxExtendedDataBytes) +
                    " bytes per object (eExtendedDataTooLarge)");
    default: return fail(std::string("the host refused it: ") + Orma::statusName(status));
    }
}

bool DrawingLoader::appendItem(std::size_t index, std::size_t item, const ItemFacts& facts) {
    auto fail = [&](const std::string& problem) {
        noteFault(kFillObject, index, kExtendedDataStep,
                  field(objectPlace(index, mItemNamed), "extendedData") + indexText(item), problem);
        return false;
    };
    if (facts.facts.kind != JsonKind::kArray || facts.facts.elements != 2) return fail("must be a [code, value] pair");
    std::int64_t code = 0;
    if (!integerIn(facts.code, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max(), code))
        return fail("the code must be an integer from -32768 to 32767");
    const OxXd::ValueType type = OxXd::valueTypeOf(static_cast<int>(code));
    const auto codeText = [code] { return std::to_string(code); };
    if (type == OxXd::ValueType::kNone) return fail("unknown code " + codeText());
    if (mApplications.empty() && code != OxXd::kApplicationName)
        return fail("extended data must start with a 1001 item naming its application");

    const JsonFacts& value = facts.value;
    ResultBuffer node;
    node.next = nullptr;
    node.type = static_cast<std::int16_t>(code);
    std::memset(&node.value, 0, sizeof node.value);
    switch (type) {
    case OxXd::ValueType::kText: {
        if (value.kind != JsonKind::kString || holdsZero(value.text))
            return fail("the value of code " + codeText() + " must be a text without zero characters");
        if (code == OxXd::kApplicationName) {
            if (!mApplications.empty() && mItemsInPart == 0)
                return fail("the part of application " + quotedText(copyOf(mApplications.back())) + " holds no items");
            for (const std::string_view earlier : mApplications)
                if (earlier == value.text) return fail("application " + quotedText(copyOf(value.text)) + " has a second part");
            if (!mDb->isApplicationRegistered(value.text.data()))
                return fail("application " + quotedText(copyOf(value.text)) +
                            " is not registered (add it to \"registeredApplications\")");
            mApplications.push_back(value.text);
            mItemsInPart = 0;
        } else {
            ++mItemsInPart;
        }
        // The host only reads the list; the text lives in the reader's storage meanwhile.
        node.value.text = const_cast<char*>(value.text.data());
        break;
    }
    case OxXd::ValueType::kPoint:
        if (value.kind != JsonKind::kArray || !value.isPoint)
            return fail("the value of code " + codeText() + " must be a point [x, y, z] of numbers");
        std::memcpy(node.value.point, value.point, sizeof node.value.point);
        ++mItemsInPart;
        break;
    case OxXd::ValueType::kReal:
        if (value.kind != JsonKind::kNumber) return fail("the value of code " + codeText() + " must be a number");
        node.value.real = value.number.real;
        ++mItemsInPart;
        break;
    case OxXd::ValueType::kInt16:
    case OxXd::ValueType::kInt32: {
        const bool wide = type == OxXd::ValueType::kInt32;
        const std::int64_t low = wide ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int16_t>::min();
        const std::int64_t high = wide ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int16_t>::max();
        std::int64_t number = 0;
        if (!integerIn(value, low, high, number))
            return fail("the value of code " + codeText() + " must be an integer from " + std::to_string(low) + " to " +
                        std::to_string(high));
        if (wide) node.value.int32 = static_cast<std::int32_t>(number);
        else node.value.int16 = static_cast<std::int16_t>(number);
        ++mItemsInPart;
        break;
    }
    case OxXd::ValueType::kNone: break;
    }
    mNodes.push_back(node);
    return true;
}

void DrawingLoader::resolveBlocks() {
    for (const PendingBlock& pending : mPendingBlocks) {
        if (!mayStillMatter(kFillObject, pending.index)) return;
        const OxDbObjectId target = mDb->objectIdForHandle(pending.handle);
        // The object is named by its handle; it was made, so its handle field is good.
        OpenedObject open(pending.id, OxDb::kForWrite, /*openErased=*/true);
        const std::string named = "objects" + indexText(pending.index) + " (handle " +
                                  handleText(open.object() != nullptr ? open.object()->handle() : 0) + "), \"block\"";
        if (target.isNull()) {
            noteFault(kFillObject, pending.index, kBlockStep, named,
                      "names no object of the drawing (handle " + handleText(pending.handle) + ")");
            continue;
        }
        const Orma::ErrorStatus status =
            open.status() != Orma::eOk ? open.status()
                                       : static_cast<OxDbBlockReference*>(open.object())->setBlockTableRecord(target);
        outOfMemoryIf(status);
        if (status != Orma::eOk)
            noteFault(kFillObject, pending.index, kBlockStep, named, std::string("the host refused it: ") + Orma::statusName(status));
    }
}

// --- Registered applications --------------------------------------------------------------------

void DrawingLoader::text(std::size_t index, const JsonFacts& facts) {
    if (mApplicationsLate || (mObjectsRead && !mSecondPass)) {
        // Registered in the second pass, before the objects.
        mApplicationsLate = true;
        if (mLateApplications.size() == index) {
            mLateApplications.push_back(copyOf(facts.text));
            mLateApplicationIsText.push_back(facts.kind == JsonKind::kString);
        }
        return;
    }
    registerApplication(index, facts);
}

void DrawingLoader::registerApplication(std::size_t index, const JsonFacts& facts) {
    if (!mayStillMatter(kApplications, index)) return;
    const std::string place = "\"registeredApplications\"" + indexText(index);
    if (facts.kind != JsonKind::kString) {
        noteFault(kApplications, index, 0, place, "must be a text");
        return;
    }
    const std::string name = copyOf(facts.text);
    if (!holdsZero(name) && mDb->isApplicationRegistered(name.c_str())) {
        noteFault(kApplications, index, 0, place, quotedText(name) + " is listed twice");
        return;
    }
    OxDbRegAppTableRecord* record = nullptr;
    const Orma::ErrorStatus status =
        holdsZero(name) ? Orma::eBadApplicationName
                        : OxDbSymbolUtilities::servicesPtr106()->makeApplicationRecord(record, name.c_str(), mDb.get());
    if (record != nullptr) record->close();
    outOfMemoryIf(status);
    if (status != Orma::eOk)
        noteFault(kApplications, index, 0, place, quotedText(name) + " cannot be registered: " + Orma::statusName(status));
}

}  // namespace

LoadSettings::LoadSettings() : windowBytes(JsonOutline::kDefaultWindowBytes), batchBytes(kBatchBytes) {}

DrawingFileResult loadDrawingFrom(ByteSource& source, const std::string& sourceName,
                                  std::unique_ptr<OxDbDatabase>& database, const LoadSettings& settings) {
    database.reset();
    DrawingFileResult result;
    try {
        JsonOutline outline(source, settings.windowBytes);
        std::unique_ptr<JsonPieceReader> own;
        if (settings.reader == nullptr) own = makeJsonPieceReader();
        JsonPieceReader& reader = settings.reader != nullptr ? *settings.reader : *own;
        DrawingLoader loader(sourceName, outline, reader, settings.batchBytes > 0 ? settings.batchBytes : 1);
        result = loader.load(database);
    } catch (const std::bad_alloc&) {
        database.reset();
        result.status = DrawingFileStatus::kOutOfMemory;
        result.message.clear();  // a message would need memory too
    }
    return result;
}

DrawingFileResult loadDrawingText(const std::string& text, const std::string& sourceName,
                                  std::unique_ptr<OxDbDatabase>& database) {
    TextSource source(text.data(), text.size());
    return loadDrawingFrom(source, sourceName, database);
}
