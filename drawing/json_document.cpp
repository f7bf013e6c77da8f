// The document is built by a SAX handler of our own rather than by the JSON library's parse():
// that one keeps the last of two equal keys silently, and stops at a zero byte as if the input
// ended there. The handler sees each key before its value, so a duplicate is caught wherever
// it is, and an iterator that notes how far the parser read tells where the document ends.
#include "json_document.h"

#include <cstddef>
#include <cstring>
#include <deque>
#include <iterator>
#include <vector>

#include "text/message_text.h"

namespace {

using nlohmann::json;

// A pointer into the text that records the furthest place the parser has read to.
class NotingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    NotingIterator(const char* at, const char** furthest) : mAt(at), mFurthest(furthest) {}
    reference operator*() const { return *mAt; }
    NotingIterator& operator++() {
        ++mAt;
        if (mAt > *mFurthest) *mFurthest = mAt;
        return *this;
    }
    NotingIterator operator++(int) {
        NotingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const NotingIterator& other) const { return mAt == other.mAt; }
    bool operator!=(const NotingIterator& other) const { return mAt != other.mAt; }

private:
    const char* mAt;
    const char** mFurthest;
};

// Builds the document as the library's own parser would, and notes the first duplicate key and
// where the document ends.
class DocumentBuilder {
public:
    DocumentBuilder(json& root, const char* begin, const char* const* furthest, std::size_t depth)
        : mRoot(root), mBegin(begin), mFurthest(furthest), mDepth(depth) {}

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(json::number_integer_t value) { return put(value); }
    bool number_unsigned(json::number_unsigned_t value) { return put(value); }
    bool number_float(json::number_float_t value, const json::string_t&) { return put(value); }
    bool string(json::string_t& value) { return put(std::move(value)); }
    bool binary(json::binary_t& value) { return put(json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(json::object()); }
    bool key(json::string_t& key) {
        json& object = *mOpen.back();
        mKeys.back() = key;
        if (object.contains(key)) {
            // The first value is kept; the second goes to a place of its own, apart from
            // everything being read (it may be an object with duplicates of its own), and the
            // document is refused.
            if (!mHasDuplicate) {
                mHasDuplicate = true;
                mDuplicateKey = key;
                mDuplicatePath = pathToOpen();
            }
            mDiscarded.emplace_back();
            mSlot = &mDiscarded.back();
        } else {
            mSlot = &object[std::move(key)];
        }
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
        mErrorPosition = position;
        mError = error.what();
        return false;
    }

    bool complete() const { return mComplete; }
    bool tooDeep() const { return mTooDeep; }
    const std::vector<JsonStep>& tooDeepPath() const { return mTooDeepPath; }
    /// The first "handle" text of the object `steps` steps into the document, when it has one.
    bool handleAt(std::size_t steps, std::string& handle) const {
        if (mOpen.size() <= steps || !mOpen[steps]->is_object()) return false;
        const auto found = mOpen[steps]->find("handle");
        if (found == mOpen[steps]->end() || !found->is_string()) return false;
        handle = found->get<std::string>();
        return true;
    }
    std::size_t documentEnd() const { return mDocumentEnd; }
    bool hasDuplicate() const { return mHasDuplicate; }
    const std::string& duplicateKey() const { return mDuplicateKey; }
    const std::vector<JsonStep>& duplicatePath() const { return mDuplicatePath; }
    std::size_t errorPosition() const { return mErrorPosition; }
    const std::string& error() const { return mError; }

private:
    // The place of a new value: the root, the next element of an array, or an object's slot.
    json* slot() {
        if (mOpen.empty()) return &mRoot;
        json& container = *mOpen.back();
        if (container.is_array()) {
            container.push_back(nullptr);
            return &container.back();
        }
        return mSlot;
    }
    template <class Value>
    bool put(Value&& value) {
        *slot() = json(std::forward<Value>(value));
        if (mOpen.empty()) finish();
        return true;
    }
    bool open(json&& container) {
        // Checked before the container is made: the parse ends here, as at a syntax error.
        if (mDepth + mOpen.size() + 1 > kMaxJsonDepth) {
            mTooDeep = true;
            mTooDeepPath = pathToOpen();
            if (!mOpen.empty()) {
                const json& parent = *mOpen.back();
                mTooDeepPath.push_back(parent.is_array() ? JsonStep{false, std::string(), parent.size()}
                                                         : JsonStep{true, mKeys.back(), 0});
            }
            return false;
        }
        json* at = slot();
        *at = std::move(container);
        mOpen.push_back(at);
        mKeys.emplace_back();
        return true;
    }
    bool close() {
        mOpen.pop_back();
        mKeys.pop_back();
        if (mOpen.empty()) finish();
        return true;
    }
    void finish() {
        mComplete = true;
        const char* end = *mFurthest;
        // A number is known to have ended only when a byte after it was read, and that byte may
        // look like a number's ("00": the number is the first zero): its end is where the JSON
        // grammar of a number ends.
        if (mRoot.is_number()) end = numberEnd(mBegin, end);
        mDocumentEnd = static_cast<std::size_t>(end - mBegin);
    }
    // The end of the JSON number that starts at `at` (after white space), no further than `end`.
    static const char* numberEnd(const char* at, const char* end) {
        while (at < end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r')) ++at;
        const auto digits = [&] {
            const char* start = at;
            while (at < end && *at >= '0' && *at <= '9') ++at;
            return at > start;
        };
        if (at < end && *at == '-') ++at;
        if (at < end && *at == '0') ++at;
        else digits();
        if (at + 1 < end && *at == '.' && at[1] >= '0' && at[1] <= '9') {
            ++at;
            digits();
        }
        if (at < end && (*at == 'e' || *at == 'E')) {
            const char* mark = at++;
            if (at < end && (*at == '+' || *at == '-')) ++at;
            if (!digits()) at = mark;
        }
        return at;
    }
    std::vector<JsonStep> pathToOpen() const {
        std::vector<JsonStep> path;
        for (std::size_t i = 1; i < mOpen.size(); ++i) {
            const json& parent = *mOpen[i - 1];
            if (parent.is_array()) path.push_back(JsonStep{false, std::string(), parent.size() - 1});
            else path.push_back(JsonStep{true, mKeys[i - 1], 0});
        }
        return path;
    }

    json& mRoot;
    const char* mBegin;
    const char* const* mFurthest;
    const std::size_t mDepth;          // levels of arrays and objects around the text
    bool mTooDeep = false;
    std::vector<JsonStep> mTooDeepPath;
    std::vector<json*> mOpen;          // the containers being filled, outermost first
    std::vector<std::string> mKeys;    // per open container: the last key read (objects only)
    json* mSlot = nullptr;             // where the value of the last key goes
    std::deque<json> mDiscarded;       // values of duplicate keys; a deque keeps their places
    bool mComplete = false;
    std::size_t mDocumentEnd = 0;
    bool mHasDuplicate = false;
    std::string mDuplicateKey;
    std::vector<JsonStep> mDuplicatePath;
    std::size_t mErrorPosition = 0;
    std::string mError;
};

bool isJsonWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }


// The text of a parse error without the library's prefix and its line and column, which
// would count from the start of a piece rather than of the file, and without the bytes it
// read last, which start where the piece does: the same fault would read otherwise as the
// loader cuts the file otherwise.
std::string errorText(const std::string& what) {
    std::string text = what;
    const std::size_t lastRead = text.find("; last read: ");
    if (lastRead != std::string::npos) text.erase(lastRead);
    if (text.compare(0, 16, "[json.exception.") == 0) {
        const std::size_t close = text.find("] ");
        if (close != std::string::npos) text.erase(0, close + 2);
    }
    if (text.compare(0, 11, "parse error") == 0) {
        const std::size_t colon = text.find(": ");
        if (colon != std::string::npos) text.erase(0, colon + 2);
    }
    // The parser reads a byte-order mark at the start of each text it is given; the loader
    // reads past the one at the start of the file, so that any other is out of place.
    if (text.find("invalid BOM") != std::string::npos)
        text = "a byte that is not JSON here (a UTF-8 byte-order mark, EF BB BF, may stand only once, at the start "
               "of the file)";
    return text;
}

}  // namespace

