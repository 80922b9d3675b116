// The object reference panels made from dialog procedures: object, entity,
// filtered object, animation, object animation, message, attribute and
// object array (the script and synchronisation panels, dialog classes,
// live in ObjectPanelDialogs.cpp).
#include <string>

#include "ObjectPanels.h"
#include "PanelKit.h"
#include "Qz2/QzAnimation.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "paramui/Module.h"
#include "paramui/Qz2UIRes.h"

using namespace paramui;

namespace paramui {

// Shows a parameter's value in a small dialog and, except for the read-only array panel, writes
// the user's choice back. Each creator pairs a template with a dialog procedure and a class
// filter, and each procedure runs inside PanelFrame, which supplies the panel's record and own
// parameter. Prepare fills the combos and so has to precede load, which shows the parameter sent
// with it; apply writes to the own parameter, store to the one sent. Object and animation combos
// keep ids as item data, while messages and attributes are found by name. The variable below is
// shared by the filtered panels and gives the starting class when a parameter names no object.
int gLastObjectFilter = QZCID_BEOBJECT;

QZ_ID IdValue(QzParameterOut* p) {
    // Starts at 0 so that a missing parameter reads as no object.
    QZ_ID id = 0;
    if (p) p->GetValue(&id, 1);
    return id;
}

void WriteId(QzParameterOut* p, QZ_ID id) {
    // A null parameter is ignored, so callers may pass the result of GivenParameter unchecked.
    if (p) p->SetValue(&id, static_cast<int>(sizeof id));
}

// Returns 0 both for no selection and for an item whose data is 0. That suits object ids, where
// both mean no object; a caller that must tell them apart has to ask for the selection itself.
DWORD_PTR SelectedData(HWND dialog, int control) {
    HWND combo = GetDlgItem(dialog, control);
    LRESULT sel = SendMessage(combo, CB_GETCURSEL, 0, 0);
    return sel < 0 ? 0 : static_cast<DWORD_PTR>(SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

std::string SelectedText(HWND dialog, int control, int max) {
    HWND combo = GetDlgItem(dialog, control);
    LRESULT sel = SendMessage(combo, CB_GETCURSEL, 0, 0);
    if (sel < 0) return {};
    LRESULT len = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
    if (len < 0) return {};
    // CB_GETLBTEXT also writes a terminating null, which the reported length leaves out. For
    // "Door" the length is 4, the buffer gets 5 characters and is then cut back to 4.
    std::string text(static_cast<std::size_t>(len) + 1, '\0');
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(len));
    // max counts characters without the terminator: with 256, a text of 300 characters keeps its
    // first 256.
    if (static_cast<int>(text.size()) > max) text.resize(static_cast<std::size_t>(max));
    return text;
}

// Runs through the built-in class ids and keeps those derived from QzBeObject. The class id
// becomes the item data, which SelectedData later hands back as the new filter.
void FillClassCombo(HWND combo) {
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    for (int c = 0; c <= QZCID_LASTBUILTIN; ++c) {
        if (!QzIsChildClassOf(c, QZCID_BEOBJECT)) continue;
        LRESULT i = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(QzClassIDToString(c)));
        if (i >= 0) SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), c);
    }
}

// Types without a name are skipped, so a position in the list need not equal the message type. No
// item data is set; the panel goes from text to type by name.
void FillMessageTypes(HWND combo) {
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    QzMessageManager* mm = QzGetMessageManager();
    if (!mm) return;
    for (int i = 0; i < mm->GetMessageTypeCount(); ++i)
        if (const char* name = mm->GetMessageTypeName(i))
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
}

}  // namespace paramui

