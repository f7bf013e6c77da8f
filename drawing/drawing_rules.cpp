/*
 * Turns the parts of a drawing document, as a walk hands them on, into a host database, and notes
 * broken rules in mFaults. A pass begins with startFirstPass() or startSecondPass(); field(),
 * fieldValue(), text() and object() then take the parts in document order, and finish() runs last.
 * An object goes through two stages: makeObject() checks its fields and adds it to mDb, then
 * fillObject() opens it and sets its name, extended data and erasure. Blocks wait in
 * mPendingBlocks until finish(), when the handles of all objects are known.
 */
#include "drawing_rules.h"

#include <cstring>
#include <limits>
#include <new>

#include "drawing/drawing_file.h"
#include "drawing/handle_text.h"
#include "drawing/opened_object.h"
#include "text/message_text.h"

namespace {

// Elements of an array go to the reader in batches of about this many bytes.
constexpr std::size_t kBatchBytes = std::size_t(256) << 10;

// A host refusal for want of memory is no fault of the drawing: it ends the load as a failed
// allocation of the loader's own does.
void outOfMemoryIf(Orma::ErrorStatus status) {
    // Only this status throws. For any other one the function returns, and the caller turns a
    // refusal into a fault with its place.
    if (status == Orma::eOutOfMemory) throw std::bad_alloc();
}

// A view may hold a zero character, but a C string ends at the first one, so a text of A, B, zero,
// C would reach the host as "AB". Texts are tested before they are handed over.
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
        // high is not negative, so the cast keeps its value. low is not tested here: the calls in
        // this file pass a low of zero or less, which no unsigned value can fall under.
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
    // The entry is cast only after its own class says that it is a class. An unknown name and an
    // entry of another kind both give null.
    if (entry == nullptr || !entry->isA()->isDerivedFrom(OxRxClass::desc())) return nullptr;
    return static_cast<OxRxClass*>(entry);
}

std::string copyOf(std::string_view view) { return std::string(view.data(), view.size()); }

std::string indexText(std::size_t index) { return "[" + std::to_string(index) + "]"; }

std::string fieldPlace(const std::string& place, const char* name) { return place + ", \"" + name + "\""; }

}  // namespace

// --- The top level ------------------------------------------------------------------------------

void DrawingRules::startPass() {
    // The old database goes away here, so mPendingBlocks, whose ids belong to it, is cleared
    // below. mLastClass stays, as classes come from the host's registry and not from a database.
    // The late applications stay too, because startSecondPass() reads them after this call.
    mDb.reset(new OxDbDatabase);
    mRootIsObject = false;
    mHasUnknownTopKey = false;
    mUnknownTopKey.clear();
    mHasVersion = mVersionGood = mHasApplications = mApplicationsAreArray = mHasObjects = mObjectsAreArray = false;
    mObjectsRead = false;
    mNumObjects = 0;
    mPendingBlocks.clear();
}

void DrawingRules::startFirstPass() {
    mSecondPass = mApplicationsLate = false;
    mLateApplications.clear();
    mLateApplicationIsText.clear();
    startPass();
}

void DrawingRules::startSecondPass() {
    startPass();
    mSecondPass = true;
    for (std::size_t i = 0; i < mLateApplications.size(); ++i) {
        JsonFacts facts;
        // A kept element that was no text is replayed as null, so that registerApplication()
        // reports it under its own index.
        facts.kind = mLateApplicationIsText[i] ? JsonKind::kString : JsonKind::kNull;
        facts.text = mLateApplications[i];
        registerApplication(i, facts);
    }
}

// Records which top-level fields were met and tells the walk how to treat their elements. A wrong
// type is signalled to mFaults at once, but the message is worded later by topLevelProblem(), from
// the flags set here.
ElementUse DrawingRules::field(const std::string& key, bool isArray) {
    if (key == "objects") {
        mHasObjects = true;
        mObjectsAreArray = isArray;
        if (!mObjectsAreArray) mFaults.topLevel();
        return ElementUse::kObjects;
    }
    if (key == "registeredApplications") {
        mHasApplications = true;
        mApplicationsAreArray = isArray;
        if (!mApplicationsAreArray) mFaults.topLevel();
        // mObjectsRead is set by object(), so an empty "objects" array ahead of this field does
        // not call for a second pass.
        if (mObjectsRead && !mSecondPass) mApplicationsLate = true;
        return ElementUse::kTexts;
    }
    if (key != "drawing") {
        // The least key is kept so that the message does not depend on the order of the fields:
        // "zeta" and "alpha", in either order, report "alpha".
        if (!mHasUnknownTopKey || key < mUnknownTopKey) mUnknownTopKey = key;
        mHasUnknownTopKey = true;
        mFaults.topLevel();
    }
    return ElementUse::kValidateOnly;
}

