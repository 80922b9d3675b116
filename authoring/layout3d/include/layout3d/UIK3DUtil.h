// Small helpers shared by the files of the 3D layout editor.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "Wy3D/Wy3DRecords.h"
#include "layout3d/UIK3DEditorHost.h"
#include "uikit/UIKSimpleControls.h"

class CUIKAction;

// Installs the handler (and state count) of a tool of the table before the
// editor registers its actions: the tools built in other files of the
// folder hand theirs in this way.
void SetLayoutToolHandler(int tool, int (*handler)(CUIKAction*, int, void*), int states);

namespace layout3d {

// The object of `id`; none for 0 or an object that no longer exists.
inline QzObject* Live(QZ_ID id) { return id ? QzGetObject(id) : nullptr; }

inline QZ_ID IdOf(QzObject* o) { return o ? o->GetID() : 0; }
// Every change the layout makes to the composition's objects asks, at the
// latest when the program closes, whether to save it.
inline void MarkCompositionModified() { Get3DEditorHost()->SetLevelModified(1); }

// An engine id as the data word of a notification.
inline void* IdWord(QZ_ID id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }

// Removes from `script` the local parameters made as sources of the
// behavior's inputs.
inline void RemoveMadeSources(QzBehavior* behavior, QzBehavior* script) {
    if (!behavior || !script) return;
    for (int i = 0; i < behavior->GetInputParameterCount(); ++i) {
        QzParameterIn* in = behavior->GetInputParameter(i);
        QzParameterOut* source = in ? in->GetDirectSource() : nullptr;
        if (!source) continue;
        const int at = script->GetLocalParameterPosition(static_cast<QzParameterLocal*>(source));
        if (at >= 0) script->RemoveLocalParameter(at);
    }
}

// The object's name, or "<class>_<id in hex>" for an unnamed object.
inline std::string DisplayName(QzObject* object) {
    if (!object) return "";
    if (object->GetName()) return object->GetName();
    char text[128];
    const char* cls = QzClassIDToString(object->GetClassID());
    std::snprintf(text, sizeof text, "%s_%x", cls ? cls : "Object", object->GetID());
    return text;
}

// The entry of a combo box whose data word is the id, or -1.
inline int FindComboEntry(CUIKComboBox* list, QZ_ID id) {
    if (!list) return -1;
    for (int i = 0; i < list->GetCount(); ++i)
        if (static_cast<QZ_ID>(list->GetItemData(i)) == id) return i;
    return -1;
}

// Adds the object to a combo box under its display name, its id as the
// entry's data word; the entry's index, or -1.
inline int AddComboEntry(CUIKComboBox* list, QzObject* object) {
    if (!list || !object) return -1;
    const int index = list->AddString(DisplayName(object).c_str());
    if (index >= 0) list->SetItemData(index, object->GetID());
    return index;
}

inline std::string ClassDisplayName(QzObject* object) {
    const char* cls = object ? QzClassIDToString(object->GetClassID()) : nullptr;
    return cls ? cls : "";
}

// The draw description's last word: 1 for the helper drawing, 0 for the
// overlay's screen lines. The render engine reads it only with texture
// coordinates, which the layout never gives.
inline void SetLastFlag(WyDrawPrimitiveData* data, int flag) { data->TexCoordStride = flag; }
inline int GetLastFlag(const WyDrawPrimitiveData* data) { return data->TexCoordStride; }

// Rounds to 0.01, halves away from zero.
inline float Round2(float v) {
    const float s = v * 100.0f + (v < 0 ? -0.5f : 0.5f);
    return std::trunc(s) / 100.0f;
}

}  // namespace layout3d
