// The reader of pieces on simdjson's On-Demand API: a batch of array elements is copied with
// brackets around it into one padded buffer and walked once, each value read as the walk
// reaches it, straight into facts. On-Demand checks only what is walked, so every value is
// walked, also those the loader has no use for, and keys are compared for duplicates as they
// come. Texts are taken raw and their escapes resolved here, straight into one arena per
// batch, each with a zero after it, since the loader hands them to the host as zero-terminated
// texts (text/json_text.h resolves them). The parser's own way of resolving them (get_string,
// unescaped_key) writes into a buffer it allocates without telling when that fails: it reports
// success and writes through a null pointer; resolving the escapes here leaves that buffer
// unused, so memory that runs out is only ever reported. A piece the parser refuses is
// described by the nlohmann-json reader, so that every build names a fault alike.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include <simdjson.h>

#include "json_pieces.h"
#include "text/json_text.h"

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

// The library picks its implementation for this processor on first use, with allocations that
// cannot fail softly; done while the program starts, before anything can run out of memory.
const bool kImplementationChosen = simdjson::get_active_implementation() != nullptr;

// Elements are read in batches of about this many bytes.
constexpr std::size_t kBatchBytes = std::size_t(1) << 20;

bool isJsonNumberText(std::string_view text) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i > start;
    };
    if (i < text.size() && text[i] == '-') ++i;
    if (i < text.size() && text[i] == '0') ++i;
    else if (!digits()) return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == text.size();
}

const char* describe(error_code error) {
    switch (error) {
    case simdjson::TAPE_ERROR:
    case simdjson::INCOMPLETE_ARRAY_OR_OBJECT:
        return "a comma, colon, bracket, brace or value is missing or out of place";
    case simdjson::STRING_ERROR: return "invalid text: a bad escape or \\u code";
    case simdjson::UNESCAPED_CHARS: return "invalid text: a control character must be escaped";
    case simdjson::UNCLOSED_STRING: return "invalid text: it is not closed";
    case simdjson::UTF8_ERROR: return "invalid text: it is not UTF-8";
    case simdjson::NUMBER_ERROR: return "invalid number";
    case simdjson::DEPTH_ERROR: return "values nested too deeply";
    case simdjson::INCORRECT_TYPE:
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR: return "invalid literal";
    case simdjson::EMPTY: return "no value";
    default: return simdjson::error_message(error);
    }
}

// Why a walk stopped.
struct Stop {
    error_code error = simdjson::SUCCESS;
    std::string number;  // the text of a number beyond the range of a double
};

class SimdjsonReader : public JsonPieceReader {
public:
    bool value(const char* text, std::size_t size, std::uint64_t offset, std::size_t depth, JsonFacts& facts,
               JsonProblem& problem) override {
        // In brackets, since the API reads a document that is one scalar only by its type.
        load(text, size, true);
        mDuplicate = false;
        mPath.clear();
        mDepth = depth;
        od::document document;
        od::array array;
        Stop stop;
        std::size_t count = 0;
        error_code error = mParser.iterate(mBuffer.data(), mLength, mBuffer.size()).get(document);
        mIterated = !error;
        if (!error) error = document.get_array().get(array);
        if (!error) {
            for (auto element : array) {
                od::value value;
                if ((error = element.get(value))) break;
                if (++count > 1) break;
                readValue(value, facts, stop);
                if (stop.error) break;
            }
        }
        if (!error) error = stop.error;
        if (!error && (count != 1 || !atEnd(document))) error = simdjson::TAPE_ERROR;
        if (error) return fail(document, error, stop, text, size, offset, depth, nullptr, problem);
        if (mDuplicate) {
            problem = mProblem;
            return false;
        }
        return true;
    }

