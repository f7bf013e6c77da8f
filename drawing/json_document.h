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
    /// True for text that is not JSON at all; false for JSON with a key given twice or nested
    /// too deeply.
    bool notJson = false;
    /// !notJson: arrays and objects nested more than kMaxJsonDepth levels deep; `path` is where
    /// the first one too deep lies, `handle` the first "handle" text of the object at the first
    /// step of that path when one came before it.
    bool tooDeep = false;
    bool hasHandle = false;
    std::string handle;
    /// notJson: the byte (from 0) where the text stopped being JSON, and one line on why:
    /// "parse error at byte N: ...", "byte N is a zero byte, ..." or, for bytes after the
    /// document, "byte N is ...; only white space may follow the document" (`afterDocument`).
    std::size_t position = 0;
    bool afterDocument = false;
    std::string problem;
    /// !notJson && !tooDeep: the first key given twice, and the object holding it.
    std::string key;
    std::vector<JsonStep> path;
};

/// Parses the `size` bytes at `text`, which lie inside `depth` levels of arrays and objects of
/// their document, into `document`. False, with `error` filled and `document` unspecified, for
/// anything but one JSON document with unique keys, nested no deeper than kMaxJsonDepth levels
/// in all, and nothing after it but white space. The parse stops at the first array or object
/// too deep, as at a syntax error. Throws std::bad_alloc only.
bool parseJsonDocument(const char* text, std::size_t size, std::size_t depth, nlohmann::json& document,
                       JsonDocumentError& error);