namespace {

// An id whose object no longer exists, or is not in the list, falls back to the entry with data 0.
void SelectObjectOrNull(HWND h, int list, QZ_ID id) {
    if (id && QzGetObject(id) && SelectComboItemByData(h, list, id)) return;
    SelectComboItemByData(h, list, 0);
}

// ---------------------------------------------------------------- object and filtered object
// Handles a press while a pick is under way; answers TRUE when it was one.
bool PickPress(HWND h, PanelRecord* record, int pickButton, int list, bool notify) {
    if (!record->picking) return false;
    if (QZ_ID id = AskPick(h, record)) {
        QzObject* o = QzGetObject(id);
        // The hit must belong to the record's class filter; any other object leaves the selection
        // as it was.
        if (o && QzIsChildClassOf(o, record->classFilter)) SelectComboItemByData(h, list, id);
        if (notify) SendMessage(GetParent(h), PPM_CHANGED, reinterpret_cast<WPARAM>(h), 0);
    }
    // The pick ends after one press, whether or not it hit a fitting object.
    EndPick(h, record, pickButton);
    return true;
}

// Serves both the object and the entity creator, which differ only in the class filter they put in
// the record.
INT_PTR CALLBACK ObjectPanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PanelFrame(h, m, w, l, [&](PanelRecord* record, QzParameterOut* own) -> INT_PTR {
        switch (m) {
        case PPM_PREPARE:
            FillObjectCombo(GetDlgItem(h, 1009), record->classFilter);
            return FALSE;
        case PPM_LOAD:
            if (QzParameterOut* p = GivenParameter(l)) {
                SelectObjectOrNull(h, 1009, IdValue(p));
                ShowName(h, 1007, p);
            }
            return Answer(h, 1);
        case PPM_APPLY:
            WriteId(own, static_cast<QZ_ID>(SelectedData(h, 1009)));
            return Answer(h, 1);
        case PPM_STORE:
            WriteId(GivenParameter(l), static_cast<QZ_ID>(SelectedData(h, 1009)));
            return Answer(h, 1);
        case PPM_CANCEL:
            return Answer(h, 1);
        case WM_COMMAND:
            if (LOWORD(w) == 1025 && HIWORD(w) == BN_CLICKED) {
                BeginPick(h, record);
                return TRUE;
            }
            return FALSE;
        case WM_LBUTTONDOWN:
            return PickPress(h, record, 1025, 1009, true) ? TRUE : FALSE;
        default:
            return FALSE;
        }
    });
}

INT_PTR CALLBACK FilteredObjectPanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PanelFrame(h, m, w, l, [&](PanelRecord* record, QzParameterOut* own) -> INT_PTR {
        switch (m) {
        case PPM_PREPARE:
            FillClassCombo(GetDlgItem(h, 1010));
            SelectComboItemByText(h, 1010, QzClassIDToString(record->classFilter));
            FillObjectCombo(GetDlgItem(h, 1079), record->classFilter);
            return FALSE;
        case PPM_LOAD:
            if (QzParameterOut* p = GivenParameter(l)) {
                QZ_ID id = IdValue(p);
                if (QzObject* o = id ? QzGetObject(id) : nullptr) {
                    // The filter follows the loaded object's class, so later picks accept that
                    // class and classes derived from it.
                    record->classFilter = o->GetClassID();
                    SelectComboItemByData(h, 1079, id);
                    SelectComboItemByText(h, 1010, QzClassIDToString(record->classFilter));
                } else {
                    SelectComboItemByData(h, 1079, 0);
                }
                ShowName(h, 1080, p);
            }
            return Answer(h, 1);
        case PPM_APPLY:
            WriteId(own, static_cast<QZ_ID>(SelectedData(h, 1079)));
            return Answer(h, 1);
        case PPM_STORE:
            WriteId(GivenParameter(l), static_cast<QZ_ID>(SelectedData(h, 1079)));
            return Answer(h, 1);
        case PPM_CANCEL:
            return Answer(h, 1);
        case WM_COMMAND:
            if (LOWORD(w) == 1081 && HIWORD(w) == BN_CLICKED) {
                BeginPick(h, record);
                return TRUE;
            }
            if (LOWORD(w) == 1010 && HIWORD(w) == CBN_SELCHANGE) {
                LRESULT sel = SendDlgItemMessage(h, 1010, CB_GETCURSEL, 0, 0);
                // Checked here because SelectedData would give 0 for a missing selection, which
                // would then be taken for class id 0.
                if (sel >= 0) {
                    record->classFilter = static_cast<int>(SelectedData(h, 1010));
                    // Remembered beyond this panel, so the next filtered panel without an object
                    // opens on the same class.
                    gLastObjectFilter = record->classFilter;
                    // Read before the refill replaces the items. The object stays selected if the
                    // new class also lists it, as when moving to a parent class; otherwise the
                    // entry with data 0 is chosen.
                    QZ_ID kept = static_cast<QZ_ID>(SelectedData(h, 1079));
                    FillObjectCombo(GetDlgItem(h, 1079), record->classFilter);
                    if (!SelectComboItemByData(h, 1079, kept)) SelectComboItemByData(h, 1079, 0);
                }
            }
            return FALSE;
        case WM_LBUTTONDOWN:
            return PickPress(h, record, 1081, 1079, true) ? TRUE : FALSE;
        default:
            return FALSE;
        }
    });
}