    bool elements(const char* text, std::size_t size, std::uint64_t offset, std::size_t depth, std::size_t first,
                  std::size_t count, ElementSink& sink, JsonProblem& problem) override {
        load(text, size, true);
        od::document document;
        od::array array;
        Stop stop;
        error_code error = mParser.iterate(mBuffer.data(), mLength, mBuffer.size()).get(document);
        mIterated = !error;
        if (!error) error = document.get_array().get(array);
        std::size_t k = 0;
        if (!error) {
            for (auto element : array) {
                od::value value;
                error = element.get(value);
                if (error) break;
                if (k == count) {
                    error = simdjson::TAPE_ERROR;
                    break;
                }
                mDuplicate = false;
                mHasElementHandle = mElementHandleSeen = false;
                mPath.clear();
                mArena.clear();
                mDepth = depth;
                const ElementUse use = sink.use();
                if (use == ElementUse::kObjects) {
                    readObject(value, mObject, stop);
                } else {
                    readValue(value, mFacts, stop);
                }
                if (stop.error) break;
                if (mDuplicate) {
                    // The element is named by its first "handle" when that is a text, however
                    // the element was read.
                    const JsonFacts* handle = nullptr;
                    if (use == ElementUse::kObjects) {
                        if (mObject.kind == JsonKind::kObject && mObject.has[ObjectFacts::kHandle] &&
                            mObject.fields[ObjectFacts::kHandle].kind == JsonKind::kString)
                            handle = &mObject.fields[ObjectFacts::kHandle];
                    } else if (mHasElementHandle) {
                        handle = &mElementHandle;
                    }
                    sink.duplicate(first + k, mProblem, handle);
                } else if (use == ElementUse::kObjects) {
                    sink.object(first + k, mObject);
                } else if (use == ElementUse::kTexts) {
                    sink.text(first + k, mFacts);
                }
                ++k;
            }
        }
        if (!error) error = stop.error;
        if (!error && (k != count || !atEnd(document))) error = simdjson::TAPE_ERROR;
        if (error) return fail(document, error, stop, text, size, offset, depth, &count, problem);
        return true;
    }

private:
    // The piece into the padded buffer, in brackets; the arena made large enough that no
    // text read into it moves another; the parser made large enough for it.
    void load(const char* text, std::size_t size, bool bracketed) {
        if (mParser.capacity() < size + 2 &&
            mParser.allocate(size + 2 < kBatchBytes ? kBatchBytes : size + 2) != simdjson::SUCCESS)
            throw std::bad_alloc();
        const std::size_t needed = size + 2 + simdjson::SIMDJSON_PADDING;
        if (mBuffer.size() < needed) mBuffer.resize(needed < kBatchBytes ? kBatchBytes : needed * 2);
        char* at = &mBuffer[0];
        if (bracketed) *at++ = '[';
        std::memcpy(at, text, size);
        at += size;
        if (bracketed) *at++ = ']';
        mLength = static_cast<std::size_t>(at - &mBuffer[0]);
        std::memset(at, ' ', simdjson::SIMDJSON_PADDING);
        mArena.clear();
        if (mArena.capacity() < size + 1) mArena.reserve(size + 1);
    }

    // The end of the padded buffer: no text the parser found reaches it.
    const char* bufferEnd() const { return mBuffer.data() + mBuffer.size(); }

    static bool atEnd(od::document& document) {
        const char* at = nullptr;
        return document.current_location().get(at) != simdjson::SUCCESS;
    }

    // The piece at `text` is not JSON or is nested too deeply: the nlohmann-json reader names
    // the fault, so that every build says the same; only where that reader finds none does the
    // parser's own error speak.
    bool fail(od::document& document, error_code error, const Stop& stop, const char* text, std::size_t size,
              std::uint64_t offset, std::size_t depth, const std::size_t* elements, JsonProblem& problem) {
        if (error == simdjson::MEMALLOC) throw std::bad_alloc();
        if (describeNotJson(text, size, offset, depth, elements, problem)) return false;
        offset -= 1;  // the bracket before the piece
        problem = JsonProblem();
        problem.kind = JsonProblem::Kind::kSyntax;
        const char* at = nullptr;
        std::uint64_t where = offset;
        if (mIterated && document.current_location().get(at) == simdjson::SUCCESS && at >= mBuffer.data())
            where = offset + static_cast<std::uint64_t>(at - mBuffer.data());
        problem.text = "parse error at byte " + std::to_string(where + 1) + ": " +
                       (stop.number.empty() ? describe(error) : "number overflow parsing '" + stop.number + "'");
        return false;
    }

    void noteDuplicate(const std::string_view key, const std::vector<JsonStep>& path) {
        if (mDuplicate) return;
        mDuplicate = true;
        mProblem = JsonProblem();
        mProblem.kind = JsonProblem::Kind::kDuplicate;
        mProblem.key.assign(key.data(), key.size());
        mProblem.path = path;
    }

    // The text value at the walk into the arena, with a zero after it.
    void readText(od::value& value, std::string_view& text, Stop& stop) {
        simdjson::ondemand::raw_json_string raw;
        if ((stop.error = value.get_raw_json_string().get(raw))) return;
        const std::size_t at = mArena.size();
        if (!appendUnescapedJsonText(mArena, raw.raw(), bufferEnd())) {
            stop.error = simdjson::STRING_ERROR;
            return;
        }
        text = std::string_view(mArena.data() + at, mArena.size() - at);
        mArena.push_back('\0');
    }

    // The key of `field`, escapes resolved, into mKey.
    bool readKey(od::field& field, Stop& stop) {
        mKey.clear();
        if (!appendUnescapedJsonText(mKey, field.key().raw(), bufferEnd())) {
            stop.error = simdjson::STRING_ERROR;
            return false;
        }
        return true;
    }

