#include "setups/SetupChanges.h"

#include "Qz2/QzStateChunk.h"
#include "host/GlobalHelpers.h"
#include "uikit/UIKMessages.h"

ObjectSnapshot::ObjectSnapshot(QZ_ID id) : id_(id) { existed_ = Take(id, &words_, &name_); }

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
    if (exists != existed_) return true;
    return exists && (words != words_ || name != name_);
}

bool MayChangeEditedObjects(UINT message, WPARAM wParam) {
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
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
