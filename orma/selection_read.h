// What the read commands share (list, count and has): the drawing loaded for reading, the
// objects selected, one of the module's operations run on them while the module's messages are
// kept and a progress line shows, and the answer printed with the read's status. The exit
// status: 0 when the operation returned eOk, 1 when it returned another status (its answer is
// printed all the same), 2 for usage and file errors.
//   orma list|count|has FILE [HANDLE ...] [--object HANDLE] [--one-only] [--ignore-block-def] [--json]
//   orma list|count PATH ... [--object HANDLE] ... [--include GLOB] [--jobs N] [--json-lines]
// list and count also work over a project (project_run.h), each drawing read as one file is.
// The object-set form reads the handles in the order given, or every entity that is not erased
// in file order when there are none; --object reads one object with the single-object form.
// With --json the answer is one document, one line ending in a line break: {"status",
// "statusName", then the command's members, then "messages", the module's prints in order}.
// Threads: the main thread only.
#pragma once

#include <string>
#include <vector>

#include "command.h"
#include "hyperlink_operations.h"
#include "project_run.h"

class JsonWriter;

class SelectionRead : public Command {
public:
    int run(const CommandContext& context) final;

protected:
    /// `name` is the command's, `help` its line in orma --help; `overProjects` for a command
    /// that also takes many drawings and folders.
    SelectionRead(const char* name, const char* help, bool overProjects = false)
        : Command(name, help), mOverProjects(overProjects) {}
    /// Adds the command's own options, after --object.
    virtual void addOwnOptions(CLI::App& command) { (void)command; }
    /// Runs the command's operation on `selection`; its status.
    virtual Orma::ErrorStatus read(OxDbEntityHyperlinkPE& extension, const Selection& selection,
                                   bool ignoreBlockDef) = 0;
    /// Writes the command's members of the document.
    virtual void writeMembers(JsonWriter& out) = 0;
    /// Prints the readable answer; `selected` says what was read ("object 1A", "3 objects").
    /// Lines that are not a table's start with projectLine(); tables gain the drawing column.
    virtual void printLines(const std::string& selected, const DrawingPart& part) = 0;
    /// The hyperlinks the read found, for a project's summary.
    virtual std::int64_t hyperlinksFound() const = 0;

private:
    void addOptions(CLI::App& command) final;
    int readDrawing(const CommandContext& context, const DrawingPart& part);
    const bool mOverProjects;
    ProjectOptions mProject;  // a command over projects: its paths, or one file and handles
    std::string mFile;        // a command of one drawing: its file and handles
    std::vector<std::string> mHandles;
    std::string mObject;  // empty: the object-set form
    bool mIgnoreBlockDef = false;
    bool mJson = false;
};