    void readNumber(od::value& value, JsonNumber& number, Stop& stop) {
        od::number read;
        std::string_view raw = value.raw_json_token();
        const error_code error = value.get_number().get(read);
        if (!error) {
            switch (read.get_number_type()) {
            case od::number_type::signed_integer:
                number.form = JsonNumber::Form::kSigned;
                number.signedValue = read.get_int64();
                number.real = static_cast<double>(number.signedValue);
                break;
            case od::number_type::unsigned_integer:
                number.form = JsonNumber::Form::kUnsigned;
                number.unsignedValue = read.get_uint64();
                number.real = static_cast<double>(number.unsignedValue);
                break;
            case od::number_type::floating_point_number:
                number.form = JsonNumber::Form::kReal;
                number.real = read.get_double();
                break;
            }
            return;
        }
        // simdjson refuses integers beyond 64 bits and doubles beyond their range; JSON has
        // them, and they are read as doubles, as the other reader does.
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\n' || raw.back() == '\r'))
            raw.remove_suffix(1);
        if (error != simdjson::NUMBER_ERROR || !isJsonNumberText(raw)) {
            stop.error = error;
            return;
        }
        const std::string text(raw);
        errno = 0;
        const double real = std::strtod(text.c_str(), nullptr);
        if (real == HUGE_VAL || real == -HUGE_VAL) {
            stop.error = simdjson::NUMBER_ERROR;
            stop.number = text;
            return;
        }
        number.form = JsonNumber::Form::kReal;
        number.real = real;
    }

    // Into an array or object one level deeper, when that is within kMaxJsonDepth: checked
    // before the walk goes down, so that the walk's recursion stays within it.
    bool enter(Stop& stop) {
        if (mDepth >= kMaxJsonDepth) {
            stop.error = simdjson::DEPTH_ERROR;
            return false;
        }
        ++mDepth;
        return true;
    }
    void leave() { --mDepth; }

    // The one walk of an array: `element(inner, index)` reads each element in turn, with the
    // path stepping through it for a duplicate; `count` counts the elements read. Stops at the
    // first fault (`stop`), the path then left as it is: the piece is refused.
    template <class ReadElement>
    void walkArray(od::value& value, std::size_t& count, Stop& stop, ReadElement element) {
        od::array array;
        if ((stop.error = value.get_array().get(array)) || !enter(stop)) return;
        mPath.push_back(JsonStep{false, std::string(), 0});
        for (auto result : array) {
            od::value inner;
            if ((stop.error = result.get(inner))) return;
            mPath.back().index = count;
            element(inner, count);
            if (stop.error) return;
            ++count;
        }
        mPath.pop_back();
        leave();
    }

    // Reads any value into `facts`; containers are walked, with the path kept for a duplicate.
    void readValue(od::value& value, JsonFacts& facts, Stop& stop) {
        facts.kind = JsonKind::kNull;
        facts.elements = 0;
        facts.isPoint = false;
        od::json_type type;
        if ((stop.error = value.type().get(type))) return;
        switch (type) {
        case od::json_type::string: {
            facts.kind = JsonKind::kString;
            readText(value, facts.text, stop);
            return;
        }
        case od::json_type::number:
            facts.kind = JsonKind::kNumber;
            readNumber(value, facts.number, stop);
            return;
        case od::json_type::boolean:
            facts.kind = JsonKind::kBoolean;
            stop.error = value.get_bool().get(facts.truth);
            return;
        case od::json_type::null: {
            bool isNull = false;
            if ((stop.error = value.is_null().get(isNull))) return;
            if (!isNull) stop.error = simdjson::N_ATOM_ERROR;
            return;
        }
        case od::json_type::array: {
            facts.kind = JsonKind::kArray;
            std::size_t numbers = 0;
            walkArray(value, facts.elements, stop, [&](od::value& inner, std::size_t index) {
                JsonFacts innerFacts;
                readValue(inner, innerFacts, stop);
                if (innerFacts.kind == JsonKind::kNumber && index < 3) {
                    facts.point[index] = innerFacts.number.real;
                    ++numbers;
                }
            });
            facts.isPoint = !stop.error && facts.elements == 3 && numbers == 3;
            return;
        }
        case od::json_type::object: {
            facts.kind = JsonKind::kObject;
            od::object object;
            if ((stop.error = value.get_object().get(object)) || !enter(stop)) return;
            std::vector<std::string> keys;
            for (auto result : object) {
                od::field field;
                if ((stop.error = std::move(result).get(field)) || !readKey(field, stop)) return;
                const std::string& key = mKey;
                for (const std::string& earlier : keys)
                    if (earlier == key) noteDuplicate(key, mPath);
                keys.emplace_back(key);
                od::value& inner = field.value();
                // The element's own first "handle", as the other reader finds it.
                const bool elementHandle = mPath.empty() && !mElementHandleSeen && keys.back() == "handle";
                if (elementHandle) mElementHandleSeen = true;
                mPath.push_back(JsonStep{true, keys.back(), 0});
                JsonFacts innerFacts;
                readValue(inner, innerFacts, stop);
                if (stop.error) return;
                mPath.pop_back();
                if (elementHandle && innerFacts.kind == JsonKind::kString) {
                    mElementHandle = innerFacts;
                    mHasElementHandle = true;
                }
            }
            leave();
            return;
        }
        }
    }

