// The text of a drawing file read as exactly one JSON document, strictly: a key may appear only
// once in each object, and nothing but white space may follow the document (a zero byte
// included, which ends the input for many JSON readers). Internal to the drawing library; the
// nlohmann-json reader of pieces (json_reader_nlohmann.cpp) is built on it.
// Threads: any; a call keeps no state.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "json_pieces.h"

struct JsonDocumentError {
    /// True for text that is not JSON at all; false for JSON with a key given twice.
    bool notJson = false;
    /// notJson: the byte (from 0) where the text stopped being JSON, and one line on why:
    /// "parse error at byte N: ...", "byte N is a zero byte, ..." or, for bytes after the
    /// document, "byte N is ...; only white space may follow the document" (`afterDocument`).
    std::size_t position = 0;
    bool afterDocument = false;
    std::string problem;
    /// !notJson: the first key given twice, and the object holding it.
    std::string key;
    std::vector<JsonStep> path;
};

/// Parses the `size` bytes at `text` into `document`. False, with `error` filled and `document`
/// unspecified, for anything but one JSON document with unique keys and nothing after it but
/// white space. Throws std::bad_alloc only.
bool parseJsonDocument(const char* text, std::size_t size, nlohmann::json& document, JsonDocumentError& error);
