// Writing a database out as a drawing document. Everything is read back through the host's
// public API: objects opened for read (erased ones too), their whole extended data copied with
// extendedData(nullptr). The document puts one object on a line, so that drawings diff well.
#include <new>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/drawing/drawing_file.h"
#include "host/drawing/handle_text.h"
#include "host/drawing/opened_object.h"
#include "host/runtime.h"

namespace {

using Document = nlohmann::ordered_json;

// What one object contributes, read while it was open.
struct SavedObject {
    std::uint64_t handle = 0;
    std::string className;
    // The two class flags are set independently from the class tests made while the object was
    // open, because the object is closed again by the time its line is written.
    bool isBlockDefinition = false;
    std::string name;
    bool isBlockReference = false;
    // Kept as an id, not a handle: the definition shown may come later in the database, so its
    // handle may not be known yet when the reference is read.
    OxDbObjectId block;
    bool erased = false;
    // Null and an empty array differ here: null leaves the key out of the object's line.
    Document extendedData;  // null when the object holds none
};

// The [code, value] pairs of a host list; false at a code that extended data cannot hold.
bool extendedDataPairs(const ResultBuffer* list, Document& pairs, int& badCode) {
    // Starts from an array, so whatever the caller's value held before is replaced.
    pairs = Document::array();
    for (const ResultBuffer* item = list; item != nullptr; item = item->next) {
        Document value;
        switch (OxXd::valueTypeOf(item->type)) {
        // A null text pointer is written as an empty string, since building a JSON string from
        // null is not allowed.
        case OxXd::ValueType::kText: value = item->value.text != nullptr ? item->value.text : ""; break;
        case OxXd::ValueType::kPoint:
            value = Document::array({item->value.point[0], item->value.point[1], item->value.point[2]});
            break;
        case OxXd::ValueType::kReal: value = item->value.real; break;
        case OxXd::ValueType::kInt16: value = item->value.int16; break;
        case OxXd::ValueType::kInt32: value = item->value.int32; break;
        // The only place badCode is set. The pairs gathered so far are then incomplete, and the
        // caller drops them by failing the whole save.
        case OxXd::ValueType::kNone: badCode = item->type; return false;
        }
        // An array of pairs, not a JSON object keyed by code, so the list keeps its order and a
        // code may occur more than once. A point becomes [code, [1.0, 2.5, 0.0]].
        pairs.push_back(Document::array({item->type, std::move(value)}));
    }
    return true;
}

// One line of JSON; false when a text is not UTF-8, which a JSON document cannot carry.
bool compact(const Document& value, std::string& out) {
    try {
        // Without an indent argument dump() puts everything on one line and escapes line breaks
        // inside texts. It throws type_error on invalid UTF-8 before the assignment, so out then
        // keeps its old content.
        out = value.dump();
        return true;
    } catch (const Document::type_error&) {
        return false;
    }
}

DrawingFileResult failure(const std::string& target, const std::string& place, const std::string& problem) {
    DrawingFileResult result;
    result.status = DrawingFileStatus::kCannotSave;
    result.message = target + ": " + place + ": " + problem;
    return result;
}

DrawingFileResult writeDocument(const OxDbDatabase& db, const std::string& target, std::string& text) {
    const std::int32_t count = db.numObjects();
    std::vector<SavedObject> saved(static_cast<std::size_t>(count));
    std::unordered_map<std::uint32_t, std::uint64_t> handleOfId;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string place = "objects[" + std::to_string(i) + "]";
        const OxDbObjectId id = db.objectIdAt(i);
        OpenedObject open(id, OxDb::kForRead, /*openErased=*/true);
        if (open.status() != Orma::eOk)
            return failure(target, place, std::string("cannot be opened for read: ") + Orma::statusName(open.status()));
        OxDbObject* object = open.object();
        SavedObject& s = saved[static_cast<std::size_t>(i)];
        s.handle = object->handle();
        s.className = object->isA()->name();
        if (const OxDbBlockTableRecord* definition = open.as<OxDbBlockTableRecord>()) {
            s.isBlockDefinition = true;
            s.name = definition->name();
        }
        if (const OxDbBlockReference* reference = open.as<OxDbBlockReference>()) {
            s.isBlockReference = true;
            s.block = reference->blockTableRecord();
        }
        s.erased = object->isErased();
        ResultBuffer* xdata = object->extendedData(nullptr);
        // A copy the host could not make is not an object without extended data.
        if (xdata == nullptr && oxdbExtendedDataOutOfMemory()) throw std::bad_alloc();
        if (xdata != nullptr) {
            int badCode = 0;
            const bool good = extendedDataPairs(xdata, s.extendedData, badCode);
            oxutRelRb(xdata);
            if (!good)
                return failure(target, place + " (handle " + handleText(s.handle) + ")",
                               "extended data holds code " + std::to_string(badCode) +
                                   ", which a drawing file cannot carry");
        }
        handleOfId.emplace(id.value(), s.handle);
    }

    std::string line;
    Document apps = Document::array();
    for (std::int32_t i = 0; i < db.numRegisteredApplications(); ++i) apps.push_back(db.registeredApplicationAt(i));
    if (!compact(apps, line))
        return failure(target, "\"registeredApplications\"", "a name is not UTF-8 text");
    text = "{\n  \"drawing\": " + std::to_string(kDrawingFormatVersion) + ",\n  \"registeredApplications\": " +
           line + ",\n  \"objects\": [";
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const SavedObject& s = saved[i];
        const std::string place = "objects[" + std::to_string(i) + "] (handle " + handleText(s.handle) + ")";
        Document fields = Document::object();
        fields["handle"] = handleText(s.handle);
        fields["class"] = s.className;
        if (s.isBlockDefinition && !s.name.empty()) fields["name"] = s.name;
        if (s.isBlockReference && !s.block.isNull()) {
            const auto found = handleOfId.find(s.block.value());
            if (found == handleOfId.end())
                return failure(target, place, "the block reference shows an object outside this drawing");
            fields["block"] = handleText(found->second);
        }
        if (s.erased) fields["erased"] = true;
        if (!s.extendedData.is_null()) fields["extendedData"] = s.extendedData;
        if (!compact(fields, line))
            return failure(target, place, "a text is not UTF-8, so it cannot be written to a drawing file");
        text += (i == 0 ? "\n    " : ",\n    ") + line;
    }
    text += saved.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return DrawingFileResult();
}

}  // namespace

DrawingFileResult drawingToText(const OxDbDatabase& database, const std::string& targetName, std::string& text) {
    try {
        return writeDocument(database, targetName, text);
    } catch (const std::bad_alloc&) {
        DrawingFileResult result;
        result.status = DrawingFileStatus::kOutOfMemory;  // with no message: it would need memory
        return result;
    }
}
