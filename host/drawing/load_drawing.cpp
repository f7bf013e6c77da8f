// Loading a drawing document into a new database. Every JSON value is checked for its type
// before it is read, so that no input can make the loader throw or crash. The host's own rules
// (handles, application names, known codes, the size of extended data) are applied by the host
// itself; its refusals become messages that name the place.
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/drawing/drawing_file.h"
#include "host/drawing/handle_text.h"
#include "json_document.h"
#include "host/drawing/message_text.h"
#include "host/drawing/opened_object.h"
#include "host/runtime.h"

namespace {

using nlohmann::json;

// A host list being built item by item; released unless taken.
class ListBuilder {
public:
    // Runs on every way out of Loader::setExtendedData, success included:
    // OxDbObject::setExtendedData packs the items into a block of its own, so the nodes stay this
    // builder's to release.
    ~ListBuilder() { oxutRelRb(mHead); }
    // Takes over `item`, which must be a single node, as it becomes the tail itself. It must not
    // be null: a null tail would make the next append overwrite mHead and lose the nodes before
    // it. appendItem throws before it would pass one.
    void append(ResultBuffer* item) {
        if (mTail != nullptr) mTail->next = item;
        else mHead = item;
        mTail = item;
    }
    const ResultBuffer* head() const { return mHead; }

private:
    ResultBuffer* mHead = nullptr;
    ResultBuffer* mTail = nullptr;
};

// A JSON text may hold a zero character, but the host takes names and texts as C strings, which
// end at the first one: "AB\0C" would arrive as "AB". Such texts are turned away before c_str() is
// used on them.
bool holdsZero(const std::string& text) { return text.find('\0') != std::string::npos; }

// An integer JSON number within [low, high] (high >= 0), or false.
bool integerIn(const json& value, std::int64_t low, std::int64_t high, std::int64_t& out) {
    // The unsigned test comes first because is_number_integer() is true for unsigned numbers too.
    // Read as int64, 18446744073709551615 would become -1 and pass a range that starts at -32768.
    // A number written as 1.0 is a floating-point value and fails both tests.
    if (value.is_number_unsigned()) {
        const std::uint64_t u = value.get<std::uint64_t>();
        // Compared as unsigned, so that a value above the int64 range is refused rather than
        // wrapped. `low` needs no test here, since the callers pass 0 or a negative bound.
        if (u > static_cast<std::uint64_t>(high)) return false;
        out = static_cast<std::int64_t>(u);
        return true;
    }
    if (value.is_number_integer()) {
        const std::int64_t s = value.get<std::int64_t>();
        if (s < low || s > high) return false;
        out = s;
        return true;
    }
    return false;
}

OxRxClass* registeredClass(const std::string& name) {
    auto* classes = static_cast<OxRxDictionary*>(oxrxSysRegistry()->lookup("ClassDictionary"));
    if (classes == nullptr) return nullptr;
    OxRxObject* entry = classes->lookup(name.c_str());
    // The dictionary holds plain OxRxObject entries, so the entry's own class is tested before the
    // cast below relies on it.
    if (entry == nullptr || !entry->isA()->isDerivedFrom(OxRxClass::desc())) return nullptr;
    return static_cast<OxRxClass*>(entry);
}

class Loader {
public:
    // Keeps references to both arguments, so they must outlive the loader. One loader serves one
    // load: entries and handles gather in it and are not cleared.
    Loader(const std::string& source, OxDbDatabase& database) : mSource(source), mDb(database) {}

    bool load(const json& document);
    const std::string& message() const { return mMessage; }

private:
    struct Entry {
        // Points into the parsed document, which must stay alive and unchanged until the last
        // entry is filled.
        const json* fields;
        std::string place;  // "objects[3] (handle 1F)"
        OxDbObjectId id;
    };

