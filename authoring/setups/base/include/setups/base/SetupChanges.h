// Whether a message to an editor's window changed the engine objects it
// edits: their state and name are taken before the message and compared
// after it, so that every change made through any control marks the
// composition modified, whichever handler made it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Qz2/QzObject.h"
#include "win/windows.h"

class ObjectSnapshot {
public:
    explicit ObjectSnapshot(QZ_ID id);
    // Whether the object now differs from the snapshot (deleted counts).
    bool Changed() const;

private:
    static bool Take(QZ_ID id, std::vector<std::uint32_t>* words, std::string* name);

    QZ_ID id_;
    bool existed_;
    std::vector<std::uint32_t> words_;
    std::string name_;
};

// The time lines of the current scene as the time manager saves them,
// taken and compared the same way.
class TimeLinesSnapshot {
public:
    TimeLinesSnapshot();
    bool Changed() const;

private:
    static std::vector<std::uint32_t> Take();

    std::vector<std::uint32_t> words_;
};

// The messages by which the user can change an edited object: commands,
// notifications, validated fields, slider and key input, clicks, and
// pointer moves with a button held (painting, dragging a value). A list's
// notice of a row the program inserted or deleted is none of them: a page
// filling a list of thousands of rows would take as many snapshots.
bool MayChangeEditedObjects(UINT message, WPARAM wParam, LPARAM lParam = 0);

// Marks the composition modified when any of the snapshots changed.
void MarkModifiedWhenChanged(const std::vector<ObjectSnapshot>& snapshots);
void MarkModifiedWhenChanged(const TimeLinesSnapshot& snapshot);

// Around one message to a window that edits the object `id` (a control of
// its own, not a setup view): the composition is marked modified when the
// message changed the object.
class ObjectChangeWatch {
public:
    ObjectChangeWatch(UINT message, WPARAM wParam, QZ_ID id);
    ~ObjectChangeWatch();
    ObjectChangeWatch(const ObjectChangeWatch&) = delete;
    ObjectChangeWatch& operator=(const ObjectChangeWatch&) = delete;

private:
    std::vector<ObjectSnapshot> before_;
};
