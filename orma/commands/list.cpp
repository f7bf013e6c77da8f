// `orma list`: the hyperlinks of a selection of objects (getHyperlinkCollection), each row
// attributed to the object that holds it, as a table or a document written as its rows come:
// the listing of a large drawing is never held whole, neither as rows nor as a document.
#include <cstdio>

#include "commands/commands.h"
#include "host/drawing/handle_text.h"
#include "hyperlink_table.h"
#include "json_writer.h"
#include "plural.h"
#include "selection_read.h"

namespace {

class ListCommand : public SelectionRead {
public:
    ListCommand() : SelectionRead("list", "List the hyperlinks of objects (getHyperlinkCollection)") {}

private:
    void addOwnOptions(CLI::App& command) override {
        command.add_flag("--one-only", mOneOnly, "Stop at the first hyperlink found");
    }

    Orma::ErrorStatus read(OxDbEntityHyperlinkPE& extension, const Selection& selection, bool ignoreBlockDef) override {
        return readHyperlinks(extension, selection, mOneOnly, ignoreBlockDef, mListing);
    }

    // "hyperlinks": [{"handle", "readFrom", "index", "class", "blockName", "name", "description",
    // "subLocation", "nestingLevel", "isOutermost", "displayString"}, ...]; the first four (and
    // "blockName") are null for a row that could not be attributed.
    void writeMembers(JsonWriter& out) override {
        out.key("hyperlinks").beginArray();
        mListing.forEachRow([&](const HyperlinkRowView& row) {
            out.beginObject();
            if (row.handle != 0) {
                out.key("handle").text(handleText(row.handle));
                out.key("readFrom").text(handleText(row.readFrom));
                out.key("index").integer(row.index);
                out.key("class").text(row.objectClass);
            } else {
                out.key("handle").null().key("readFrom").null().key("index").null().key("class").null();
            }
            out.key("blockName");
            if (row.isBlockDefinition) out.text(row.blockName);
            else out.null();
            out.key("name").text(row.name);
            out.key("description").text(row.description);
            out.key("subLocation").text(row.subLocation);
            out.key("nestingLevel").integer(row.nestingLevel);
            out.key("isOutermost").boolean(row.isOutermost);
            out.key("displayString").text(row.displayString);
            out.endObject();
        });
        out.endArray();
    }

    void printLines(const std::string& selected) override {
        HyperlinkTable table("");
        mListing.forEachRow([&](const HyperlinkRowView& row) { table.measure(row); });
        std::string line;
        mListing.forEachRow([&](const HyperlinkRowView& row) {
            line.clear();
            table.appendLine(row, line);
            std::fwrite(line.data(), 1, line.size(), stdout);
        });
        std::printf("%s from %s\n", plural(mListing.size(), "hyperlink", "hyperlinks").c_str(), selected.c_str());
    }

    bool mOneOnly = false;
    HyperlinkListing mListing;
};

}  // namespace

std::unique_ptr<Command> listCommand() { return std::make_unique<ListCommand>(); }
