// `orma report PATH... [-o REPORT.html] [--base DIR] [--map PREFIX=DIR ...] [--online ...]`: one
// page of the hyperlinks of one drawing or of a project (report_page.h), made from the same check
// as `orma check` (every entity that is not erased, with the block definitions that references
// show), with the same options. One drawing file given alone is checked in orma's own process and
// its page is that drawing's; several paths, or a folder, are a project (project_run.h): each
// drawing checked in a part of its own, which hands its share of the page over as text, and one
// page of all of them with a drawing column, the counts of each and of all, and the drawings that
// could not be read; with --online each distinct address is asked once in all. Without -o the page
// goes to standard output. Exit status 0 when the page is written and every object of every
// drawing was read, 1 when it is written but some object's read did not complete (the page lists
// them), 2 for usage and file errors (an output that cannot be written, or one that is a drawing
// itself or a file of its saves) and when a drawing of a project could not be read (the page of
// the others is written all the same). The page is saved as a drawing is, by the drawing
// library's one safe save of any file (save_file.h): whole or not at all, never through a
// planted link, never over a device, a FIFO or the drawing, one writer at a time (--wait
// SECONDS, as for drawings).
#include <cstdio>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif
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
#include "plural.h"
#include "project_online.h"
#include "project_run.h"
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
    // A part at least as large as the buffer (the rows of a drawing) is handed on as it is,
    // after what is buffered, instead of being copied through the buffer.
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        if (count < static_cast<std::streamsize>(sizeof mBuffer)) return std::streambuf::xsputn(bytes, count);
        if (sync() != 0) return 0;
        if (!mPut(bytes, static_cast<std::size_t>(count))) {
            mFailed = true;
            return 0;
        }
        return count;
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

// What a page's drawing is called: its file's name, and where it is.
void setDrawingFacts(const std::string& file, ReportFacts& facts) {
    std::error_code error;
    const fs::path drawing = fs::absolute(fs::u8path(file), error);
    facts.drawingName = drawing.filename().u8string();
    facts.drawingPath = drawing.u8string();
}

class ReportCommand : public Command {
public:
    ReportCommand()
        : Command("report",
                  "Write one self-contained HTML page of the hyperlinks of a drawing, or of a project's drawings, and "
                  "their check") {}

    int run(const CommandContext& context) override {
        ProjectShape shape;
        shape.command = "report";
        shape.figures = checkedLinksFigures;
        // Each drawing hands its share of the page over; the page is written once all are in.
        shape.take = [this](const std::string& file, const std::string& out, const std::string& err, int exitCode) {
            takeDrawing(file, out, err, exitCode);
        };
        if (mSettings.online) mOnline.shapeRun(shape, mProject, mSettings, false);
        const int code = runOverDrawings(mProject, shape, [&](const DrawingPart& part) {
            return part.inProject ? checkProjectDrawing(context, part) : reportDrawing(context, part.file);
        });
        mOnline.removeResults();
        if (!mProjectRun) return code;
        const int written = writeProjectPage();
        return written != kExitSuccess ? written : code;
    }

private:
    // The page of one drawing file given alone.
    int reportDrawing(const CommandContext& context, const std::string& file) {
        std::unique_ptr<OxDbDatabase> db;
        if (!loadOrComplain(file, db)) return kExitUsage;
        std::error_code error;
        if (!mOutput.empty() && fs::equivalent(file, mOutput, error))
            return usageError("-o " + printablePath(mOutput) + " is the drawing itself; the report needs a file of its own");
        SaveFileOptions save;
        save.waitSeconds = mWaitSeconds;
        std::string refusal;
        if (!mOutput.empty() && !drawingFiles(file, mOutput, save.mustNotReplace, refusal)) return usageError(refusal);
        ReportFacts facts;
        LinkCheck check;
        std::string message;
        ReportPage page;
        std::string summary;
        if (mSettings.online) {
            if (!checkDrawing(context, file, *db, false, facts, check, nullptr, message)) return usageError(message);
            if (!checkOnline(check, mOnlineOptions, false, message)) return usageError(message);
            page.addDrawing(facts, check);
            summary = checkSummary(check);
        } else {
            ReportDrawing drawing;
            if (!checkDrawing(context, file, *db, false, facts, check, &drawing, message)) return usageError(message);
            summary = checkSummary(check, drawing.links());
            page.add(std::move(drawing));
        }
        const int exitCode = check.unread.empty() ? kExitSuccess : kExitUnsuccessful;
        const std::string wrote = "wrote " + mOutput + ": " + summary;
        const int written = writePage(page, save, wrote);
        return written != kExitSuccess ? written : exitCode;
    }