bool parseJsonDocument(const char* text, std::size_t size, std::size_t depth, json& document,
                       JsonDocumentError& error) {
    const char* begin = text;
    const char* end = begin + size;
    const char* furthest = begin;
    document = json();
    DocumentBuilder builder(document, begin, &furthest, depth);
    // Not strict: the parser stops after the document, and what follows is checked below, the
    // same way whatever follows.
    const bool parsed = json::sax_parse(NotingIterator(begin, &furthest), NotingIterator(end, &furthest), &builder,
                                        json::input_format_t::json, /*strict=*/false);
    if (builder.tooDeep()) {
        error.notJson = false;
        error.tooDeep = true;
        error.path = builder.tooDeepPath();
        // Read before the tree goes: the containers still open are those on the path.
        error.hasHandle = builder.handleAt(1, error.handle);
        return false;
    }
    if (!parsed || !builder.complete()) {
        error.notJson = true;
        // The parser reads a zero byte as the end of the input; say what it really was.
        const void* zero = std::memchr(text, 0, size);
        const std::size_t zeroAt = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : size;
        const std::size_t stopped = builder.errorPosition() > 0 ? builder.errorPosition() - 1 : 0;
        if (zeroAt < size && zeroAt < builder.errorPosition()) {
            error.position = zeroAt;
            error.problem = "byte " + std::to_string(zeroAt + 1) + " is a zero byte, which JSON text cannot hold";
        } else {
            error.position = stopped;
            error.problem = "parse error at byte " + std::to_string(stopped + 1) + ": " + errorText(builder.error());
        }
        return false;
    }
    std::size_t after = builder.documentEnd();
    while (after < size && isJsonWhiteSpace(text[after])) ++after;
    if (after < size) {
        error.notJson = true;
        error.afterDocument = true;
        error.position = after;
        const std::string what = text[after] == '\0' ? "a zero byte" : quotedText(std::string(1, text[after]));
        error.problem = "byte " + std::to_string(after + 1) + " is " + what + "; only white space may follow the document";
        return false;
    }
    if (builder.hasDuplicate()) {
        error.notJson = false;
        error.key = builder.duplicateKey();
        error.path = builder.duplicatePath();
        return false;
    }
    return true;
}
