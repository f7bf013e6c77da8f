// The faults a load of a drawing document finds, and which one it reports. A document may have
// many faults; the one reported is, in this order: the first place where the text is not JSON
// or is nested too deeply (anywhere in the file), or the source could not be read; the first key given twice; a fault of
// the document's top level; then the faults of objects and registered applications as the
// rules meet them: everything that makes an object (its fields, its class, its handle) for every
// object in file order, then the registered applications, then what fills each object in (its
// name, block, extended data, erased mark) in file order. The walk and the rules note what they
// find here and ask it whether reading on can still change the answer.
// Internal to the drawing library. Threads: one load per thread.
#pragma once

#include <cstddef>
#include <string>

#include "drawing/drawing_file.h"
#include "json_pieces.h"

/// What a fault of an object or an application is about, in the order of rank.
enum class FaultRank { kMakeObject, kApplications, kFillObject };

/// Within filling one object in: the steps in the order they rank.
enum FillStep { kNameStep, kBlockStep, kExtendedDataStep, kErasedStep };

class LoadFaults {
public:
    /// `source` names the document in every message; it must outlive the faults.
    explicit LoadFaults(const std::string& source) : mSource(source) {}

    const std::string& source() const { return mSource; }
    /// Forgets every fault, for a new pass over the document.
    void clear();

    /// The text is not JSON: `problem` is one line ("parse error at byte N: ..."). The first
    /// one noted is kept.
    void notJson(const std::string& problem);
    /// As notJson, with the whole message after the source's name (`": "` added before it).
    void notJsonMessage(const std::string& message);
    /// The source failed (`problem`, "cannot read: ..."): the load fails with kCannotRead,
    /// whatever was noted before.
    void cannotRead(const std::string& problem);
    /// At `place`, arrays and objects are nested deeper than kMaxJsonDepth levels: the load
    /// fails with kBadDrawing, ranked as a place where the text is not JSON (the first kept).
    void tooDeep(const std::string& place);
    /// The text is not JSON, cannot be read or is nested too deeply: nothing more is read.
    bool stopped() const { return mNotJson; }

    /// The first key given twice, in the object at `place` with the path of the problem after it.
    void duplicate(const std::string& place, const JsonProblem& problem);
    bool duplicated() const { return mDuplicated; }

    /// A fault of the document's top level is certain; which one, the rules of the top level say.
    void topLevel() { mTopLevel = true; }
    /// Nothing found inside the objects or applications can be reported any more: elements
    /// need only be checked as JSON.
    bool jsonSettled() const { return mDuplicated || mTopLevel; }

    /// A fault of the object or application `index`, at `step` of filling it in (0 otherwise),
    /// in `place`; kept when it ranks before the one kept so far.
    void note(FaultRank rank, std::size_t index, int step, const std::string& place, const std::string& problem);
    /// Whether a fault of `rank` at `index` could still be the one reported.
    bool mayStillMatter(FaultRank rank, std::size_t index) const;

    /// The result of the load: the fault that ranks first, `topLevelProblem` (a problem of the
    /// top level, place included; empty for none) in its rank; kOk when there is none.
    DrawingFileResult result(const std::string& topLevelProblem) const;

private:
    bool ranksBefore(FaultRank rank, std::size_t index, int step) const;

    const std::string& mSource;
    bool mNotJson = false;
    DrawingFileStatus mNotJsonStatus = DrawingFileStatus::kNotJson;
    std::string mNotJsonMessage;
    bool mDuplicated = false;
    std::string mDuplicateMessage;
    bool mTopLevel = false;
    bool mHasFault = false;
    FaultRank mRank = FaultRank::kMakeObject;
    std::size_t mIndex = 0;
    int mStep = 0;
    std::string mMessage;
};