void DrawingRules::fieldValue(const std::string& key, const JsonFacts& facts) {
    if (key != "drawing") return;
    mHasVersion = true;
    std::int64_t number = 0;
    // integerIn() refuses texts, negative numbers and numbers in the real form, so these leave
    // mVersionGood false just as another version number does.
    mVersionGood = integerIn(facts, 0, std::numeric_limits<std::int64_t>::max(), number) && number == kDrawingFormatVersion;
    if (!mVersionGood) mFaults.topLevel();
}

// The checks of the top level, in the order they rank.
std::string DrawingRules::topLevelProblem() const {
    // This test has to come first: a root that is no object has no fields, and the tests below
    // would blame a missing "drawing" instead.
    if (!mRootIsObject) return "the document: must be a JSON object";
    if (mHasUnknownTopKey) return "the document: unknown field " + quotedText(mUnknownTopKey);
    if (!mHasVersion) return "the document: the field \"drawing\" is missing";
    if (!mVersionGood)
        return "\"drawing\": must be " + std::to_string(kDrawingFormatVersion) + ", the format version this host reads";
    if (mHasApplications && !mApplicationsAreArray) return "\"registeredApplications\": must be an array of texts";
    if (!mHasObjects) return "the document: the field \"objects\" is missing";
    if (!mObjectsAreArray) return "\"objects\": must be an array of objects";
    return std::string();
}

// mNumObjects is one past the last object handed on, so the question asked is about the next one.
// Once its making can no longer matter, the array is only validated. In the second pass the texts
// are not wanted again, because startSecondPass() has already registered the kept copies.
ElementUse DrawingRules::use(ElementUse declared) const {
    if (declared == ElementUse::kObjects && !mFaults.mayStillMatter(FaultRank::kMakeObject, mNumObjects))
        return ElementUse::kValidateOnly;
    if (declared == ElementUse::kTexts && mSecondPass) return ElementUse::kValidateOnly;
    return declared;
}

// --- Objects ------------------------------------------------------------------------------------

std::string DrawingRules::objectPlace(std::size_t index, const JsonFacts* handle) const {
    std::string place = "objects" + indexText(index);
    std::uint64_t value = 0;
    if (handle != nullptr && parseHandle(handle->text, value)) place += " (handle " + handleText(value) + ")";
    return place;
}

// Takes the position among the database's objects as the index in "objects". The search is linear,
// but it runs only to word the fault of a duplicate handle.
std::size_t DrawingRules::indexOfObject(OxDbObjectId id) const {
    for (std::int32_t i = 0; i < mDb->numObjects(); ++i)
        if (mDb->objectIdAt(i) == id) return static_cast<std::size_t>(i);
    return 0;
}

void DrawingRules::object(std::size_t index, const ObjectFacts& facts) {
    mNumObjects = index + 1;
    mObjectsRead = true;
    OxDbObjectId id;
    std::uint64_t handle = 0;
    if (!makeObject(index, facts, id, handle)) return;
    // An object is made even when its filling no longer matters, because its handle is still
    // needed to find duplicates among later objects.
    if (mFaults.mayStillMatter(FaultRank::kFillObject, index)) fillObject(index, facts, id);
}