// ---------------------------------------------------------------- animations
QzObject* AsClass(QzObject* o, int cls) { return o && QzIsChildClassOf(o, cls) ? o : nullptr; }

// Finds the character a parameter relates to: its owner, the character of an owning body part, or
// the same two tried on the target of an owning behaviour. Null means none was found, and
// FillAnimations then lists the animations of all characters.
QzCharacter* OwningCharacter(QzParameterOut* p) {
    QzObject* owner = p->GetOwner();
    if (!owner) return nullptr;
    if (AsClass(owner, QZCID_CHARACTER)) return static_cast<QzCharacter*>(owner);
    if (AsClass(owner, QZCID_BODYPART)) return static_cast<QzBodyPart*>(owner)->GetCharacter();
    if (AsClass(owner, QZCID_BEHAVIOR)) {
        QzObject* target = static_cast<QzBehavior*>(owner)->GetTarget();
        if (AsClass(target, QZCID_CHARACTER)) return static_cast<QzCharacter*>(target);
        if (AsClass(target, QZCID_BODYPART)) return static_cast<QzBodyPart*>(target)->GetCharacter();
    }
    return nullptr;
}

// Returns the first item with this data, or -1 when there is none.
LRESULT FindData(HWND combo, DWORD_PTR data) {
    LRESULT count = SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (static_cast<DWORD_PTR>(SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data) return i;
    return -1;
}

void InsertEntry(HWND combo, LRESULT at, const std::string& text, DWORD_PTR data) {
    // CB_INSERTSTRING keeps the given position even in a sorting combo, which the grouping in
    // FillAnimations depends on.
    LRESULT i = SendMessage(combo, CB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.c_str()));
    if (i >= 0) SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(data));
}

std::string NameOf(QzObject* o) { return o && o->GetName() ? o->GetName() : ""; }

// Groups animations under one header per character. If walk and then run of character A are found,
// the list reads "(On A)", run, walk, because each goes directly below the header. A free
// animation found next goes to position 0 and moves that header to 1.
void FillAnimations(HWND combo, QzParameterOut* p) {
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    QzCharacter* owning = OwningCharacter(p);
    QzObjectArray* array = CreateQzObjectArray();
    if (!array) return;
    if (QzGetObjectListByType(QZCID_ANIMATION, array, 1) == 0) {
        for (int k = 0; k < array->GetCount(); ++k) {
            QzObject* o = AsClass(array->PositionFind(k), QZCID_ANIMATION);
            if (!o) continue;
            auto* anim = static_cast<QzAnimation*>(o);
            QzCharacter* character = anim->GetCharacter();
            if (anim->GetFlags() & 0x20) continue;
            // With a known character only its own animations remain, so those without a character
            // are dropped as well.
            if (owning && character != owning) continue;
            std::string text = "  -" + NameOf(anim) + " ";
            if (!character) {
                InsertEntry(combo, 0, text, anim->GetID());
                continue;
            }
            // The animation a character uses as its warper is not offered.
            if (static_cast<QzObject*>(character->GetWarper()) == anim) continue;
            // Looked up again for each animation, since insertions further up move the headers.
            // The header's item data is the character's id, which is what the search compares.
            LRESULT header = FindData(combo, character->GetID());
            if (header < 0) {
                header = SendMessage(combo, CB_GETCOUNT, 0, 0);
                InsertEntry(combo, header, Format("(On %s)", NameOf(character).c_str()), character->GetID());
            }
            InsertEntry(combo, header + 1, text, anim->GetID());
        }
    }
    DeleteQzObjectArray(array);
}

