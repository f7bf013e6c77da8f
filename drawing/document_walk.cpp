/*
 * Reads the top level of a JSON text through the outline's cursor and passes its values to the
 * reader: a single value through readPiece(), an array through streamArray(), which joins
 * neighbouring elements into batches for flush(). While a batch is read the reader calls back into
 * object(), text(), duplicate() and use(), which take the array's use and place from mContext, set
 * by streamArray() for as long as the array lasts. Bytes meant for the reader are marked with
 * keep() before the cursor skips them. Faults gather in mFaults, and mFaults.stopped() is what
 * tells the loops to leave off.
 */
#include "document_walk.h"

#include "drawing/handle_text.h"
#include "text/message_text.h"

namespace {

std::string indexText(std::size_t index) { return "[" + std::to_string(index) + "]"; }

// sizeof counts the closing zero too, so walk() takes one off and compares 3 bytes.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

}  // namespace

// The byte `c` at the cursor is not what the grammar wants there.
bool DocumentWalk::stoppedAt(int c, const char* expected) {
    // Messages count bytes from 1: a fault at offset 0 is byte 1.
    const std::uint64_t byte = mOutline.position() + 1;
    // A failed read says nothing about the JSON, so it is noted apart. It and the end of the text
    // are codes, not characters, and must be dealt with before `c` is cast to one.
    if (c == JsonOutline::kFailed) {
        mFaults.cannotRead(mOutline.problem());
        return false;
    }
    if (c == JsonOutline::kEnd)
        mFaults.notJson("parse error at byte " + std::to_string(byte) + ": the text ends where " + expected + " should be");
    else if (c == 0)
        mFaults.notJson("byte " + std::to_string(byte) + " is a zero byte, which JSON text cannot hold");
    else
        mFaults.notJson("parse error at byte " + std::to_string(byte) + ": " +
                        quotedText(std::string(1, static_cast<char>(c))) + " where " + expected + " should be");
    // The result is false on each path, so a caller can report and give up in one return.
    return false;
}

// `zeroAt` is what skipValue() left on failure: one of the outline's codes, or the offset of a
// zero byte, so that 41 is reported as byte 42. The cursor need not be at that byte, which is why
// its position is not used for it.
bool DocumentWalk::stoppedAtSkip(std::int64_t zeroAt, const char* inside) {
    if (zeroAt == JsonOutline::kFailed) return stoppedAt(JsonOutline::kFailed, inside);
    if (zeroAt == JsonOutline::kEnd)
        mFaults.notJson("parse error at byte " + std::to_string(mOutline.position() + 1) + ": the text ends inside " + inside);
    else
        mFaults.notJson("byte " + std::to_string(zeroAt + 1) + " is a zero byte, which JSON text cannot hold");
    return false;
}

void DocumentWalk::walk() {
    // Keys left from an earlier walk would pass for duplicates in this one.
    mTopKeys.clear();
    // A UTF-8 byte-order mark, as some editors put before a text, is read past; positions in
    // messages still count it.
    mOutline.skipIfNext(kByteOrderMark, sizeof kByteOrderMark - 1);
    int c = mOutline.skipWhiteSpace();
    if (c == '{') {
        mParts.rootObject();
        walkTopObject();
    } else if (c == '[') {
        // The context's use stays kValidateOnly, so the elements of a root array are checked but
        // never reach the parts. Its level is 1; an array that is a field of the root object is at
        // level 2.
        ArrayContext context;
        context.prefix = "the document";
        context.depth = 1;
        streamArray(context);
    } else if (c < 0 && c != JsonOutline::kFailed) {
        // The text is empty or white space alone. A failed read is kept out of this branch, or it
        // would be reported as an empty document.
        mFaults.notJson("parse error at byte " + std::to_string(mOutline.position() + 1) + ": the text holds no JSON value");
        return;
    } else {
        JsonFacts facts;
        readPiece(facts, "the document", 0);
    }
    // After a fault the cursor may be in the middle of the document, and the check below would
    // take the rest for text that follows it.
    if (mFaults.stopped()) return;
    c = mOutline.skipWhiteSpace();
    if (c == JsonOutline::kEnd) return;
    if (c == JsonOutline::kFailed) {
        stoppedAt(c, "");
        return;
    }
    mFaults.notJsonMessage("after the document: byte " + std::to_string(mOutline.position() + 1) + " is " +
                           (c == 0 ? std::string("a zero byte") : quotedText(std::string(1, static_cast<char>(c)))) +
                           "; only white space may follow the document");
}