    // Gives false in every case, so that a check can end with `return fail(...)`. Places grow from
    // the outside in: a bad block in a.json reads `a.json: objects[3] (handle 1F), "block": names
    // no object ...`.
    bool fail(const std::string& place, const std::string& problem) {
        mMessage = mSource + ": " + place + ": " + problem;
        return false;
    }
    /// A host refusal for want of memory is no fault of the drawing: it ends the load as a
    /// failed allocation of the loader's own does.
    static void outOfMemoryIf(Orma::ErrorStatus status) {
        if (status == Orma::eOutOfMemory) throw std::bad_alloc();
    }
    static std::string field(const std::string& place, const char* name) {
        return place + ", \"" + name + "\"";
    }

    bool checkTop(const json& document);
    bool addObject(const json& fields, std::size_t index);
    bool registerApplications(const json* names);
    bool fillObject(const Entry& entry);
    bool setBlock(const Entry& entry, OxDbObject* object);
    bool setExtendedData(const Entry& entry, OxDbObject* object);
    // Checks one [code, value] pair and appends its node to `list`. The caller keeps the state
    // between calls: `applications` holds the names of the parts begun so far, the current one
    // last, and `itemsInPart` counts the items since the latest 1001 item, not counting that item
    // itself.
    bool appendItem(const std::string& place, const json& item, ListBuilder& list,
                    std::vector<std::string>& applications, std::size_t& itemsInPart);

