// `orma demo`: the module at work on a built-in sample drawing, no file needed. It stores
// hyperlinks through setHyperlinkCollection, reads them back through the single-object and the
// object-set operations, and prints each object, its hyperlinks and the counts.
#pragma once

#include <string>

#include "module/hyperlink_pe.h"

/// `demo [--save FILE [--force]]`.
struct DemoCommand {
    bool save = false;        // --save was given
    std::string savePath;     // where the sample drawing goes
    bool force = false;       // an existing file is replaced
    double waitSeconds = 10;  // for another process's save of the file to end
};

/// Runs the demo and then saves the sample drawing when asked, waiting up to `waitSeconds`
/// while another process saves that file; what it prints reaches standard output only once the
/// drawing is saved. An empty name, or a file that exists without --force, is refused before
/// anything runs. The exit status: 0, 1 when a store failed, 2 when the drawing cannot be made
/// or saved (then nothing is printed on standard output).
int runDemo(OxDbEntityHyperlinkPE& extension, const std::string& modulePath, const DemoCommand& command);
