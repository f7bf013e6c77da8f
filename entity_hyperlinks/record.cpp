// The "PE_URL" record codec: hyperlinks to extended-data items and back.
#include "entity_hyperlinks/record.h"

#include <cstring>

#include "hyperlink/collection_impl.h"
#include "hyperlink/hyperlink_impl.h"

namespace {

bool isText(const ResultBuffer* item) { return item != nullptr && item->type == OxXd::kText; }

/// A control item with exactly `text`; a 1000 item holding "{" or "}" is ordinary text.
bool isControl(const ResultBuffer* item, const char* text) {
    return item != nullptr && item->type == OxXd::kControl && item->value.text != nullptr &&
           std::strcmp(item->value.text, text) == 0;
}
bool isGroupOpen(const ResultBuffer* item) { return isControl(item, PeUrl::kGroupOpen); }
bool isGroupClose(const ResultBuffer* item) { return isControl(item, PeUrl::kGroupClose); }

/// A text of length 0 (null counts as one). Read off the text itself: a copy made to test it
/// could be refused when memory runs out and would then read as empty.
bool isEmptyText(const char* text) { return text == nullptr || text[0] == '\0'; }

}  // namespace

ResultBuffer* encodeHyperlinkRecord(const OxDbHyperlinkCollection* collection) {
    ResultBuffer* list = oxutBuildList(OxXd::kApplicationName, PeUrl::kApplicationName, 0);
    for (std::int32_t i = 0; i < collection->count(); ++i) {
        const OxDbHyperlink* hyperlink = collection->item(i);
        const bool noName = isEmptyText(hyperlink->name());
        const bool noDescription = isEmptyText(hyperlink->description());
        const bool noSubLocation = isEmptyText(hyperlink->subLocation());
        // Each call splices the list so far in front of the entry's items. A failed call has
        // freed what it was given and returns null, and every later call fails on that null,
        // so the failure reaches the caller as a null list.
        if (noName && noDescription && noSubLocation) {
            continue;
        } else if (noDescription && noSubLocation) {
            list = oxutBuildList(OxXd::kSpliceList, list, OxXd::kText, hyperlink->name(), 0);
        } else if (noSubLocation) {
            list = oxutBuildList(OxXd::kSpliceList, list, OxXd::kText, hyperlink->name(),
                                 OxXd::kControl, PeUrl::kGroupOpen, OxXd::kText,
                                 hyperlink->description(), OxXd::kControl, PeUrl::kGroupClose, 0);
        } else {
            list = oxutBuildList(OxXd::kSpliceList, list, OxXd::kText, hyperlink->name(),
                                 OxXd::kControl, PeUrl::kGroupOpen, OxXd::kText,
                                 hyperlink->description(), OxXd::kText, hyperlink->subLocation(),
                                 OxXd::kControl, PeUrl::kGroupClose, 0);
        }
    }
    return list;
}

Orma::ErrorStatus decodeHyperlinkRecord(const ResultBuffer* list, OxDbHyperlinkCollectionImpl* collection,
                                        bool oneOnly, std::int32_t level) {
    if (list == nullptr) return Orma::eOk;

    Orma::ErrorStatus status = Orma::eOk;
    // The head: the application item, then a text item if there is anything more. The text of
    // the application item is not compared.
    if (list->type != OxXd::kApplicationName) status = Orma::eMalformedExtendedData;
    if (list->next != nullptr && list->next->type != OxXd::kText) status = Orma::eMalformedExtendedData;

    const ResultBuffer* cursor = list->next;
    while (cursor != nullptr && status == Orma::eOk) {
        OxDbHyperlinkImpl* hyperlink = createHyperlink();
        if (hyperlink == nullptr) return Orma::eOutOfMemory;
        if (cursor->type != OxXd::kText) {
            status = Orma::eMalformedExtendedData;
            delete hyperlink;
            break;
        }
        const char* name = cursor->value.text;
        const char* description = "";
        const char* subLocation = "";  // also where a closer follows the description
        cursor = cursor->next;

        if (isGroupOpen(cursor)) {
            cursor = cursor->next;
            if (isText(cursor)) {
                description = cursor->value.text;
                cursor = cursor->next;
                if (isText(cursor)) {
                    subLocation = cursor->value.text;
                    cursor = cursor->next;
                }
                // A closer stays under the cursor.
            }
        }

        // A hyperlink that lost a text, or that the collection could not take, is not part of
        // the answer: what the collection holds stays a prefix of whole hyperlinks.
        if (!hyperlink->assignTexts(name, description, subLocation)) {
            delete hyperlink;
            return Orma::eOutOfMemory;
        }
        hyperlink->setNestingLevel(level);
        if (collection->append(hyperlink) < 0) return Orma::eOutOfMemory;  // append deleted it

        if (oneOnly || cursor == nullptr) break;
        if (isGroupClose(cursor)) {
            cursor = cursor->next;
        } else if (isGroupOpen(cursor)) {
            // A nested group: skip it and the rest of the entry's own group. The depth counts
            // the entry's opener, consumed above, and the nested one under the cursor. The loop
            // test comes before each item is looked at, so the last item of the record is
            // never counted or consumed here: it is left to start an entry.
            std::int32_t depth = 2;
            cursor = cursor->next;
            while (cursor != nullptr && cursor->next != nullptr && depth != 0) {
                if (isGroupOpen(cursor)) {
                    ++depth;
                } else if (isGroupClose(cursor)) {
                    --depth;
                }
                cursor = cursor->next;
            }
        }
        // Anything else stays under the cursor: a text starts the next entry, any other item
        // ends decoding as malformed.
    }
    return status;
}