// Makes a flat list in the order found. If the parameter's owner, or the target of an owning
// behaviour, is a 3D entity, only that entity's animations are listed; otherwise there is no such
// limit.
void FillObjectAnimations(HWND combo, QzParameterOut* p) {
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    QzObject* owning = nullptr;
    QzObject* owner = p->GetOwner();
    if (AsClass(owner, QZCID_3DENTITY))
        owning = owner;
    else if (AsClass(owner, QZCID_BEHAVIOR))
        owning = AsClass(static_cast<QzBehavior*>(owner)->GetTarget(), QZCID_3DENTITY);
    QzObjectArray* array = CreateQzObjectArray();
    if (!array) return;
    if (QzGetObjectListByType(QZCID_OBJECTANIMATION, array, 1) == 0) {
        for (int k = 0; k < array->GetCount(); ++k) {
            QzObject* o = AsClass(array->PositionFind(k), QZCID_OBJECTANIMATION);
            if (!o) continue;
            auto* anim = static_cast<QzObjectAnimation*>(o);
            if (owning && static_cast<QzObject*>(anim->Get3dEntity()) != owning) continue;
            if (static_cast<std::uint32_t>(anim->GetFlags()) & 0x40000000u) continue;
            InsertEntry(combo, SendMessage(combo, CB_GETCOUNT, 0, 0), anim->GetName() ? anim->GetName() : "(unnamed)",
                        anim->GetID());
        }
    }
    DeleteQzObjectArray(array);
}

// A header entry in the animation list carries a character's id. The class test turns that choice
// into 0, so a header is never written as an animation.
QZ_ID SelectedAnimation(HWND h, int cls) {
    QZ_ID id = static_cast<QZ_ID>(SelectedData(h, 1071));
    return id && AsClass(QzGetObject(id), cls) ? id : 0;
}

// Shared by both animation procedures, whose templates use the same control ids. The object flag
// decides which list is filled and which class an answer must have.
INT_PTR AnimationPanel(HWND h, UINT m, WPARAM w, LPARAM l, PanelRecord* record, QzParameterOut* own, bool object) {
    const int cls = object ? QZCID_OBJECTANIMATION : QZCID_ANIMATION;
    switch (m) {
    case PPM_PREPARE:
        if (object)
            FillObjectAnimations(GetDlgItem(h, 1071), own);
        else
            FillAnimations(GetDlgItem(h, 1071), own);
        return FALSE;
    case PPM_LOAD:
        if (QzParameterOut* p = GivenParameter(l)) {
            QZ_ID id = IdValue(p);
            // The fill functions add no null entry, so an unset or unlisted animation is shown as
            // no selection, and apply then writes 0.
            if (!id || !SelectComboItemByData(h, 1071, id))
                SendDlgItemMessage(h, 1071, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            ShowName(h, 1069, p);
        }
        return Answer(h, 1);
    case PPM_APPLY:
        WriteId(own, SelectedAnimation(h, cls));
        return Answer(h, 1);
    case PPM_STORE:
        WriteId(GivenParameter(l), SelectedAnimation(h, cls));
        return Answer(h, 1);
    case PPM_CANCEL:
        return Answer(h, 1);
    case WM_COMMAND:
        if (LOWORD(w) == 1070 && HIWORD(w) == BN_CLICKED) {
            BeginPick(h, record);
            return TRUE;
        }
        return FALSE;
    case WM_LBUTTONDOWN:
        // Passes false for notify, so a pick here does not send PPM_CHANGED to the parent.
        return PickPress(h, record, 1070, 1071, false) ? TRUE : FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK AnimationPanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PanelFrame(h, m, w, l,
                      [&](PanelRecord* r, QzParameterOut* own) { return AnimationPanel(h, m, w, l, r, own, false); });
}

INT_PTR CALLBACK ObjectAnimationPanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PanelFrame(h, m, w, l,
                      [&](PanelRecord* r, QzParameterOut* own) { return AnimationPanel(h, m, w, l, r, own, true); });
}

// ---------------------------------------------------------------- message and attribute
std::int32_t MessageFromBox(HWND h) {
    // The text goes to AddMessageType, so a name that is not in the list can be used too. Empty
    // text, or no message manager, gives -1.
    std::string text = ItemText(h, 1030, 199);
    if (text.empty()) return -1;
    QzMessageManager* mm = QzGetMessageManager();
    return mm ? mm->AddMessageType(text.c_str()) : -1;
}

INT_PTR CALLBACK MessagePanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PanelFrame(h, m, w, l, [&](PanelRecord*, QzParameterOut* own) -> INT_PTR {
        switch (m) {
        case PPM_PREPARE:
            FillMessageTypes(GetDlgItem(h, 1030));
            return FALSE;
        case PPM_LOAD:
            if (QzParameterOut* p = GivenParameter(l)) {
                // Begins as -1, the same value MessageFromBox gives for no message.
                std::int32_t type = -1;
                p->GetValue(&type, 1);
                QzMessageManager* mm = QzGetMessageManager();
                const char* name = mm ? mm->GetMessageTypeName(type) : nullptr;
                SetDlgItemText(h, 1030, name ? name : "");
                ShowName(h, 1016, p);
            }
            return Answer(h, 1);
        case PPM_APPLY: {
            std::int32_t type = MessageFromBox(h);
            own->SetValue(&type, static_cast<int>(sizeof type));
            return Answer(h, 1);
        }
        case PPM_STORE:
            if (QzParameterOut* p = GivenParameter(l)) {
                std::int32_t type = MessageFromBox(h);
                p->SetValue(&type, static_cast<int>(sizeof type));
                // Listed again because MessageFromBox may just have added a type.
                FillMessageTypes(GetDlgItem(h, 1030));
            }
            return Answer(h, 1);
        case PPM_CANCEL:
            return Answer(h, 1);
        default:
            return FALSE;
        }
    });
}

