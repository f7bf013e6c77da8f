// orma's commands, one unit each, in the order orma --help lists them. Each declares its
// options, runs and writes its output. The exit status (exit_status.h): 0 for success, 1 when
// the command printed an answer that is not a success, 2 for usage and file errors (a message
// on standard error, nothing written). Every command but info loads the module.
//   orma demo [--save FILE [--force] [--wait SECONDS]]
//   orma list|count|has FILE [HANDLE ...] [--object HANDLE] [--one-only] [--ignore-block-def] [--json]
//   orma set FILE HANDLE [--link NAME [--description TEXT] [--sub-location TEXT]] ... [--json] [--wait SECONDS]
//   orma add FILE HANDLE --link NAME [--description TEXT] [--sub-location TEXT] [--at INDEX] [--json] [--wait SECONDS]
//   orma remove FILE HANDLE (--at INDEX | --link NAME) [--json] [--wait SECONDS]
//   orma replace FILE --from TEXT --to TEXT [--prefix | --regex] [--field F] [--dry-run] [--json] [--wait SECONDS]
//   orma export FILE [--csv]
//   orma import FILE LINKS.csv [--dry-run] [--json] [--wait SECONDS]
//   orma info FILE [--json]
//   orma check FILE [HANDLE ...] [--base DIR] [--json]      (native build only)
//   orma report FILE [-o REPORT.html [--wait SECONDS]] [--base DIR] [--map PREFIX=DIR ...] [ONLINE]
// Threads: the main thread only.
#pragma once

#include <memory>

#include "command.h"

/// The module at work on a built-in sample drawing, no file needed; with --save the drawing is
/// written too, and what the demo prints reaches standard output only once it is saved.
std::unique_ptr<Command> demoCommand();
/// The read commands (selection_read.h): getHyperlinkCollection, getHyperlinkCount and
/// hasHyperlink on a selection.
std::unique_ptr<Command> listCommand();
std::unique_ptr<Command> countCommand();
std::unique_ptr<Command> hasCommand();
/// The own hyperlinks of one object replaced, added to or removed from, and the drawing saved
/// (object_edit.h).
std::unique_ptr<Command> setCommand();
std::unique_ptr<Command> addCommand();
std::unique_ptr<Command> removeCommand();
/// One field of every hyperlink of a drawing that matches changed by one rule, stored and saved
/// once, all or nothing (batch_edit.h).
std::unique_ptr<Command> replaceCommand();
/// Every own hyperlink of every object out as records (link_records.h), CSV or JSON.
std::unique_ptr<Command> exportCommand();
/// The own hyperlinks of the objects a CSV of records names replaced by its rows, stored and
/// saved once, all or nothing (batch_edit.h).
std::unique_ptr<Command> importCommand();
/// The drawing loaded only, its objects counted per class; no module.
std::unique_ptr<Command> infoCommand();
#if defined(ORMA_LINK_CHECK)
/// The targets of a drawing's hyperlinks classified and checked without network access
/// (link_check.h), as a table or a document.
std::unique_ptr<Command> checkCommand();
/// The same check as one self-contained HTML page (report_page.h).
std::unique_ptr<Command> reportCommand();
#endif
