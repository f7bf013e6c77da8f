// `orma list`: the hyperlinks of a selection of objects (getHyperlinkCollection), each row
// attributed to the object that holds it, as a table or a document written as its rows come:
// the listing of a large drawing is never held whole, neither as rows nor as a document.
#include <cstdio>

#include "commands/commands.h"
#include "drawing/handle_text.h"
#include "hyperlink_table.h"
#include "json_writer.h"
#include "plural.h"
#include "selection_read.h"

namespace {

class ListCommand : public SelectionRead {
public:
    ListCommand() : SelectionRead("list", "List the hyperlinks of objects (getHyperlinkCollection)", true) {}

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
        static const JsonKey kHandle("handle"), kReadFrom("readFrom"), kIndex("index"), kClass("class"),
            kBlockName("blockName"), kName("name"), kDescription("description"), kSubLocation("subLocation"),
            kNestingLevel("nestingLevel"), kIsOutermost("isOutermost"), kDisplayString("displayString");
        out.key("hyperlinks").beginArray();
        mListing.forEachRow([&](const HyperlinkRowView& row) {
            out.beginObject();
            if (row.handle != 0) {
                out.key(kHandle).text(handleText(row.handle));
                out.key(kReadFrom).text(handleText(row.readFrom));
                out.key(kIndex).integer(row.index);
                out.key(kClass).text(row.objectClass);
            } else {
                out.key(kHandle).null().key(kReadFrom).null().key(kIndex).null().key(kClass).null();
            }
            out.key(kBlockName);
            if (row.isBlockDefinition) out.text(row.blockName);
            else out.null();
            out.key(kName).text(row.name);
            out.key(kDescription).text(row.description);
            out.key(kSubLocation).text(row.subLocation);
            out.key(kNestingLevel).integer(row.nestingLevel);
            out.key(kIsOutermost).boolean(row.isOutermost);
            out.key(kDisplayString).text(row.displayString);
            out.endObject();
        });
        out.endArray();
    }

    void printLines(const std::string& selected, const DrawingPart& part) override {
        HyperlinkTable table("", part.inProject ? part.file : std::string());
        mListing.forEachRow([&](const HyperlinkRowView& row) { table.measure(row); });
        std::string line;
        mListing.forEachRow([&](const HyperlinkRowView& row) {
            line.clear();
            table.appendLine(row, line);
            std::fwrite(line.data(), 1, line.size(), stdout);
        });
        const std::string summary = plural(mListing.size(), "hyperlink", "hyperlinks") + " from " + selected;
        std::printf("%s\n", projectLine(part, summary).c_str());
    }
    std::int64_t hyperlinksFound() const override { return static_cast<std::int64_t>(mListing.size()); }

    bool mOneOnly = false;
    HyperlinkListing mListing;
};

}  // namespace

std::unique_ptr<Command> listCommand() { return std::make_unique<ListCommand>(); }