void DocumentWalk::walkTopObject() {
    mOutline.advance();
    int c = mOutline.skipWhiteSpace();
    if (c == '}') {
        mOutline.advance();
        return;
    }
    // Each round begins with `c` as the byte under the cursor, where a key must open. After a
    // comma that holds as well, so {"a":1,} stops at the brace with "a key" expected.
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
        // In {"a":1,"a":2} the first insert gives true and the second false: the repeated key is
        // noted, and its value is still read so that the cursor gets past it and its JSON is
        // checked.
        const bool given = mTopKeys.insert(key).second;
        if (!given) {
            JsonProblem problem;
            problem.key = key;
            mFaults.duplicate("the document", problem);
        }
        readTopValue(key, given);
        // readTopValue() returns nothing; whether to go on is known from the faults alone.
        if (mFaults.stopped()) return;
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

// A key of the top level, at its opening quote: a plain one is taken as it is, any other is
// read by the reader, which resolves its escapes and checks it.
bool DocumentWalk::readKey(std::string& key) {
    // The start is remembered as a position, not a pointer, and turned into an address only after
    // the skip, which may read more of the file into the window.
    const std::uint64_t start = mOutline.position();
    mOutline.keep(start);
    std::int64_t zeroAt = 0;
    if (!mOutline.skipValue(zeroAt)) return stoppedAtSkip(zeroAt, "a key");
    const std::size_t size = static_cast<std::size_t>(mOutline.position() - start);
    const char* bytes = mOutline.at(start);
    bool plain = true;
    // The size includes both quotes. For "ab" it is 4: bytes 1 and 2 are looked at, and 2
    // characters are taken from byte 1.
    for (std::size_t i = 1; i + 1 < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // A backslash needs resolving, a control character is not allowed in a JSON string, and
        // bytes from 0x80 up need their UTF-8 checked; these are left to the reader.
        if (b == '\\' || b < 0x20 || b >= 0x80) plain = false;
    }
    if (plain) {
        key.assign(bytes + 1, size - 2);
        return true;
    }
    JsonFacts facts;
    JsonProblem problem;
    if (!mReader.value(bytes, size, start, 1, facts, problem)) {
        mFaults.notJson(problem.text);
        return false;
    }
    key.assign(facts.text.data(), facts.text.size());
    return true;
}

// The value of the top-level field `key`, at its first byte; the value of a key `given` before
// is only checked.
void DocumentWalk::readTopValue(const std::string& key, bool given) {
    const bool isArray = mOutline.peek() == '[';
    ArrayContext context;
    context.prefix = "the document";
    context.depth = 2;
    // For a repeated key field() is not called and the use stays kValidateOnly, so the parts hear
    // of a field once, with its first value.
    if (given) {
        context.use = mParts.field(key, isArray);
        context.isObjects = key == "objects";
        context.prefix = context.isObjects ? "objects" : quotedText(key);
    }
    if (isArray) {
        streamArray(context);
        return;
    }
    JsonFacts facts;
    if (readPiece(facts, context.prefix, 1) && given) mParts.fieldValue(key, facts);
}

// The place of an array or object nested too deeply: the piece's place, and the field of the
// piece it lies in when the piece is an object (the rest of the way would be a long list of
// levels).
void DocumentWalk::tooDeep(std::string place, const JsonProblem& problem) {
    if (!problem.path.empty() && problem.path.front().isKey) place += ", " + quotedText(problem.path.front().key);
    mFaults.tooDeep(place);
}

// Reads the value at the cursor, inside `depth` levels, as one piece; false when it is not JSON,
// is nested too deeply or has a duplicate.
bool DocumentWalk::readPiece(JsonFacts& facts, const std::string& prefix, std::size_t depth) {
    const std::uint64_t start = mOutline.position();
    mOutline.keep(start);
    std::int64_t zeroAt = 0;
    if (!mOutline.skipValue(zeroAt)) return stoppedAtSkip(zeroAt, "a value");
    JsonProblem problem;
    const std::size_t size = static_cast<std::size_t>(mOutline.position() - start);
    if (mReader.value(mOutline.at(start), size, start, depth, facts, problem)) return true;
    // The reader describes the problem but does not note it, so each kind is passed to the
    // matching fault here.
    switch (problem.kind) {
    case JsonProblem::Kind::kSyntax: mFaults.notJson(problem.text); break;
    case JsonProblem::Kind::kTooDeep: tooDeep(prefix, problem); break;
    case JsonProblem::Kind::kDuplicate: mFaults.duplicate(prefix, problem); break;
    }
    return false;
}

// The array at the cursor, its elements found by the outline and handed to the reader in
// batches.
void DocumentWalk::streamArray(const ArrayContext& context) {
    // Put back on each way out, so that the sink's methods do not go on naming places in an array
    // that has ended.
    const ArrayContext outer = mContext;
    mContext = context;
    mOutline.advance();
    int c = mOutline.skipWhiteSpace();
    if (c == ']') {
        mOutline.advance();
        mContext = outer;
        return;
    }
    // `index` counts the elements skipped whole and `first` is the number of the batch's first
    // one, so index - first elements are waiting. batchEnd is the end of the last whole element,
    // which leaves a comma or a broken element out of the batch.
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
        // With mBatchBytes at 10, 1234,5678 is 9 bytes and waits; a further ,9 makes it 11, and
        // three elements go out together. A broken element sends off the whole ones before it
        // first, so that faults are noted in file order.
        if (index > first && (!skipped || batchEnd - batchStart >= mBatchBytes)) {
            flush(batchStart, batchEnd, first, index - first);
            first = index;
        }
        // Asked before the broken element is reported: a fault found in the batch lies earlier in
        // the file and has ended the walk already.
        if (mFaults.stopped()) break;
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
            if (!mFaults.stopped()) stoppedAt(c, "',' or ']'");
            break;
        }
        mOutline.advance();
        c = mOutline.skipWhiteSpace();
        // A comma must be followed by a value, so [1,] stops at the bracket. The waiting elements
        // are read first here too.
        if (c == ']' || c < 0) {
            if (index > first) flush(batchStart, batchEnd, first, index - first);
            if (!mFaults.stopped()) stoppedAt(c, "a value");
            break;
        }
        // Only after a flush does a new batch start here. While elements are waiting the kept
        // start must stay where it is, or their bytes could leave the window before they are read.
        if (index == first) {
            batchStart = mOutline.position();
            mOutline.keep(batchStart);
        }
    }
    mContext = outer;
}

