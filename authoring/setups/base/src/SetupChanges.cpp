/*
 * Finds out whether handling a message really changed an object or the time lines, by comparing
 * saved state from before and after, and marks the level modified if so. An ObjectChangeWatch is
 * created before the message is handled: its constructor takes the snapshot, its destructor
 * compares. Saving state is costly, so MayChangeEditedObjects first rules out messages that cannot
 * matter. TimeLinesSnapshot does the same comparison over the time lines of all objects the time
 * manager lists.
 */
#include "setups/base/SetupChanges.h"

#include "Qz2/QzBeObject.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzTimeLine.h"
#include "Qz2/QzTimeManager.h"
#include "host/GlobalHelpers.h"
#include "uikit/UIKMessages.h"
#include "win/commctrl.h"

// Take runs in the body because words_ and name_ must be constructed before it fills them.
ObjectSnapshot::ObjectSnapshot(QZ_ID id) : id_(id) { existed_ = Take(id, &words_, &name_); }

// False only when there is no object. A missing state chunk leaves the words empty but still
// counts as existing.
bool ObjectSnapshot::Take(QZ_ID id, std::vector<std::uint32_t>* words, std::string* name) {
    QzObject* object = id ? QzGetObject(id) : nullptr;
    if (!object) return false;
    name->assign(object->GetName() ? object->GetName() : "");
    QzStateChunk* chunk = object->SaveState(0xFFFFFFFFu);
    if (chunk) {
        const std::uint32_t* data = chunk->GetData();
        if (data) words->assign(data, data + chunk->GetDataSize());
        DeleteQzStateChunk(chunk);
    }
    return true;
}

bool ObjectSnapshot::Changed() const {
    std::vector<std::uint32_t> words;
    std::string name;
    const bool exists = Take(id_, &words, &name);
    // Deletion and reappearance both count as a change; absent both times does not.
    if (exists != existed_) return true;
    return exists && (words != words_ || name != name_);
}

TimeLinesSnapshot::TimeLinesSnapshot() : words_(Take()) {}

std::vector<std::uint32_t> TimeLinesSnapshot::Take() {
    std::vector<std::uint32_t> words;
    QzTimeManager* manager = QzGetTimeManager();
    if (!manager) return words;
    for (int i = 0; i < manager->GetTimeLinedObjectsCount(); ++i) {
        QzBeObject* object = manager->GetTimeLinedObjects(i);
        if (!object) continue;
        const int lines = manager->GetTimeLineCount(object);
        // Id and line count go in ahead of the saved data, so an object added, removed or moved in
        // the order shows up too.
        words.push_back(static_cast<std::uint32_t>(object->GetID()));
        words.push_back(static_cast<std::uint32_t>(lines));
        QzStateChunk* chunk = CreateQzStateChunk(0);
        if (!chunk) continue;
        chunk->StartWrite();
        for (int k = 0; k < lines; ++k)
            if (TimeLine* line = manager->GetTimeLine(object, k)) line->Save(chunk);
        // Writing must be closed before the data and its size are read.
        chunk->CloseChunk();
        if (const std::uint32_t* data = chunk->GetData()) words.insert(words.end(), data, data + chunk->GetDataSize());
        DeleteQzStateChunk(chunk);
    }
    return words;
}

bool TimeLinesSnapshot::Changed() const { return Take() != words_; }

namespace {

// Inserting or deleting list rows, as filling a page does, says nothing about the object itself.
bool IsRowsNotice(LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header) return false;
    return header->code == LVN_INSERTITEM || header->code == LVN_DELETEITEM || header->code == LVN_DELETEALLITEMS;
}

}  // namespace

bool MayChangeEditedObjects(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NOTIFY:
        return !IsRowsNotice(lParam);
    case WM_COMMAND:
    case CUIKWM_VALIDATE:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_DROPFILES:
        return true;
    case WM_MOUSEMOVE:
        // Only a drag can edit; plain mouse movement would otherwise cost a snapshot each time.
        return (wParam & (MK_LBUTTON | MK_RBUTTON)) != 0;
    default:
        return false;
    }
}

void MarkModifiedWhenChanged(const std::vector<ObjectSnapshot>& snapshots) {
    for (const ObjectSnapshot& s : snapshots)
        if (s.Changed()) {
            SetLevelModified(1);
            return;
        }
}

void MarkModifiedWhenChanged(const TimeLinesSnapshot& snapshot) {
    if (snapshot.Changed()) SetLevelModified(1);
}

ObjectChangeWatch::ObjectChangeWatch(UINT message, WPARAM wParam, QZ_ID id) {
    // Otherwise before_ stays empty and the destructor has nothing to compare.
    if (id && MayChangeEditedObjects(message, wParam)) before_.emplace_back(id);
}

ObjectChangeWatch::~ObjectChangeWatch() { MarkModifiedWhenChanged(before_); }