// Checks the handle first, then the class, then the fields that depend on the class. The host
// object is created only after all these checks pass, so a false return leaves nothing added to
// mDb. Places name the handle only once it is known to parse.
bool DrawingRules::makeObject(std::size_t index, const ObjectFacts& facts, OxDbObjectId& id, std::uint64_t& handle) {
    auto fail = [&](const std::string& place, const std::string& problem) {
        mFaults.note(FaultRank::kMakeObject, index, 0, place, problem);
        return false;
    };
    const JsonFacts* fields = facts.fields;
    if (facts.kind != JsonKind::kObject) return fail(objectPlace(index, nullptr), "must be a JSON object");
    if (facts.hasUnknownKey) return fail(objectPlace(index, nullptr), "unknown field " + quotedText(facts.unknownKey));
    if (!facts.has[ObjectFacts::kHandle]) return fail(objectPlace(index, nullptr), "the field \"handle\" is missing");
    const JsonFacts& handleField = fields[ObjectFacts::kHandle];
    if (handleField.kind != JsonKind::kString || !parseHandle(handleField.text, handle))
        return fail(fieldPlace(objectPlace(index, nullptr), "handle"), "must be a non-zero hexadecimal text of at most 64 bits");
    const JsonFacts* named = &handleField;
    const OxDbObjectId earlier = mDb->objectIdForHandle(handle);
    if (!earlier.isNull())
        return fail(fieldPlace(objectPlace(index, named), "handle"),
                    "duplicate handle, also objects" + indexText(indexOfObject(earlier)));

    if (!facts.has[ObjectFacts::kClass]) return fail(objectPlace(index, named), "the field \"class\" is missing");
    const JsonFacts& classField = fields[ObjectFacts::kClass];
    if (classField.kind != JsonKind::kString) return fail(fieldPlace(objectPlace(index, named), "class"), "must be a text");
    const std::string_view className = classField.text;
    OxRxClass* cls = nullptr;
    // Runs of objects of one class skip the registry lookup. mLastClass is set only after the
    // class was found and proved to be a database object class, so a match needs neither check to
    // be made afresh; canCreate() is still asked for each object.
    if (mLastClass != nullptr && className == mLastClassName) {
        cls = mLastClass;
    } else if (!holdsZero(className)) {
        cls = registeredClass(className);
    }
    if (cls == nullptr)
        return fail(fieldPlace(objectPlace(index, named), "class"), "unknown class " + quotedText(copyOf(className)));
    if (!cls->isDerivedFrom(OxDbObject::desc()))
        return fail(fieldPlace(objectPlace(index, named), "class"), quotedText(copyOf(className)) + " is not a database object class");
    if (cls != mLastClass) {
        mLastClass = cls;
        mLastClassName = copyOf(className);
    }

    if (facts.has[ObjectFacts::kName]) {
        if (!cls->isDerivedFrom(OxDbBlockTableRecord::desc()))
            return fail(fieldPlace(objectPlace(index, named), "name"), "only a block definition (OxDbBlockTableRecord) has a name");
        const JsonFacts& name = fields[ObjectFacts::kName];
        if (name.kind != JsonKind::kString || holdsZero(name.text))
            return fail(fieldPlace(objectPlace(index, named), "name"), "must be a text without zero characters");
    }
    // Only the form of the handle is checked here. Whether it names an object is left to finish(),
    // as that object may come later in the array.
    if (facts.has[ObjectFacts::kBlock]) {
        if (!cls->isDerivedFrom(OxDbBlockReference::desc()))
            return fail(fieldPlace(objectPlace(index, named), "block"), "only a block reference (OxDbBlockReference) has a block");
        std::uint64_t blockHandle = 0;
        const JsonFacts& block = fields[ObjectFacts::kBlock];
        if (block.kind != JsonKind::kString || !parseHandle(block.text, blockHandle))
            return fail(fieldPlace(objectPlace(index, named), "block"), "must be the hexadecimal handle of an object");
    }
    if (facts.has[ObjectFacts::kErased] && fields[ObjectFacts::kErased].kind != JsonKind::kBoolean)
        return fail(fieldPlace(objectPlace(index, named), "erased"), "must be true or false");
    if (facts.has[ObjectFacts::kExtendedData] && fields[ObjectFacts::kExtendedData].kind != JsonKind::kArray)
        return fail(fieldPlace(objectPlace(index, named), "extendedData"), "must be an array of [code, value] pairs");

    if (!cls->canCreate())
        return fail(fieldPlace(objectPlace(index, named), "class"),
                    quotedText(copyOf(className)) + " cannot be created (it has no constructor)");
    OxRxObject* made = cls->create();
    if (made == nullptr) throw std::bad_alloc();  // a class that can create, out of memory
    auto* object = static_cast<OxDbObject*>(made);
    const Orma::ErrorStatus status = mDb->addObject(object, id, handle);
    if (status != Orma::eOk) {
        // A refused object still belongs to this method. It is deleted before outOfMemoryIf(),
        // whose exception would otherwise leak it.
        delete object;
        outOfMemoryIf(status);
        return fail(fieldPlace(objectPlace(index, named), "handle"),
                    std::string("the host refused the object: ") + Orma::statusName(status));
    }
    return true;
}