void DocumentWalk::flush(std::uint64_t start, std::uint64_t end, std::size_t first, std::size_t count) {
    JsonProblem problem;
    if (mReader.elements(mOutline.at(start), static_cast<std::size_t>(end - start), start, mContext.depth, first, count,
                         *this, problem))
        return;
    // Duplicates come through duplicate() during the call, so what is left here is a nesting or a
    // syntax problem.
    if (problem.kind != JsonProblem::Kind::kTooDeep) {
        mFaults.notJson(problem.text);
        return;
    }
    // problem.element counts within the batch: element 4 of a batch that starts at 120 is named as
    // [124].
    std::string place = mContext.prefix + indexText(first + problem.element);
    std::uint64_t value = 0;
    if (mContext.isObjects && problem.hasHandle && parseHandle(problem.handle, value))
        place += " (handle " + handleText(value) + ")";
    tooDeep(place, problem);
}

void DocumentWalk::object(std::size_t element, const ObjectFacts& facts) { mParts.object(element, facts); }

void DocumentWalk::text(std::size_t element, const JsonFacts& facts) { mParts.text(element, facts); }

// `element` counts from the start of the array, as flush() gave the reader `first`, so nothing is
// added to it. The handle may be null, and it is named only if it parses.
void DocumentWalk::duplicate(std::size_t element, const JsonProblem& problem, const JsonFacts* handle) {
    std::string place = mContext.prefix + indexText(element);
    std::uint64_t value = 0;
    if (mContext.isObjects && handle != nullptr && parseHandle(handle->text, value))
        place += " (handle " + handleText(value) + ")";
    mFaults.duplicate(place, problem);
}

ElementUse DocumentWalk::use() const {
    // Once the JSON faults have settled the result, the values no longer matter and the rest is
    // read for its syntax alone.
    if (mContext.use == ElementUse::kValidateOnly || mFaults.jsonSettled()) return ElementUse::kValidateOnly;
    return mParts.use(mContext.use);
}
