// `orma check FILE [HANDLE ...] [--base DIR] [--json]`: which hyperlink targets of a drawing
// lead nowhere, and on which objects. Every hyperlink of the selection (every entity that is
// not erased when no handle is given, with the block definitions that references show) is
// classified by its name and checked without any network access (link_target.h); objects whose
// read the module cannot complete are listed with their status. Exit status 0 when nothing is
// broken and every object was read, 1 otherwise, 2 for usage and file errors.
// Threads: the main thread only.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "link_check.h"
#include "module/hyperlink_pe.h"

struct CheckCommand {
    std::string file;
    std::vector<std::string> handles;
    std::string base;  // empty: the drawing's folder
    bool json = false;
};

int runCheck(const CheckCommand& command, OxDbEntityHyperlinkPE& extension);

/// The document of --json, one line ending in a line break:
/// {"status": N, "checked": N, "broken": N,
///  "links": [{"handle", "readFrom", "name", "kind", "problem": null or "..."}],
///  "objects": [{"handle", "class", "status", "statusName"}]}
/// `status` is that of the first object whose read failed, 0 when every object was read.
std::string checkDocument(const LinkCheck& check);

/// The readable form: the table of the hyperlinks (handle, class, block, read from, target,
/// kind, problem), a summary line, and the objects whose read failed.
void printCheck(std::FILE* out, const LinkCheck& check);

/// "28 hyperlinks checked: 11 broken, 4 not checked here; the read of 1 object did not
/// complete" (each part after the first only when it is not zero).
std::string checkSummary(const LinkCheck& check);

/// A status as the lists of objects show it: "eWasErased (22)".
std::string statusText(Orma::ErrorStatus status);

/// What the problem column shows for a target: its problem, "(not checked here: why)", or
/// nothing for a target that is fine.
std::string problemCell(const TargetCheck& target);
