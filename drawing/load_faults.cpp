/*
 * Keeps one message for each class of fault, built in full when the fault is noted, and chooses
 * between them only in result(). Text faults and duplicate keys are kept first come, while faults
 * of objects and applications compete by rank, index and step, so they may be noted in any order.
 */
#include "load_faults.h"

#include "text/message_text.h"

// Rank, index and step keep their old values, since they are read only while mHasFault is set.
void LoadFaults::clear() {
    mNotJson = mDuplicated = mTopLevel = mHasFault = false;
    mNotJsonStatus = DrawingFileStatus::kNotJson;
    mNotJsonMessage.clear();
    mDuplicateMessage.clear();
    mMessage.clear();
}

void LoadFaults::notJson(const std::string& problem) { notJsonMessage("not JSON: " + problem); }

void LoadFaults::notJsonMessage(const std::string& message) {
    if (mNotJson) return;
    mNotJson = true;
    mNotJsonMessage = mSource + ": " + message;
}

void LoadFaults::tooDeep(const std::string& place) {
    if (mNotJson) return;
    mNotJson = true;
    mNotJsonStatus = DrawingFileStatus::kBadDrawing;
    mNotJsonMessage = mSource + ": " + place + ": nested too deeply: more than " + std::to_string(kMaxJsonDepth) +
                      " levels of arrays and objects";
}

// Unlike the others, this does not check mNotJson, so it replaces an earlier text fault; later
// ones find the flag set and leave it alone.
void LoadFaults::cannotRead(const std::string& problem) {
    mNotJson = true;
    mNotJsonStatus = DrawingFileStatus::kCannotRead;
    mNotJsonMessage = mSource + ": " + problem;
}

void LoadFaults::duplicate(const std::string& place, const JsonProblem& problem) {
    if (mDuplicated) return;
    mDuplicated = true;
    std::string where = place;
    for (const JsonStep& step : problem.path)
        where += step.isKey ? ", " + quotedText(step.key) : "[" + std::to_string(step.index) + "]";
    mDuplicateMessage = mSource + ": " + where + ": duplicate key " + quotedText(problem.key);
}

bool LoadFaults::ranksBefore(FaultRank rank, std::size_t index, int step) const {
    if (mRank != rank) return mRank < rank;
    if (mIndex != index) return mIndex < index;
    // A tie counts as before, so of two equal faults the first noted stays.
    return mStep <= step;
}

void LoadFaults::note(FaultRank rank, std::size_t index, int step, const std::string& place, const std::string& problem) {
    if (mHasFault && ranksBefore(rank, index, step)) return;
    mHasFault = true;
    mRank = rank;
    mIndex = index;
    mStep = step;
    mMessage = mSource + ": " + place + ": " + problem;
}

// Asks with step 0, the lowest: with a fault kept at index 4, step 1, index 4 of that rank may
// still matter, index 5 not.
bool LoadFaults::mayStillMatter(FaultRank rank, std::size_t index) const {
    return !mHasFault || !ranksBefore(rank, index, 0);
}

DrawingFileResult LoadFaults::result(const std::string& topLevelProblem) const {
    DrawingFileResult result;
    // The order of these branches is the ranking between the classes.
    if (mNotJson) {
        result.status = mNotJsonStatus;
        result.message = mNotJsonMessage;
    } else if (mDuplicated) {
        result.status = DrawingFileStatus::kBadDrawing;
        result.message = mDuplicateMessage;
    } else if (!topLevelProblem.empty()) {
        result.status = DrawingFileStatus::kBadDrawing;
        result.message = mSource + ": " + topLevelProblem;
    } else if (mHasFault) {
        result.status = DrawingFileStatus::kBadDrawing;
        result.message = mMessage;
    }
    return result;
}
