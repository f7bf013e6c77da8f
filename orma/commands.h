// orma's commands on drawing files. Each returns the program's exit status: 0 when the
// operation returned eOk, 1 when it returned another status (its output is printed all the
// same), 2 for usage and file errors (a message on standard error, nothing written).
#pragma once

#include <string>
#include <vector>

#include "command_support.h"
#include "hyperlink_operations.h"

/// Exit status of an operation's status.
int exitCodeOf(Orma::ErrorStatus status);

/// `list`, `count` and `has`: the object-set form over `handles` in the given order, or over
/// every entity that is not erased in file order when there are none; the single-object form
/// on `object` when it is given.
struct ReadCommand {
    enum class Form { kList, kCount, kHas };
    Form form = Form::kList;
    std::string file;
    std::vector<std::string> handles;
    std::string object;  // empty: the object-set form
    bool oneOnly = false;  // list only
    bool ignoreBlockDef = false;
    bool json = false;
};
int runRead(const ReadCommand& command, OxDbEntityHyperlinkPE& extension);

/// `info`: loads the file only and counts its objects per class.
int runInfo(const std::string& file, bool json);
