// `set`, `add` and `remove`: the own hyperlinks of one object changed, stored with
// setHyperlinkCollection and the drawing saved. The object's own hyperlinks are those its
// record holds (a read with ignoreBlockDef), so a block definition's are never copied onto a
// reference; when the object is a reference whose definition has hyperlinks, the command says
// that it still shows them. Each command reports what the object holds once stored, as the
// module reads it back.
//   orma set    FILE HANDLE [--link NAME [--description TEXT] [--sub-location TEXT]] ...
//   orma add    FILE HANDLE --link NAME [--description TEXT] [--sub-location TEXT] [--at INDEX]
//   orma remove FILE HANDLE (--at INDEX | --link NAME)
// Exit status: 0 when stored and saved; 1 when the store gave another status, or nothing
// matched what remove names (nothing written); 2 for usage and file errors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hyperlink_operations.h"

/// What every command on one object takes.
struct ObjectCommand {
    std::string file;
    std::string handle;
    bool json = false;
    double waitSeconds = 10;  // for another process's save of the file to end
};

/// `set`: `links` replace the object's own hyperlinks; none removes them all.
struct SetCommand : ObjectCommand {
    std::vector<HyperlinkSpec> links;
};
int runSet(const SetCommand& command, OxDbEntityHyperlinkPE& extension);

/// `add`: `link` is put among the object's own hyperlinks before index `at`, or after the
/// last when `at` is -1.
struct AddCommand : ObjectCommand {
    HyperlinkSpec link;
    std::int32_t at = -1;
};
int runAdd(const AddCommand& command, OxDbEntityHyperlinkPE& extension);

/// `remove`: the own hyperlink at index `at` goes, or (when `at` is -1) every own hyperlink
/// whose name is `name`.
struct RemoveCommand : ObjectCommand {
    std::int32_t at = -1;
    std::string name;
};
int runRemove(const RemoveCommand& command, OxDbEntityHyperlinkPE& extension);
