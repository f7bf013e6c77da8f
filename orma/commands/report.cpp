// `orma report FILE [-o REPORT.html] [--base DIR] [--map PREFIX=DIR ...] [--online ...]`: one
// page of a drawing's hyperlinks (report_page.h), made from the same check as `orma check`
// (every entity that is not erased, with the block definitions that references show), with the
// same options. Without -o the page goes to standard
// output. Exit status 0 when the page is written and every object was read, 1 when it is
// written but some object's read did not complete (the page lists them), 2 for usage and file
// errors (an output that cannot be written, or one that is the drawing itself or a file of its
// saves). The page is saved as a drawing is, by the drawing library's one safe save of any file
// (save_file.h): whole or not at all, never through a planted link, never over a device, a FIFO
// or the drawing, one writer at a time (--wait SECONDS, as for drawings).
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <streambuf>
#include <system_error>
#include <vector>

#include "command_options.h"
#include "commands/commands.h"
#include "drawing/drawing_edit.h"
#include "drawing/save_file.h"
#include "drawing/save_names.h"
#include "drawing_access.h"
#include "exit_status.h"
#include "link_check.h"
#include "module_messages.h"
#include "report_page.h"
#include "terminal_text.h"
#include "text/message_text.h"

namespace fs = std::filesystem;

namespace {

// An output stream's buffer that hands what is written on to a save (save_file.h), in parts of
// 64 KiB, so that the page goes to its file as it is made and is never held whole. Once the save
// no longer wants bytes, nothing more is handed on and the stream fails.
class SaveBuffer : public std::streambuf {
public:
    explicit SaveBuffer(const std::function<bool(const char*, std::size_t)>& put) : mPut(put) {
        setp(mBuffer, mBuffer + sizeof mBuffer);
    }
    /// Hands on what is buffered; false once the save wanted no more.
    bool handOn() { return sync() == 0; }

protected:
    int_type overflow(int_type c) override {
        if (sync() != 0) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override {
        const std::size_t count = static_cast<std::size_t>(pptr() - pbase());
        if (mFailed || (count > 0 && !mPut(pbase(), count))) {
            mFailed = true;
            return -1;
        }
        setp(mBuffer, mBuffer + sizeof mBuffer);
        return 0;
    }

private:
    const std::function<bool(const char*, std::size_t)>& mPut;
    char mBuffer[65536];
    bool mFailed = false;
};

// The files a page must never replace: the drawing it reports (links followed, as its saves
// follow them) and the drawing's lock file beside it. False, with `message`, for a page named as
// the drawing's lock or temporary file, which a save of the drawing would take for its own.
bool drawingFiles(const std::string& file, const std::string& output, std::vector<std::string>& files,
                  std::string& message) {
    std::string drawing, problem;
    if (!savedFilePath(file, drawing, problem)) drawing = file;
    const fs::path path = fs::u8path(drawing);
    const std::string name = path.filename().u8string();
    const fs::path lock = path.parent_path() / fs::u8path(lockFileName(name));
    files = {drawing, lock.u8string()};
    std::string page;
    if (!savedFilePath(output, page, problem)) page = output;
    const fs::path pagePath = fs::u8path(page);
    const std::string pageName = pagePath.filename().u8string();
    std::error_code error;
    const fs::path pageFolder = pagePath.parent_path().empty() ? fs::path(".") : pagePath.parent_path();
    const fs::path drawingFolder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const bool lockFile = pageName == lockFileName(name);
    if ((lockFile || isTemporaryFileName(pageName, name)) && fs::equivalent(pageFolder, drawingFolder, error)) {
        message = "-o " + printablePath(output) + " is " +
                  (lockFile ? "the lock file" : "a temporary file") +
                  " of the drawing's saves; the report needs a file of its own";
        return false;
    }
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
            return usageError("-o " + printablePath(mOutput) + " is the drawing itself; the report needs a file of its own");
        SaveFileOptions save;
        save.waitSeconds = mWaitSeconds;
        std::string refusal;
        if (!mOutput.empty() && !drawingFiles(mFile, mOutput, save.mustNotReplace, refusal)) return usageError(refusal);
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
        // Saved as a drawing is: a private temporary file renamed over the page, under the page's
        // own writer lock, never through a planted link or over a file that is not a regular file.
        const SaveFileResult saved = saveFile(
            mOutput,
            [&](const std::function<bool(const char*, std::size_t)>& put) {
                SaveBuffer buffer(put);
                std::ostream out(&buffer);
                writeReportPage(out, facts, check);
                out.flush();
                return static_cast<bool>(out) && buffer.handOn();
            },
            save);
        if (saved.status == SaveFileStatus::kOutOfMemory) throw std::bad_alloc();
        if (saved.status == SaveFileStatus::kBusy) return usageError(saved.message + " (--wait SECONDS waits longer)");
        if (!saved.ok()) return usageError(saved.message);
        std::fputs(wrote.c_str(), stdout);
        return exitCode;
    }

private:
    void addOptions(CLI::App& command) override {
        addDrawingFile(command, mFile);
        command.add_option("-o,--output", mOutput, "The page to write (default: standard output)")->type_name("REPORT.html");
        addLinkCheckOptions(command, mSettings);
        addWaitOption(command, mWaitSeconds);
    }

    std::string mFile;
    std::string mOutput;  // empty: standard output
    double mWaitSeconds = kDefaultWaitSeconds;  // while another process writes the same page
    LinkCheckSettings mSettings;
};

}  // namespace

std::unique_ptr<Command> reportCommand() { return std::make_unique<ReportCommand>(); }
