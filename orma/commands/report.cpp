// `orma report FILE [-o REPORT.html] [--base DIR] [--map PREFIX=DIR ...] [--online ...]`: one
// page of a drawing's hyperlinks (report_page.h), made from the same check as `orma check`
// (every entity that is not erased, with the block definitions that references show), with the
// same options. Without -o the page goes to standard
// output. Exit status 0 when the page is written and every object was read, 1 when it is
// written but some object's read did not complete (the page lists them), 2 for usage and file
// errors (an output that cannot be written, or one that is the drawing itself); a page is
// written whole or not at all.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <system_error>

#include "command_options.h"
#include "commands/commands.h"
#include "drawing_access.h"
#include "exit_status.h"
#include "link_check.h"
#include "module_messages.h"
#include "report_page.h"
#include "terminal_text.h"

namespace fs = std::filesystem;

namespace {

// The new file beside the page until it is renamed over it: removed if anything fails first,
// std::bad_alloc included.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : mPath(std::move(path)) {}
    ~TemporaryFile() {
        if (!mKept) std::remove(mPath.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return mPath; }
    void keep() { mKept = true; }

private:
    std::string mPath;
    bool mKept = false;
};

// A file that could not be made or written for want of memory is memory that ran out, as
// everywhere in orma, and not a problem of the file.
void outOfMemoryIf(int error) {
    if (error == ENOMEM) throw std::bad_alloc();
}

// Writes what `write` writes to `path` whole or not at all: into a new file beside it, then
// renamed over it.
bool writeWhole(const std::string& path, const std::function<void(std::ostream&)>& write, std::string& problem) {
    TemporaryFile made(path + ".writing");
    const std::string& temporary = made.path();
    {
        errno = 0;
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) {
            outOfMemoryIf(errno);
            problem = "cannot create " + temporary + ": " + std::strerror(errno);
            return false;
        }
        write(file);
        file.flush();
        if (!file) {
            outOfMemoryIf(errno);
            problem = "cannot write " + temporary + ": " + std::strerror(errno);
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) {
        outOfMemoryIf(error.value());
        problem = "cannot rename " + temporary + " over it: " + error.message();
        return false;
    }
    made.keep();
    return true;
}

class ReportCommand : public Command {
public:
    ReportCommand()
        : Command("report",
                  "Write one self-contained HTML page of the drawing's hyperlinks and their check") {}

    int run(const CommandContext& context) override {
        OxDbEntityHyperlinkPE& extension = *context.extension;
        std::unique_ptr<OxDbDatabase> db;
        if (!loadOrComplain(mFile, db)) return kExitUsage;
        std::error_code error;
        if (!mOutput.empty() && fs::equivalent(mFile, mOutput, error))
            return usageError("-o " + mOutput + " is the drawing itself; the report needs a file of its own");
        std::vector<std::uint64_t> handles;
        std::string message;
        if (!selectedHandles(*db, mFile, {}, handles, message)) return usageError(message);
        ReportFacts facts;
        TargetCheckOptions targetOptions;
        OnlineTargetOptions onlineOptions;
        if (!linkCheckOptionsFor(mFile, mSettings, targetOptions, onlineOptions, message)) return usageError(message);
        facts.baseFolder = targetOptions.baseFolder;
        const fs::path drawing = fs::absolute(fs::path(mFile), error);
        facts.drawingName = drawing.filename().string();
        facts.drawingPath = drawing.string();
        facts.objectsRead = handles.size();

        TargetChecker checker(targetOptions);
        LinkCheck check;
        {
            // The messages go out after the progress line is gone (declared first, they end last).
            ModuleMessages printed(ModuleMessages::forCommand(false, Progress::wouldShow(handles.size(), false)));
            Progress progress("report", handles.size(), false);
            check = checkLinks(extension, *db, handles, checker, &progress);
        }
        if (mSettings.online && !checkOnline(check, onlineOptions, false, message)) return usageError(message);
        const int exitCode = check.unread.empty() ? kExitSuccess : kExitUnsuccessful;
        if (mOutput.empty()) {
            writeReportPage(std::cout, facts, check);
            std::cout.flush();
            if (!std::cout) return usageError("cannot write the report to standard output");
            return exitCode;
        }
        // What is printed once the page is in place is made first: from then on nothing may fail.
        const std::string wrote = printable("wrote " + mOutput + ": " + checkSummary(check)) + "\n";
        std::string problem;
        if (!writeWhole(mOutput, [&](std::ostream& out) { writeReportPage(out, facts, check); }, problem))
            return usageError(mOutput + ": " + problem);
        std::fputs(wrote.c_str(), stdout);
        return exitCode;
    }

private:
    void addOptions(CLI::App& command) override {
        addDrawingFile(command, mFile);
        command.add_option("-o,--output", mOutput, "The page to write (default: standard output)");
        addLinkCheckOptions(command, mSettings);
    }

    std::string mFile;
    std::string mOutput;  // empty: standard output
    LinkCheckSettings mSettings;
};

}  // namespace

std::unique_ptr<Command> reportCommand() { return std::make_unique<ReportCommand>(); }