    // The check of a drawing of a project, in its part: its share of the page on standard
    // output, as text (or, in the first pass of an online check, the addresses it would ask).
    int checkProjectDrawing(const CommandContext& context, const DrawingPart& part) {
        std::unique_ptr<OxDbDatabase> db;
        if (!loadOrComplain(part.file, db)) return kExitUsage;
        ReportFacts facts;
        LinkCheck check;
        std::string message;
        ReportDrawing drawing;
        // Without --online the share is made as the links are checked.
        if (!checkDrawing(context, part.file, *db, true, facts, check, mSettings.online ? nullptr : &drawing, message))
            return usageError(message);
        if (part.firstPass) {
            ProjectOnline::printAddresses(check);
            return kExitSuccess;
        }
        if (mSettings.online) {
            if (!mOnline.apply(check, message)) return usageError(message);
            drawing = ReportDrawing(facts, check);
        }
        const std::string text = drawing.text();
#if defined(_WIN32)
        // The text is bytes, line breaks and all.
        std::fflush(stdout);
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        DrawingFigures figures;
        figures.objects = static_cast<std::int64_t>(facts.objectsRead);
        figures.hyperlinks = static_cast<std::int64_t>(drawing.links());
        figures.broken = static_cast<std::int64_t>(drawing.broken());
        reportFigures(figures);
        return check.unread.empty() ? kExitSuccess : kExitUnsuccessful;
    }

    // The check of `file`'s every entity as a page shows it. With `streamed` (a check without
    // --online), the drawing's share of the page is made there as each link is checked, and
    // `check` keeps no links, only the objects not read and the counts. False, with a message
    // for usageError(), for a bad option.
    bool checkDrawing(const CommandContext& context, const std::string& file, const OxDbDatabase& db, bool inProject,
                      ReportFacts& facts, LinkCheck& check, ReportDrawing* streamed, std::string& message) {
        std::vector<std::uint64_t> handles;
        std::vector<OxDbObjectId> ids;
        if (!selectedHandles(db, file, {}, handles, ids, message)) return false;
        TargetCheckOptions targetOptions;
        if (!linkCheckOptionsFor(file, mSettings, targetOptions, mOnlineOptions, message)) return false;
        facts.baseFolder = targetOptions.baseFolder;
        setDrawingFacts(file, facts);
        facts.objectsRead = handles.size();
        TargetChecker checker(targetOptions);
        // In a project the drawings' progress is the run's; the messages go out after the
        // progress line is gone (declared first, they end last).
        const bool quiet = inProject;
        ModuleMessages printed(ModuleMessages::forCommand(false, Progress::wouldShow(handles.size(), quiet)));
        Progress progress("report", handles.size(), quiet);
        if (streamed == nullptr) {
            check = checkLinks(*context.extension, db, handles, checker, &progress);
            return true;
        }
        *streamed = ReportDrawing(facts);
        eachCheckedLink(*context.extension, db, handles, ids, checker, &progress,
                        [&](const CheckedLink& link) { streamed->addLink(link); }, check.unread);
        streamed->finish(check.unread);
        check.broken = streamed->broken();
        check.notChecked = streamed->notChecked();
        return true;
    }

