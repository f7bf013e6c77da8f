// `orma count`: how many hyperlinks a selection of objects has (getHyperlinkCount).
#include <cstdio>

#include "commands/commands.h"
#include "json_writer.h"
#include "selection_read.h"

namespace {

// One number carries the whole answer: read fills mCount through the out parameter, and the
// document, the printed line and hyperlinksFound take it from there, so read has to come first.
class CountCommand : public SelectionRead {
public:
    CountCommand() : SelectionRead("count", "Count the hyperlinks of objects (getHyperlinkCount)", true) {}

private:
    Orma::ErrorStatus read(OxDbEntityHyperlinkPE& extension, const Selection& selection, bool ignoreBlockDef) override {
        return countHyperlinks(extension, selection, ignoreBlockDef, mCount);
    }
    void writeMembers(JsonWriter& out) override { out.key("count").integer(mCount); }
    void printLines(const std::string& selected, const DrawingPart& part) override {
        // With mCount 3 and selected "2 objects" this gives "count: 3 (2 objects)".
        const std::string line = "count: " + std::to_string(mCount) + " (" + selected + ")";
        std::printf("%s\n", projectLine(part, line).c_str());
    }
    std::int64_t hyperlinksFound() const override { return mCount; }

    // Zero until read has stored a count.
    std::int32_t mCount = 0;
};

}  // namespace

std::unique_ptr<Command> countCommand() { return std::make_unique<CountCommand>(); }