// Goes from the selected text to the type through the attribute manager, since the items hold no
// data. Without a manager the answer is -1.
std::int32_t AttributeFromList(HWND h) {
    std::string text = SelectedText(h, 1030, 256);
    QzAttributeManager* am = QzGetAttributeManager();
    return am ? am->GetAttributeTypeByName(text.c_str()) : -1;
}

INT_PTR CALLBACK AttributePanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PanelFrame(h, m, w, l, [&](PanelRecord*, QzParameterOut* own) -> INT_PTR {
        switch (m) {
        case PPM_PREPARE: {
            HWND combo = GetDlgItem(h, 1030);
            SendMessage(combo, CB_RESETCONTENT, 0, 0);
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("-NULL-"));
            // Types without a name are left out and "-NULL-" stands in front, so an item's index
            // is not its attribute type.
            if (QzAttributeManager* am = QzGetAttributeManager())
                for (int i = 0; i < am->GetAttributeCount(); ++i)
                    if (const char* name = am->GetAttributeNameByType(i))
                        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            return FALSE;
        }
        case PPM_LOAD:
            if (QzParameterOut* p = GivenParameter(l)) {
                std::int32_t type = -1;
                p->GetValue(&type, 1);
                QzAttributeManager* am = QzGetAttributeManager();
                const char* name = am ? am->GetAttributeNameByType(type) : nullptr;
                SelectComboItemByText(h, 1030, name ? name : "");
                ShowName(h, 1016, p);
            }
            return Answer(h, 1);
        case PPM_APPLY: {
            std::int32_t type = AttributeFromList(h);
            own->SetValue(&type, static_cast<int>(sizeof type));
            return Answer(h, 1);
        }
        case PPM_STORE:
            if (QzParameterOut* p = GivenParameter(l)) {
                std::int32_t type = AttributeFromList(h);
                p->SetValue(&type, static_cast<int>(sizeof type));
            }
            return Answer(h, 1);
        case PPM_CANCEL:
            return Answer(h, 1);
        default:
            return FALSE;
        }
    });
}

// ---------------------------------------------------------------- object array (read only)
void ShowArray(HWND h, QzParameterOut* p) {
    HWND combo = GetDlgItem(h, 2000);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    QzObjectArray* array = nullptr;
    // The value is read as a pointer only if the parameter's data is large enough to hold one;
    // otherwise array stays null and the combo stays empty.
    if (p->GetDataSize() >= static_cast<int>(sizeof array)) p->GetValue(&array, 1);
    if (!array) return;
    // The array belongs to the parameter and is not deleted here, unlike the ones the animation
    // lists create. Null or unnamed objects appear as empty entries.
    for (int i = 0; i < array->GetCount(); ++i)
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(NameOf(array->PositionFind(i)).c_str()));
}