    // An element of "extendedData": a pair's code and value are read, anything else walked.
    void readItem(od::value& value, ItemFacts& item, Stop& stop) {
        od::json_type type;
        if ((stop.error = value.type().get(type))) return;
        if (type != od::json_type::array) {
            readValue(value, item.facts, stop);
            return;
        }
        item.facts.kind = JsonKind::kArray;
        item.facts.elements = 0;
        item.facts.isPoint = false;
        walkArray(value, item.facts.elements, stop, [&](od::value& inner, std::size_t index) {
            JsonFacts scratch;
            readValue(inner, index == 0 ? item.code : index == 1 ? item.value : scratch, stop);
        });
    }

    void readObject(od::value& value, ObjectFacts& facts, Stop& stop) {
        facts.clear();
        mPath.clear();
        od::json_type type;
        if ((stop.error = value.type().get(type))) return;
        if (type != od::json_type::object) {
            readValue(value, mFacts, stop);
            facts.kind = mFacts.kind;
            return;
        }
        facts.kind = JsonKind::kObject;
        od::object object;
        if ((stop.error = value.get_object().get(object)) || !enter(stop)) return;
        mUnknownKeys.clear();
        for (auto result : object) {
            od::field field;
            if ((stop.error = std::move(result).get(field)) || !readKey(field, stop)) return;
            const std::string& key = mKey;
            int known = -1;
            for (int f = 0; f < ObjectFacts::kNumFields; ++f)
                if (key == ObjectFacts::kFieldNames[f]) known = f;
            bool again = false;
            if (known >= 0) {
                again = facts.has[known];
            } else {
                for (const std::string& earlier : mUnknownKeys) again = again || earlier == key;
                mUnknownKeys.emplace_back(key);
                if (!facts.hasUnknownKey || key < facts.unknownKey) {
                    facts.hasUnknownKey = true;
                    facts.unknownKey.assign(key.data(), key.size());
                }
            }
            if (again) noteDuplicate(key, mPath);
            od::value& inner = field.value();
            mPath.push_back(JsonStep{true, std::string(key), 0});
            if (known < 0 || again) {
                readValue(inner, mFacts, stop);
            } else {
                facts.has[known] = true;
                if (known == ObjectFacts::kExtendedData) readItems(inner, facts, stop);
                else readValue(inner, facts.fields[known], stop);
            }
            if (stop.error) return;
            mPath.pop_back();
        }
        leave();
    }

    void readItems(od::value& value, ObjectFacts& facts, Stop& stop) {
        JsonFacts& field = facts.fields[ObjectFacts::kExtendedData];
        od::json_type type;
        if ((stop.error = value.type().get(type))) return;
        if (type != od::json_type::array) {
            readValue(value, field, stop);
            return;
        }
        field.kind = JsonKind::kArray;
        field.elements = 0;
        field.isPoint = false;
        walkArray(value, field.elements, stop, [&](od::value& inner, std::size_t) {
            facts.items.emplace_back();
            readItem(inner, facts.items.back(), stop);
        });
    }

    od::parser mParser;
    std::string mBuffer;
    std::size_t mLength = 0;
    std::string mArena;
    std::vector<JsonStep> mPath;
    std::vector<std::string> mUnknownKeys;
    std::string mKey;  // the key read last
    std::size_t mDepth = 0;  // levels of arrays and objects around the value being read
    bool mIterated = false;  // the document was iterated: it knows where it stopped
    bool mDuplicate = false;
    // The first "handle" of the element being read, when it is an object read as a value.
    bool mElementHandleSeen = false;
    bool mHasElementHandle = false;
    JsonFacts mElementHandle;
    JsonProblem mProblem;
    ObjectFacts mObject;
    JsonFacts mFacts;
};

}  // namespace

std::unique_ptr<JsonPieceReader> makeJsonPieceReader() { return std::make_unique<SimdjsonReader>(); }
