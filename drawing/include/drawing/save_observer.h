// Watching saves: a program may set one observer that sees every save of the drawing library in
// its process step by step (the bytes of the new document as they go to the temporary file, the
// file put in place) and may cut the writing short, as a full disk would. Nothing watches until
// a program sets an observer. orma sets none; its test build sets one that stops saves part-way,
// so that tests see what a crash or a full disk at that point leaves behind.
// Threads: set before saves start and not while one runs; the observer is called on the thread
// that saves, one save at a time per thread.
#pragma once

#include <cstddef>
#include <cstdint>

/// The moments of a save once its writing ended, in order.
enum class SaveMoment {
    kWritten,  // the temporary file holds the whole new document, synced, and is not in place yet
    kPlaced,   // the temporary file was renamed over the drawing; the folder is not synced yet
};

class SaveObserver {
public:
    virtual ~SaveObserver() = default;
    /// `size` more bytes of the new document are about to go to the temporary file, after the
    /// `written` bytes there already: how many of them to write. Fewer than `size` writes those,
    /// then fails the save as a full disk would.
    virtual std::size_t bytesToWrite(std::uint64_t written, std::size_t size) = 0;
    /// The temporary file holds `written` bytes of the new document now.
    virtual void bytesWritten(std::uint64_t written) = 0;
    /// The save reached `moment`.
    virtual void reached(SaveMoment moment) = 0;
};

/// Makes `observer` the observer of every save from now on (null: none); it must stay alive
/// until another is set.
void observeSaves(SaveObserver* observer);
