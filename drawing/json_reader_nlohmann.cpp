// The reader of pieces on nlohmann-json: each piece, or each batch of array elements as one
// array, is parsed into a small document tree by the strict parser of json_document.h, and the
// facts are taken from the tree. Batches are kept small, since a tree costs many times its text.
#include <cstring>
#include <string>

#include "json_document.h"
#include "json_pieces.h"

namespace {

using nlohmann::json;

// Expects the facts' number freshly reset, since only the member that fits the form is set,
// besides real.
void numberFacts(const json& value, JsonNumber& number) {
    // Must come before the is_number_integer() test, which is true for unsigned values too. The
    // parser stores integers without a minus sign as unsigned, so 5 arrives here and becomes
    // kSigned, while 9223372036854775808, one above INT64_MAX, becomes kUnsigned.
    if (value.is_number_unsigned()) {
        const std::uint64_t u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT64_MAX)) {
            number.form = JsonNumber::Form::kSigned;
            number.signedValue = static_cast<std::int64_t>(u);
        } else {
            number.form = JsonNumber::Form::kUnsigned;
            number.unsignedValue = u;
        }
    } else if (value.is_number_integer()) {
        number.form = JsonNumber::Form::kSigned;
        number.signedValue = value.get<std::int64_t>();
    } else {
        number.form = JsonNumber::Form::kReal;
    }
    // Set for every form; integers beyond 2^53 may be rounded here, so exact values must come from
    // the integer members.
    number.real = value.get<double>();
}

void factsOf(const json& value, JsonFacts& facts) {
    // Callers reuse their facts, so nothing of an earlier value may remain.
    facts = JsonFacts();
    switch (value.type()) {
    case json::value_t::null:
    case json::value_t::discarded: facts.kind = JsonKind::kNull; break;
    case json::value_t::boolean:
        facts.kind = JsonKind::kBoolean;
        facts.truth = value.get<bool>();
        break;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        facts.kind = JsonKind::kNumber;
        numberFacts(value, facts.number);
        break;
    case json::value_t::string: {
        facts.kind = JsonKind::kString;
        const std::string& text = value.get_ref<const std::string&>();
        // The view points into the tree, not at a copy: it ends when the tree is parsed into
        // again. Its length counts zero characters inside the text, and std::string supplies the
        // terminating zero.
        facts.text = std::string_view(text.data(), text.size());
        break;
    }
    case json::value_t::array:
    case json::value_t::binary:
        facts.kind = JsonKind::kArray;
        facts.elements = value.size();
        // The size is tested first, so the indexing stays in range. [1, 2.5, 3] is a point; [1, 2,
        // "3"] is just an array of 3 elements.
        facts.isPoint = value.size() == 3 && value[0].is_number() && value[1].is_number() && value[2].is_number();
        if (facts.isPoint)
            for (int i = 0; i < 3; ++i) facts.point[i] = value[static_cast<std::size_t>(i)].get<double>();
        break;
    case json::value_t::object: facts.kind = JsonKind::kObject; break;
    }
}

void objectFacts(const json& value, ObjectFacts& facts) {
    facts.clear();
    // An element that is not an object yields its kind alone, with every has flag false.
    if (!value.is_object()) {
        JsonFacts kind;
        factsOf(value, kind);
        facts.kind = kind.kind;
        return;
    }
    facts.kind = JsonKind::kObject;
    // Keys come in byte order, so the first unknown one is the least.
    for (const auto& field : value.items()) {
        int known = -1;
        for (int f = 0; f < ObjectFacts::kNumFields; ++f)
            if (field.key() == ObjectFacts::kFieldNames[f]) known = f;
        if (known < 0) {
            // With the unknown keys "zeta" and "colour", "colour" comes first and is kept; later
            // ones are ignored.
            if (!facts.hasUnknownKey) {
                facts.hasUnknownKey = true;
                facts.unknownKey = field.key();
            }
            continue;
        }
        facts.has[known] = true;
        factsOf(field.value(), facts.fields[known]);
        if (known == ObjectFacts::kExtendedData && field.value().is_array()) {
            for (const json& item : field.value()) {
                // Every item gets an entry, even a malformed one, so positions in items match
                // those in the array. Code and value stay at their null defaults unless the item
                // is an array of exactly two.
                facts.items.emplace_back();
                ItemFacts& itemFacts = facts.items.back();
                factsOf(item, itemFacts.facts);
                if (item.is_array() && item.size() == 2) {
                    factsOf(item[0], itemFacts.code);
                    factsOf(item[1], itemFacts.value);
                }
            }
        }
    }
}