// Runs only on an object that makeObject() added, so the kinds of its fields and the casts to its
// class are already settled. A step that fails ends the filling, and the steps after it are not
// tried.
void DrawingRules::fillObject(std::size_t index, const ObjectFacts& facts, OxDbObjectId id) {
    const JsonFacts* fields = facts.fields;
    const JsonFacts* named = &fields[ObjectFacts::kHandle];
    auto fail = [&](int step, const std::string& place, const std::string& problem) {
        mFaults.note(FaultRank::kFillObject, index, step, place, problem);
    };
    OpenedObject open(id, OxDb::kForWrite);
    if (open.status() != Orma::eOk) {
        fail(kNameStep, objectPlace(index, named), std::string("cannot be opened for write: ") + Orma::statusName(open.status()));
        return;
    }
    OxDbObject* object = open.object();
    if (facts.has[ObjectFacts::kName]) {
        // Only a pointer is passed, so the text must be followed by a zero in its storage.
        // makeObject() has refused names with a zero inside, and names on objects that are no
        // block definition.
        const Orma::ErrorStatus status = static_cast<OxDbBlockTableRecord*>(object)->setName(fields[ObjectFacts::kName].text.data());
        outOfMemoryIf(status);
        if (status != Orma::eOk) {
            fail(kNameStep, fieldPlace(objectPlace(index, named), "name"), std::string("the host refused it: ") + Orma::statusName(status));
            return;
        }
    }
    if (facts.has[ObjectFacts::kBlock]) {
        std::uint64_t target = 0;
        parseHandle(fields[ObjectFacts::kBlock].text, target);  // checked when the object was made
        mPendingBlocks.push_back(PendingBlock{target, index, id});
    }
    // The test for items keeps an empty array away from setExtendedData(), which calls back() on
    // mApplications and mNodes and so needs at least one item.
    if (facts.has[ObjectFacts::kExtendedData] && !facts.items.empty() && !setExtendedData(index, named, facts, object))
        return;
    // Erasing comes after the other changes to the open object. finish() must then ask for erased
    // objects explicitly to set their blocks.
    if (facts.has[ObjectFacts::kErased] && fields[ObjectFacts::kErased].truth) {
        const Orma::ErrorStatus status = object->erase(true);
        if (status != Orma::eOk)
            fail(kErasedStep, fieldPlace(objectPlace(index, named), "erased"), std::string("the host refused it: ") + Orma::statusName(status));
    }
}

