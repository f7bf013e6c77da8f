// `orma check FILE [HANDLE ...] [--base DIR] [--map PREFIX=DIR ...] [--online ...] [--json]`:
// which hyperlink targets of a drawing lead nowhere, and on which objects. Every hyperlink of
// the selection (every entity that is not erased when no handle is given, with the block
// definitions that references show) is classified by its name and checked on this machine
// (linkcheck/target_check.h), and with --online its web address over the network
// (linkcheck/online_targets.h); objects whose read the module cannot complete are listed with
// their status. Exit status 0 when nothing is broken and every object was read, 1 otherwise, 2
// for usage and file errors.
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
    LinkCheckSettings settings;
    bool json = false;
};

int runCheck(const CheckCommand& command, OxDbEntityHyperlinkPE& extension);

/// The document of --json, one line ending in a line break:
/// {"status": N, "checked": N, "broken": N,
///  "links": [{"handle", "readFrom", "name", "kind", "problem": null or "...", "note": null or
///             "...", and with --online for a url checked over the network "response": null or
///             {"status", "url", "redirects", "seconds"}}],
///  "objects": [{"handle", "class", "status", "statusName"}]}
/// `status` is that of the first object whose read failed, 0 when every object was read.
std::string checkDocument(const LinkCheck& check);

/// The readable form: the table of the hyperlinks (handle, class, block, read from, target,
/// kind, problem), a summary line, and the objects whose read failed.
void printCheck(std::FILE* out, const LinkCheck& check);

/// "28 hyperlinks checked: 11 broken, 4 not checked here; 5 web addresses asked online (2 from
/// the cache); the read of 1 object did not complete" (each part after the first only when it
/// is not zero, the online one only with --online).
std::string checkSummary(const LinkCheck& check);

/// A status as the lists of objects show it: "eWasErased (22)".
std::string statusText(Orma::ErrorStatus status);

/// What the problem column shows for a target: its problem, or its note in parentheses
/// ("(not checked here: why)"), or nothing.
std::string problemCell(const TargetCheck& target);

/// What the response column shows for a link checked online: "200", "200 after 1 redirect to
/// URL", "200 (cache)", "none" when no response came; empty for one not checked online.
std::string responseCell(const CheckedLink& link);