// Gives the element's "handle" only when it is a text; has tells that apart from empty facts. The
// text is a view into the element, which must outlive it.
JsonFacts handleOf(const json& element, bool& has) {
    JsonFacts facts;
    has = false;
    if (!element.is_object()) return facts;
    const auto handle = element.find("handle");
    if (handle == element.end() || !handle->is_string()) return facts;
    has = true;
    factsOf(*handle, facts);
    return facts;
}

// Keeps the last parsed tree as a member, because the facts handed out view its strings; each call
// to value() or elements() replaces it.
class NlohmannReader : public JsonPieceReader {
public:
    bool value(const char* text, std::size_t size, std::uint64_t offset, std::size_t depth, JsonFacts& facts,
               JsonProblem& problem) override {
        JsonDocumentError error;
        if (!parseJsonDocument(text, size, depth, mDocument, error)) return report(error, offset, problem);
        factsOf(mDocument, facts);
        return true;
    }

    bool elements(const char* text, std::size_t size, std::uint64_t offset, std::size_t depth, std::size_t first,
                  std::size_t count, ElementSink& sink, JsonProblem& problem) override {
        // The elements come with commas but without brackets, so they are wrapped to form one
        // document. An empty piece becomes [], which agrees with a count of 0.
        mBatch.assign(1, '[');
        mBatch.append(text, size);
        mBatch += ']';
        JsonDocumentError error;
        // The batch's brackets stand for the array at `depth`.
        const bool parsed = parseJsonDocument(mBatch.data(), mBatch.size(), depth > 0 ? depth - 1 : 0, mDocument, error);
        // The batch starts one byte before the piece, with the bracket added.
        if (!parsed && error.notJson) return report(error, offset - 1, problem);
        // The first step of the path is the index in the batch array. A path of 2, "a", 0 becomes
        // element 2 with the path "a", 0. The element is counted within this batch, without adding
        // first, unlike the numbers given to the sink.
        if (!parsed && error.tooDeep) {
            problem = JsonProblem();
            problem.kind = JsonProblem::Kind::kTooDeep;
            if (!error.path.empty()) {
                problem.element = error.path.front().index;
                problem.path.assign(error.path.begin() + 1, error.path.end());
            }
            problem.hasHandle = error.hasHandle;
            problem.handle = error.handle;
            return false;
        }
        // The tree must hold as many elements as the caller counted, or the numbers passed to the
        // sink would be off.
        if (!mDocument.is_array() || mDocument.size() != count) {
            problem.kind = JsonProblem::Kind::kSyntax;
            problem.text = "parse error at byte " + std::to_string(offset + 1) + ": the elements of an array are broken";
            return false;
        }
        // The value count means no duplicate, as k never reaches it.
        std::size_t duplicateIn = count;
        if (!parsed && !error.path.empty()) duplicateIn = error.path.front().index;
        for (std::size_t k = 0; k < count; ++k) {
            const json& element = mDocument[k];
            if (k == duplicateIn) {
                // The caller's problem carries the duplicate to the sink, so it may be filled even
                // when elements() returns true.
                problem.kind = JsonProblem::Kind::kDuplicate;
                problem.key = error.key;
                problem.path.assign(error.path.begin() + 1, error.path.end());
                bool hasHandle = false;
                const JsonFacts handle = handleOf(element, hasHandle);
                // The handle lives on this stack frame, so the sink must not keep the pointer
                // after the call.
                sink.duplicate(first + k, problem, hasHandle ? &handle : nullptr);
                continue;
            }
            // Asked anew for each element, so a sink may change its mind in the middle of a batch.
            switch (sink.use()) {
            case ElementUse::kObjects:
                objectFacts(element, mObject);
                sink.object(first + k, mObject);
                break;
            case ElementUse::kTexts: {
                JsonFacts facts;
                factsOf(element, facts);
                sink.text(first + k, facts);
                break;
            }
            case ElementUse::kValidateOnly: break;
            }
        }
        return true;
    }

private:
    // Turns the parser's error into a problem whose byte numbers count from the start of the whole
    // document, and returns false so that value() and elements() can return its result directly.
    static bool report(const JsonDocumentError& error, std::uint64_t offset, JsonProblem& problem) {
        problem = JsonProblem();
        if (error.tooDeep) {
            problem.kind = JsonProblem::Kind::kTooDeep;
            problem.path = error.path;
        } else if (error.notJson) {
            problem.kind = JsonProblem::Kind::kSyntax;
            // Positions count from 0 but messages from 1. In value(), offset 100 and position 4
            // give "byte 105". In elements() the offset arrives one lower to make up for the added
            // bracket; at offset 0 it wraps, and adding the position wraps it back.
            const std::uint64_t at = offset + error.position;
            // Tested first, because the parser's text for bytes after the document also begins
            // with "byte ". In the last branch the parser's own number is dropped and its reason
            // kept from the first colon on, which that form of message must contain.
            if (error.afterDocument)
                problem.text = "parse error at byte " + std::to_string(at + 1) + ": more than one value";
            else if (error.problem.compare(0, 5, "byte ") == 0)
                problem.text = "byte " + std::to_string(at + 1) + " is a zero byte, which JSON text cannot hold";
            else
                problem.text = "parse error at byte " + std::to_string(at + 1) +
                               error.problem.substr(error.problem.find(':'));
        } else {
            problem.kind = JsonProblem::Kind::kDuplicate;
            problem.key = error.key;
            problem.path = error.path;
        }
        return false;
    }

