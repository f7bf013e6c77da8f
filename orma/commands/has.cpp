// `orma has`: whether a selection of objects has any hyperlink (hasHyperlink).
#include <cstdio>

#include "commands/commands.h"
#include "json_writer.h"
#include "selection_read.h"

namespace {

class HasCommand : public SelectionRead {
public:
    HasCommand() : SelectionRead("has", "Tell whether objects have hyperlinks (hasHyperlink)") {}

private:
    Orma::ErrorStatus read(OxDbEntityHyperlinkPE& extension, const Selection& selection, bool ignoreBlockDef) override {
        return testHyperlinks(extension, selection, ignoreBlockDef, mHas);
    }
    void writeMembers(JsonWriter& out) override { out.key("has").boolean(mHas); }
    void printLines(const std::string& selected, const DrawingPart&) override {
        std::printf("has: %s (%s)\n", mHas ? "true" : "false", selected.c_str());
    }

    std::int64_t hyperlinksFound() const override { return mHas ? 1 : 0; }

    bool mHas = false;
};

}  // namespace

std::unique_ptr<Command> hasCommand() { return std::make_unique<HasCommand>(); }