bool DrawingRules::setExtendedData(std::size_t index, const JsonFacts* named, const ObjectFacts& facts,
                                    OxDbObject* object) {
    // The vectors are emptied but keep their capacity for the next object. The host gets the list
    // only after appendItem() has accepted all items, so one bad item leaves the object with none
    // of them.
    mNodes.clear();
    mNodes.reserve(facts.items.size());
    mApplications.clear();
    mItemsInPart = 0;
    mItemNamed = named;
    for (std::size_t i = 0; i < facts.items.size(); ++i)
        if (!appendItem(index, i, facts.items[i])) return false;
    // Places are named only for a fault: a million objects load without one.
    auto fail = [&](const std::string& problem) {
        mFaults.note(FaultRank::kFillObject, index, kExtendedDataStep, fieldPlace(objectPlace(index, named), "extendedData"), problem);
        return false;
    };
    // appendItem() notices an empty part only when another part follows it, so the last part is
    // checked here: a lone [1001, "A"] ends with a count of 0 and is refused. back() is valid
    // because the first item must name an application.
    if (mItemsInPart == 0)
        return fail("the part of application " + quotedText(copyOf(mApplications.back())) + " holds no items");
    // The nodes are linked once mNodes has its final size, because a vector that grows moves its
    // elements and would leave the pointers stale. Three items give 0 to 1, 1 to 2, and 2 to null.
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

// Checks one item against the parts before it and stores it as a node. mApplications lists the
// parts opened so far and mItemsInPart counts the items since the last 1001. For 1001 "A", a real
// number, 1001 "B", the count goes 0, 1, 0; without the number, "B" would be refused because part
// "A" is empty.
bool DrawingRules::appendItem(std::size_t index, std::size_t item, const ItemFacts& facts) {
    auto fail = [&](const std::string& problem) {
        mFaults.note(FaultRank::kFillObject, index, kExtendedDataStep,
                  fieldPlace(objectPlace(index, mItemNamed), "extendedData") + indexText(item), problem);
        return false;
    };
    if (facts.facts.kind != JsonKind::kArray || facts.facts.elements != 2) return fail("must be a [code, value] pair");
    std::int64_t code = 0;
    // The range is that of node.type, so the cast to 16 bits below cannot change the code.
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
            // The lookup is in this pass's database, so the application must be registered before
            // the object is read. That is why a late list calls for a second walk.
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
        // real is read whatever form the number has, so the reader must fill it for integers as
        // well.
        node.value.real = value.number.real;
        ++mItemsInPart;
        break;
    case OxXd::ValueType::kInt16:
    case OxXd::ValueType::kInt32: {
        const bool wide = type == OxXd::ValueType::kInt32;
        // The same number can pass or fail by the type of its code: 40000 is refused for kInt16,
        // which ends at 32767, and accepted for kInt32.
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

void DrawingRules::finish() {
    for (const PendingBlock& pending : mPendingBlocks) {
        // Blocks were queued in ascending object order, so when a fault of this object can no
        // longer matter, neither can one of those after it, and the loop ends instead of skipping.
        if (!mFaults.mayStillMatter(FaultRank::kFillObject, pending.index)) return;
        const OxDbObjectId target = mDb->objectIdForHandle(pending.handle);
        // The object is named by its handle; it was made, so its handle field is good.
        OpenedObject open(pending.id, OxDb::kForWrite, /*openErased=*/true);
        const std::string named = "objects" + indexText(pending.index) + " (handle " +
                                  handleText(open.object() != nullptr ? open.object()->handle() : 0) + "), \"block\"";
        if (target.isNull()) {
            mFaults.note(FaultRank::kFillObject, pending.index, kBlockStep, named,
                      "names no object of the drawing (handle " + handleText(pending.handle) + ")");
            continue;
        }
        // A failed opening and a refused block are reported alike. The cast holds because
        // makeObject() accepts a block only on classes derived from OxDbBlockReference.
        const Orma::ErrorStatus status =
            open.status() != Orma::eOk ? open.status()
                                       : static_cast<OxDbBlockReference*>(open.object())->setBlockTableRecord(target);
        outOfMemoryIf(status);
        if (status != Orma::eOk)
            mFaults.note(FaultRank::kFillObject, pending.index, kBlockStep, named, std::string("the host refused it: ") + Orma::statusName(status));
    }
}

// --- Registered applications --------------------------------------------------------------------

void DrawingRules::text(std::size_t index, const JsonFacts& facts) {
    if (mApplicationsLate || (mObjectsRead && !mSecondPass)) {
        // Registered in the second pass, before the objects.
        mApplicationsLate = true;
        // An element is kept only when it is the next in order, so position i in both vectors is
        // element i of the array, the index that startSecondPass() passes back.
        if (mLateApplications.size() == index) {
            mLateApplications.push_back(copyOf(facts.text));
            mLateApplicationIsText.push_back(facts.kind == JsonKind::kString);
        }
        return;
    }
    registerApplication(index, facts);
}

void DrawingRules::registerApplication(std::size_t index, const JsonFacts& facts) {
    if (!mFaults.mayStillMatter(FaultRank::kApplications, index)) return;
    const std::string place = "\"registeredApplications\"" + indexText(index);
    if (facts.kind != JsonKind::kString) {
        mFaults.note(FaultRank::kApplications, index, 0, place, "must be a text");
        return;
    }
    const std::string name = copyOf(facts.text);
    // The zero test comes first because c_str() would otherwise look up a shortened name and could
    // report the wrong one as listed twice.
    if (!holdsZero(name) && mDb->isApplicationRegistered(name.c_str())) {
        mFaults.note(FaultRank::kApplications, index, 0, place, quotedText(name) + " is listed twice");
        return;
    }
    OxDbRegAppTableRecord* record = nullptr;
    const Orma::ErrorStatus status =
        holdsZero(name) ? Orma::eBadApplicationName
                        : OxDbSymbolUtilities::servicesPtr106()->makeApplicationRecord(record, name.c_str(), mDb.get());
    // Closed before the status is looked at, since outOfMemoryIf() may throw and would leave the
    // record open.
    if (record != nullptr) record->close();
    outOfMemoryIf(status);
    if (status != Orma::eOk)
        mFaults.note(FaultRank::kApplications, index, 0, place, quotedText(name) + " cannot be registered: " + Orma::statusName(status));
}