    const std::string& mSource;
    OxDbDatabase& mDb;
    std::string mMessage;
    std::vector<Entry> mEntries;
    // Serves the duplicate check in addObject, where it supplies the index of the earlier object
    // for the message.
    std::map<std::uint64_t, std::size_t> mIndexOfHandle;
};

// Works in three passes: add every object, register the applications, then fill the objects.
// Filling comes last because a block reference may name an object that stands later in the array,
// and extended data needs its applications registered. The first failure ends the load and leaves
// the database partly filled, for the caller to discard.
bool Loader::load(const json& document) {
    if (!checkTop(document)) return false;
    const json& objects = *document.find("objects");  // checkTop saw it
    mEntries.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (!addObject(objects[i], i)) return false;
    // Applications are registered once every object holds its handle, so that whatever handles
    // the host gives their records can never take one that the file names.
    const auto apps = document.find("registeredApplications");
    if (!registerApplications(apps != document.end() ? &*apps : nullptr)) return false;
    for (const Entry& entry : mEntries)
        if (!fillObject(entry)) return false;
    return true;
}

bool Loader::checkTop(const json& document) {
    if (!document.is_object()) return fail("the document", "must be a JSON object");
    // Unknown keys are looked for before missing ones, so a document with "object" in place of
    // "objects" is told of the unknown field, not of the missing one.
    for (const auto& item : document.items()) {
        const std::string& key = item.key();
        if (key != "drawing" && key != "registeredApplications" && key != "objects")
            return fail("the document", "unknown field " + quotedText(key));
    }
    const auto version = document.find("drawing");
    if (version == document.end()) return fail("the document", "the field \"drawing\" is missing");
    std::int64_t number = 0;
    // A version of the wrong JSON type, such as the text "1", gets the same message as a wrong
    // number, because integerIn fails before the comparison is made.
    if (!integerIn(*version, 0, std::numeric_limits<std::int64_t>::max(), number) ||
        number != kDrawingFormatVersion)
        return fail("\"drawing\"", "must be " + std::to_string(kDrawingFormatVersion) +
                                       ", the format version this host reads");
    const auto apps = document.find("registeredApplications");
    if (apps != document.end() && !apps->is_array())
        return fail("\"registeredApplications\"", "must be an array of texts");
    const auto objects = document.find("objects");
    if (objects == document.end()) return fail("the document", "the field \"objects\" is missing");
    if (!objects->is_array()) return fail("\"objects\"", "must be an array of objects");
    return true;
}

// Checks the form of every field before the object is made, including those that only fillObject,
// setBlock and setExtendedData use. Those methods read the fields without testing their JSON types
// again, and get_ref or get<bool> would throw on a wrong type, so a field added to them needs its
// check here.
bool Loader::addObject(const json& fields, std::size_t index) {
    std::string place = "objects[" + std::to_string(index) + "]";
    if (!fields.is_object()) return fail(place, "must be a JSON object");
    for (const auto& item : fields.items()) {
        const std::string& key = item.key();
        if (key != "handle" && key != "class" && key != "name" && key != "block" &&
            key != "erased" && key != "extendedData")
            return fail(place, "unknown field " + quotedText(key));
    }

    const auto handleField = fields.find("handle");
    if (handleField == fields.end()) return fail(place, "the field \"handle\" is missing");
    std::uint64_t handle = 0;
    if (!handleField->is_string() || !parseHandle(handleField->get_ref<const std::string&>(), handle))
        return fail(field(place, "handle"), "must be a non-zero hexadecimal text of at most 64 bits");
    // From here on messages name the object by index and handle. The text is made from the parsed
    // number, and the duplicate check below compares numbers too, so the spelling in the file
    // plays no part.
    place += " (handle " + handleText(handle) + ")";
    const auto earlier = mIndexOfHandle.find(handle);
    if (earlier != mIndexOfHandle.end())
        return fail(field(place, "handle"),
                    "duplicate handle, also objects[" + std::to_string(earlier->second) + "]");

    const auto classField = fields.find("class");
    if (classField == fields.end()) return fail(place, "the field \"class\" is missing");
    if (!classField->is_string()) return fail(field(place, "class"), "must be a text");
    const std::string& className = classField->get_ref<const std::string&>();
    OxRxClass* cls = holdsZero(className) ? nullptr : registeredClass(className);
    if (cls == nullptr) return fail(field(place, "class"), "unknown class " + quotedText(className));
    // The class dictionary may also hold classes that are not database objects. This test is what
    // allows the cast to OxDbObject after create().
    if (!cls->isDerivedFrom(OxDbObject::desc()))
        return fail(field(place, "class"), quotedText(className) + " is not a database object class");

    const auto name = fields.find("name");
    if (name != fields.end()) {
        // fillObject casts the object to OxDbBlockTableRecord whenever a name is present, relying
        // on this test; setBlock relies on the one for "block" in the same way.
        if (!cls->isDerivedFrom(OxDbBlockTableRecord::desc()))
            return fail(field(place, "name"), "only a block definition (OxDbBlockTableRecord) has a name");
        if (!name->is_string() || holdsZero(name->get_ref<const std::string&>()))
            return fail(field(place, "name"), "must be a text without zero characters");
    }
    const auto block = fields.find("block");
    if (block != fields.end()) {
        if (!cls->isDerivedFrom(OxDbBlockReference::desc()))
            return fail(field(place, "block"), "only a block reference (OxDbBlockReference) has a block");
        // Only the form of the handle is checked and the number is dropped: the object it names
        // may not have been added yet. setBlock parses the text again and looks the object up.
        std::uint64_t blockHandle = 0;
        if (!block->is_string() || !parseHandle(block->get_ref<const std::string&>(), blockHandle))
            return fail(field(place, "block"), "must be the hexadecimal handle of an object");
    }
    const auto erased = fields.find("erased");
    if (erased != fields.end() && !erased->is_boolean())
        return fail(field(place, "erased"), "must be true or false");
    const auto xdata = fields.find("extendedData");
    if (xdata != fields.end() && !xdata->is_array())
        return fail(field(place, "extendedData"), "must be an array of [code, value] pairs");

    // Asked before create(), so that a null from create() can only mean that memory ran out and
    // not that the class has no constructor.
    if (!cls->canCreate())
        return fail(field(place, "class"), quotedText(className) + " cannot be created (it has no constructor)");
    OxRxObject* made = cls->create();
    if (made == nullptr) throw std::bad_alloc();  // a class that can create, out of memory
    auto* object = static_cast<OxDbObject*>(made);
    OxDbObjectId id;
    const Orma::ErrorStatus status = mDb.addObject(object, id, handle);
    if (status != Orma::eOk) {
        // A refused object still belongs to the loader. It is deleted before outOfMemoryIf, which
        // may throw and would otherwise leak it.
        delete object;
        outOfMemoryIf(status);
        return fail(field(place, "handle"),
                    std::string("the host refused the object: ") + Orma::statusName(status));
    }
    mIndexOfHandle.emplace(handle, index);
    mEntries.push_back(Entry{&fields, place, id});
    return true;
}

bool Loader::registerApplications(const json* names) {
    if (names == nullptr) return true;
    for (std::size_t i = 0; i < names->size(); ++i) {
        const std::string place = "\"registeredApplications\"[" + std::to_string(i) + "]";
        const json& name = (*names)[i];
        if (!name.is_string()) return fail(place, "must be a text");
        const std::string& text = name.get_ref<const std::string&>();
        // Names registered by earlier turns of this loop are already known to the database, so it
        // serves as the record of what has been listed.
        if (!holdsZero(text) && mDb.isApplicationRegistered(text.c_str()))
            return fail(place, quotedText(text) + " is listed twice");
        OxDbRegAppTableRecord* record = nullptr;
        // A name with a zero character never reaches the host, which would see only the part
        // before it. It is given eBadApplicationName here and fails below like a name the host
        // refuses.
        const Orma::ErrorStatus status =
            holdsZero(text) ? Orma::eBadApplicationName
                            : OxDbSymbolUtilities::servicesPtr106()->makeApplicationRecord(
                                  record, text.c_str(), &mDb);
        // The record is closed before the status is looked at, since both outOfMemoryIf and the
        // failure return would leave it open.
        if (record != nullptr) record->close();
        outOfMemoryIf(status);
        if (status != Orma::eOk)
            return fail(place, quotedText(text) + " cannot be registered: " + Orma::statusName(status));
    }
    return true;
}

bool Loader::fillObject(const Entry& entry) {
    const json& fields = *entry.fields;
    // Open for write, because setName, setBlockTableRecord, setExtendedData and erase each refuse
    // with eNotOpenForWrite otherwise.
    OpenedObject open(entry.id, OxDb::kForWrite);
    if (open.status() != Orma::eOk)
        return fail(entry.place, std::string("cannot be opened for write: ") + Orma::statusName(open.status()));
    OxDbObject* object = open.object();

    const auto name = fields.find("name");
    if (name != fields.end()) {
        const Orma::ErrorStatus status = static_cast<OxDbBlockTableRecord*>(object)->setName(
            name->get_ref<const std::string&>().c_str());
        outOfMemoryIf(status);
        if (status != Orma::eOk)
            return fail(field(entry.place, "name"), std::string("the host refused it: ") + Orma::statusName(status));
    }
    if (!setBlock(entry, object) || !setExtendedData(entry, object)) return false;
    const auto erased = fields.find("erased");
    // "erased": false means the same as leaving the field out.
    if (erased != fields.end() && erased->get<bool>()) {
        const Orma::ErrorStatus status = object->erase(true);
        if (status != Orma::eOk)
            return fail(field(entry.place, "erased"), std::string("the host refused it: ") + Orma::statusName(status));
    }
    return true;
}

bool Loader::setBlock(const Entry& entry, OxDbObject* object) {
    const json& fields = *entry.fields;
    const auto block = fields.find("block");
    if (block == fields.end()) return true;
    std::uint64_t handle = 0;
    parseHandle(block->get_ref<const std::string&>(), handle);  // checked when the object was added
    // Every object of the file has been added by now, so a null id means that the handle names
    // nothing, not that its object is still to come.
    const OxDbObjectId target = mDb.objectIdForHandle(handle);
    if (target.isNull())
        return fail(field(entry.place, "block"), "names no object of the drawing (handle " + handleText(handle) + ")");
    // No outOfMemoryIf here: setBlockTableRecord only stores the id, and its one refusal is
    // eNotOpenForWrite.
    const Orma::ErrorStatus status = static_cast<OxDbBlockReference*>(object)->setBlockTableRecord(target);
    if (status != Orma::eOk)
        return fail(field(entry.place, "block"), std::string("the host refused it: ") + Orma::statusName(status));
    return true;
}

// Builds the list of the whole array first and hands it over in one call, so the object gets
// either all of its extended data or none.
bool Loader::setExtendedData(const Entry& entry, OxDbObject* object) {
    const json& fields = *entry.fields;
    const auto xdata = fields.find("extendedData");
    // An empty array counts as no extended data. Past this line there is at least one item, and
    // appendItem lets the first one through only if it is a 1001 item, so `applications.back()`
    // below has an element.
    if (xdata == fields.end() || xdata->empty()) return true;
    const std::string place = field(entry.place, "extendedData");
    ListBuilder list;
    std::vector<std::string> applications;
    std::size_t itemsInPart = 0;
    for (std::size_t i = 0; i < xdata->size(); ++i) {
        if (!appendItem(place + "[" + std::to_string(i) + "]", (*xdata)[i], list, applications, itemsInPart))
            return false;
    }
    // appendItem notices an empty part only when the next 1001 item arrives, so the last part is
    // checked here. The host would not complain: to it a 1001 item alone means removing that
    // application's data, and it would return eOk with nothing stored for that name.
    if (itemsInPart == 0)
        return fail(place, "the part of application " + quotedText(applications.back()) + " holds no items");
    // The host counts 2 bytes for each code plus the value, and a text with its terminating zero,
    // summed over all applications. An application name "ABC" takes 2 + 3 + 1 = 6 bytes and a
    // point 2 + 24 = 26, so the two together count 32 against the limit.
    const Orma::ErrorStatus status = object->setExtendedData(list.head());
    outOfMemoryIf(status);
    switch (status) {
    case Orma::eOk: return true;
    case Orma::eExtendedDataTooLarge:
        return fail(place, "more than the host's limit of " + std::to_string(OxDb::kMaxExtendedDataBytes) +
                               " bytes per object (eExtendedDataTooLarge)");
    default: return fail(place, std::string("the host refused it: ") + Orma::statusName(status));
    }
}

bool Loader::appendItem(const std::string& place, const json& item, ListBuilder& list,
                        std::vector<std::string>& applications, std::size_t& itemsInPart) {
    if (!item.is_array() || item.size() != 2) return fail(place, "must be a [code, value] pair");
    std::int64_t code = 0;
    // A stored code has 16 bits. Without this range check 66537 would be cut to 1001 and taken for
    // an application name.
    if (!integerIn(item[0], std::numeric_limits<std::int16_t>::min(),
                   std::numeric_limits<std::int16_t>::max(), code))
        return fail(place, "the code must be an integer from -32768 to 32767");
    const OxXd::ValueType type = OxXd::valueTypeOf(static_cast<int>(code));
    const std::string codeText = std::to_string(code);
    if (type == OxXd::ValueType::kNone) return fail(place, "unknown code " + codeText);
    if (applications.empty() && code != OxXd::kApplicationName)
        return fail(place, "extended data must start with a 1001 item naming its application");

    const json& value = item[1];
    const int c = static_cast<int>(code);
    ResultBuffer* node = nullptr;
    switch (type) {
    case OxXd::ValueType::kText: {
        if (!value.is_string() || holdsZero(value.get_ref<const std::string&>()))
            return fail(place, "the value of code " + codeText + " must be a text without zero characters");
        const std::string& text = value.get_ref<const std::string&>();
        if (c == OxXd::kApplicationName) {
            // A new 1001 item ends the part before it, which must have held at least one item by
            // then.
            if (!applications.empty() && itemsInPart == 0)
                return fail(place, "the part of application " + quotedText(applications.back()) + " holds no items");
            // The host keeps one section per application, and a later group of the same name
            // replaces the earlier one. For [1001, "A"], [1070, 5], [1001, "A"], [1070, 6] it
            // would keep just the 6, so the second part is refused here instead.
            for (const std::string& earlier : applications)
                if (earlier == text) return fail(place, "application " + quotedText(text) + " has a second part");
            // The host makes this check as well, but its refusal covers the whole list; checked
            // here, the message can name the item and the application.
            if (!mDb.isApplicationRegistered(text.c_str()))
                return fail(place, "application " + quotedText(text) +
                                       " is not registered (add it to \"registeredApplications\")");
            applications.push_back(text);
            itemsInPart = 0;
        } else {
            ++itemsInPart;
        }
        node = oxutBuildList(c, text.c_str(), 0);
        break;
    }
    case OxXd::ValueType::kPoint: {
        // Any JSON number will do for a coordinate, so [0, 1, 2.5] is a valid point and its whole
        // numbers are read as doubles.
        if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_number() ||
            !value[2].is_number())
            return fail(place, "the value of code " + codeText + " must be a point [x, y, z] of numbers");
        const double point[3] = {value[0].get<double>(), value[1].get<double>(), value[2].get<double>()};
        node = oxutBuildList(c, point, 0);
        ++itemsInPart;
        break;
    }
    case OxXd::ValueType::kReal:
        if (!value.is_number()) return fail(place, "the value of code " + codeText + " must be a number");
        node = oxutBuildList(c, value.get<double>(), 0);
        ++itemsInPart;
        break;
    case OxXd::ValueType::kInt16:
    case OxXd::ValueType::kInt32: {
        // The type of the code sets the range: 40000 is refused for 1070, which is stored as
        // int16, and accepted for 1071, stored as int32. Either range fits the int passed to
        // oxutBuildList.
        const bool wide = type == OxXd::ValueType::kInt32;
        const std::int64_t low = wide ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int16_t>::min();
        const std::int64_t high = wide ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int16_t>::max();
        std::int64_t number = 0;
        if (!integerIn(value, low, high, number))
            return fail(place, "the value of code " + codeText + " must be an integer from " +
                                   std::to_string(low) + " to " + std::to_string(high));
        node = oxutBuildList(c, static_cast<int>(number), 0);
        ++itemsInPart;
        break;
    }
    case OxXd::ValueType::kNone: break;
    }
    if (node == nullptr) throw std::bad_alloc();  // the codes and values were checked above
    list.append(node);
    return true;
}

}  // namespace

