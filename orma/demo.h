// `orma demo`: the module at work on a built-in sample drawing, no file needed. It stores
// hyperlinks through setHyperlinkCollection, reads them back through the single-object and the
// object-set operations, and prints each object, its hyperlinks and the counts.
#pragma once

#include <string>

#include "module/hyperlink_pe.h"

/// Runs the demo; writes the sample drawing to `savePath` afterwards when it is not empty,
/// waiting up to `waitSeconds` while another process saves that file.
/// The exit status: 0, 1 when a store failed, 2 when the drawing cannot be made or saved.
int runDemo(OxDbEntityHyperlinkPE& extension, const std::string& modulePath, const std::string& savePath,
            double waitSeconds);
