// The text of a drawing file read as exactly one JSON document, strictly: a key may appear only
// once in each object, and nothing but white space may follow the document (a zero byte
// included, which ends the input for many JSON readers). Internal to the drawing library; the
// drawing loader applies the drawing's own rules to what this gives.
// Threads: any; a call keeps no state.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

struct JsonDocumentError {
    /// True for text that is not JSON at all; false for JSON that breaks a rule above.
    bool notJson = false;
    std::string place;    // "not JSON", "after the document", "objects[2] (handle 1F)", ...
    std::string problem;  // one line
};

/// Parses `text` into `document`. False, with `error` filled and `document` unspecified, for
/// anything but one JSON document with unique keys and nothing after it but white space.
/// Throws std::bad_alloc only.
bool parseJsonDocument(const std::string& text, nlohmann::json& document, JsonDocumentError& error);