// Fills `database` only after a complete load; on every failure it is left null. Failed
// allocations anywhere below, those the host reports as eOutOfMemory included, arrive here as
// std::bad_alloc and become kOutOfMemory.
DrawingFileResult loadDrawingText(const std::string& text, const std::string& sourceName,
                                  std::unique_ptr<OxDbDatabase>& database) {
    database.reset();
    DrawingFileResult result;
    try {
        json document;
        JsonDocumentError error;
        if (!parseJsonDocument(text, document, error)) {
            // Text that is JSON but has a repeated key or something after the document counts as a
            // bad drawing, not as kNotJson.
            result.status = error.notJson ? DrawingFileStatus::kNotJson : DrawingFileStatus::kBadDrawing;
            result.message = sourceName + ": " + error.place + ": " + error.problem;
            return result;
        }
        // The load works on a database of its own, which is destroyed with whatever it holds if
        // the loader fails. It and `document` are declared before the loader, so they outlive the
        // references and pointers it keeps.
        std::unique_ptr<OxDbDatabase> loaded(new OxDbDatabase);
        Loader loader(sourceName, *loaded);
        if (!loader.load(document)) {
            result.status = DrawingFileStatus::kBadDrawing;
            result.message = loader.message();
            return result;
        }
        database = std::move(loaded);
    } catch (const std::bad_alloc&) {
        database.reset();
        result.status = DrawingFileStatus::kOutOfMemory;
        result.message.clear();  // a message would need memory too
    }
    return result;
}