    json mDocument;
    std::string mBatch;
    // Reused for each element, so what the sink receives is overwritten by the next one.
    ObjectFacts mObject;
};

// Takes the elements a description reads, and does nothing with them.
class DiscardingSink : public ElementSink {
public:
    void object(std::size_t, const ObjectFacts&) override {}
    void text(std::size_t, const JsonFacts&) override {}
    void duplicate(std::size_t, const JsonProblem&, const JsonFacts*) override {}
    ElementUse use() const override { return ElementUse::kValidateOnly; }
};

}  // namespace

// Runs the same code as a normal read, on a reader of its own, so the wording and byte numbers
// agree with it and no other reader's facts are disturbed.
bool describeNotJson(const char* text, std::size_t size, std::uint64_t offset, std::size_t depth,
                     const std::size_t* elements, JsonProblem& problem) {
    NlohmannReader reader;
    JsonProblem found;
    bool read;
    if (elements != nullptr) {
        DiscardingSink sink;
        read = reader.elements(text, size, offset, depth, 0, *elements, sink, found);
    } else {
        JsonFacts facts;
        read = reader.value(text, size, offset, depth, facts, found);
    }
    // A duplicate key makes value() return false as well, but such text is still JSON; problem is
    // then left untouched.
    if (read || found.kind == JsonProblem::Kind::kDuplicate) return false;
    problem = std::move(found);
    return true;
}

std::unique_ptr<JsonPieceReader> makeNlohmannPieceReader() { return std::make_unique<NlohmannReader>(); }

#if !defined(ORMA_DRAWING_SIMDJSON)
// Defined here only without ORMA_DRAWING_SIMDJSON, since a program may hold just one definition of
// it.
std::unique_ptr<JsonPieceReader> makeJsonPieceReader() { return makeNlohmannPieceReader(); }
#endif