INT_PTR CALLBACK ObjectArrayPanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PanelFrame(h, m, w, l, [&](PanelRecord*, QzParameterOut* own) -> INT_PTR {
        switch (m) {
        case PPM_PREPARE:
            ShowArray(h, own);
            return FALSE;
        case PPM_LOAD:
            if (QzParameterOut* p = GivenParameter(l)) {
                ShowArray(h, p);
                ShowName(h, 1016, p);
            }
            return Answer(h, 1);
        // Acknowledged without writing anything, since the panel only displays the array.
        case PPM_APPLY:
        case PPM_CANCEL:
        case PPM_STORE:
            return Answer(h, 1);
        default:
            return FALSE;
        }
    });
}

// A panel with a Pick button: the button shows its picture before the
// panel loads its parameter.
HWND MakePickPanel(int templateId, DLGPROC proc, QzParameterOut* p, HWND parent, int classFilter, int pickButton) {
    HWND panel = MakePlainPanel(templateId, proc, p, parent, classFilter, false, false);
    if (!panel) return nullptr;
    SetButtonBitmap(panel, pickButton, kPickBitmap);
    // The parameter travels in lParam, where the load cases fetch it with GivenParameter.
    SendMessage(panel, PPM_LOAD, 0, reinterpret_cast<LPARAM>(p));
    return panel;
}

}  // namespace

// ---------------------------------------------------------------- creators
HWND CreateObjectPanel(QzParameterOut* p, HWND parent, int) {
    QzParameterManager* pm = QzGetParameterManager();
    // The class comes from the parameter's type; without a parameter or a manager it falls back to
    // class 1.
    int cls = p && pm ? pm->TypeToClassID(p->GetType()) : 1;
    return MakePickPanel(IDD_OBJECT_PANEL, ObjectPanelProc, p, parent, cls, 1025);
}

// Ignores the parameter's type and offers 3D entities only.
HWND CreateEntityPanel(QzParameterOut* p, HWND parent, int) {
    return MakePickPanel(IDD_OBJECT_PANEL, ObjectPanelProc, p, parent, QZCID_3DENTITY, 1025);
}

HWND CreateFilteredObjectPanel(QzParameterOut* p, HWND parent, int) {
    QzObject* named = p ? QzGetObject(IdValue(p)) : nullptr;
    // The class of the object already named wins over the remembered one, so the list filled at
    // prepare is the right one for the first load to select it in.
    int cls = named ? named->GetClassID() : gLastObjectFilter;
    return MakePickPanel(IDD_FILTERED_OBJECT_PANEL, FilteredObjectPanelProc, p, parent, cls, 1081);
}

HWND CreateAnimationPanel(QzParameterOut* p, HWND parent, int) {
    return MakePickPanel(IDD_ANIMATION_PANEL, AnimationPanelProc, p, parent, QZCID_ANIMATION, 1070);
}

// Uses the same template as the animation panel; the class filter makes picks accept object
// animations only.
HWND CreateObjectAnimationPanel(QzParameterOut* p, HWND parent, int) {
    return MakePickPanel(IDD_ANIMATION_PANEL, ObjectAnimationPanelProc, p, parent, QZCID_OBJECTANIMATION, 1070);
}

HWND CreateMessagePanel(QzParameterOut* p, HWND parent, int) {
    return MakePlainPanel(IDD_MESSAGE_PANEL, MessagePanelProc, p, parent, 0, false);
}

// Attributes are chosen by name and cannot be picked, so the class filter is 0 and there is no
// button to set up.
HWND CreateAttributePanel(QzParameterOut* p, HWND parent, int) {
    return MakePlainPanel(IDD_ATTRIBUTE_PANEL, AttributePanelProc, p, parent, 0, false);
}

HWND CreateObjectArrayPanel(QzParameterOut* p, HWND parent, int) {
    return MakePlainPanel(IDD_OBJECT_ARRAY_PANEL, ObjectArrayPanelProc, p, parent, 0, false);
}