    // A drawing of the project, as its part ended: its share of the page, or its name among
    // those that could not be read (what orma said of it went to standard error).
    void takeDrawing(const std::string& file, const std::string& out, const std::string& err, int exitCode) {
        mProjectRun = true;
        mFiles.push_back(file);
        ReportDrawing drawing;
        if (exitCode != kExitUsage && ReportDrawing::fromText(out, drawing)) {
            mPage.add(std::move(drawing));
            return;
        }
        // "orma: FILE: why", the part's last word on it.
        std::string problem = err;
        while (!problem.empty() && (problem.back() == '\n' || problem.back() == '\r')) problem.pop_back();
        const std::size_t line = problem.rfind('\n');
        if (line != std::string::npos) problem.erase(0, line + 1);
        const std::string prefix = "orma: " + printablePath(file) + ": ";
        if (problem.rfind(prefix, 0) == 0) problem.erase(0, prefix.size());
        if (problem.empty()) problem = "its check did not end";
        mPage.addUnreadDrawing(file, problem);
    }

    // The page of the project's drawings, once every drawing is in.
    int writeProjectPage() {
        SaveFileOptions save;
        save.waitSeconds = mWaitSeconds;
        if (!mOutput.empty()) {
            for (const std::string& file : mFiles) {
                std::error_code error;
                if (fs::equivalent(fs::u8path(file), fs::u8path(mOutput), error))
                    return usageError("-o " + printablePath(mOutput) + " is the drawing " + printablePath(file) +
                                      "; the report needs a file of its own");
                std::vector<std::string> files;
                std::string refusal;
                if (!drawingFiles(file, mOutput, files, refusal)) return usageError(refusal);
                save.mustNotReplace.insert(save.mustNotReplace.end(), files.begin(), files.end());
            }
        }
        std::string wrote = "wrote " + mOutput + ": " + plural(mPage.drawings(), "drawing", "drawings");
        if (mPage.unreadDrawings() != 0) wrote += " (" + std::to_string(mPage.unreadDrawings()) + " not read)";
        return writePage(mPage, save, wrote);
    }

    // Writes `page` to -o, saved as a drawing is, and then prints `wrote`; or to standard output.
    int writePage(const ReportPage& page, const SaveFileOptions& save, const std::string& wrote) {
        if (mOutput.empty()) {
            page.write(std::cout);
            std::cout.flush();
            if (!std::cout) return usageError("cannot write the report to standard output");
            return kExitSuccess;
        }
        // What is printed once the page is in place is made first: from then on nothing may fail.
        const std::string said = printable(wrote) + "\n";
        // Saved as a drawing is: a private temporary file renamed over the page, under the page's
        // own writer lock, never through a planted link or over a file that is not a regular file.
        const SaveFileResult saved = saveFile(
            mOutput,
            [&](const std::function<bool(const char*, std::size_t)>& put) {
                SaveBuffer buffer(put);
                std::ostream out(&buffer);
                page.write(out);
                out.flush();
                return static_cast<bool>(out) && buffer.handOn();
            },
            save);
        if (saved.status == SaveFileStatus::kOutOfMemory) throw std::bad_alloc();
        if (saved.status == SaveFileStatus::kBusy) return usageError(saved.message + " (--wait SECONDS waits longer)");
        if (!saved.ok()) return usageError(saved.message);
        std::fputs(said.c_str(), stdout);
        return kExitSuccess;
    }

    void addOptions(CLI::App& command) override {
        addProjectOptions(command, mProject);
        command.add_option("-o,--output", mOutput, "The page to write (default: standard output)")->type_name("REPORT.html");
        addLinkCheckOptions(command, mSettings);
        addWaitOption(command, mWaitSeconds);
        mOnline.addOption(command);
    }

    ProjectOptions mProject;
    std::string mOutput;  // empty: standard output
    double mWaitSeconds = kDefaultWaitSeconds;  // while another process writes the same page
    LinkCheckSettings mSettings;
    OnlineTargetOptions mOnlineOptions;  // of the drawing given alone
    ProjectOnline mOnline;               // a project's one online check
    // A project's: its page, made as its drawings come, and the drawings' files.
    bool mProjectRun = false;
    ReportPage mPage;
    std::vector<std::string> mFiles;
};

}  // namespace

std::unique_ptr<Command> reportCommand() { return std::make_unique<ReportCommand>(); }
