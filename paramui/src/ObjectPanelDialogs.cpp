// The object reference panels that are dialog classes: the script panel
// and the synchronisation object panel.
#include <cstdio>
#include <string>

#include "ObjectPanels.h"
#include "PanelDialog.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzSynchro.h"
#include "paramui/Qz2UIRes.h"

using namespace paramui;

namespace {

// Lets the user edit a parameter holding an object id, either by choosing a script through its
// owner's class and its owner, or by giving the name of a synchronisation object. In both panels
// prepare fills the combos from the panel's own parameter and load shows the parameter sent with
// the message. Apply then writes the choice to the own parameter, and store writes it to the one
// sent. The script panel reports user changes to its parent through Notify, while the other
// reports none and may create the named object when it writes.
void Notify(HWND panel) { ::SendMessage(::GetParent(panel), PPM_CHANGED, reinterpret_cast<WPARAM>(panel), 0); }

// ---------------------------------------------------------------- script
bool IsScript(QzObject* o) {
    // The class test has to come before the cast, and null stops at the first test. FillScriptList
    // checks the same type bit, so an object accepted here is also one that list would show.
    return o && QzIsChildClassOf(o, QZCID_BEHAVIOR) && (static_cast<QzBehavior*>(o)->GetType() & 1);
}

class ScriptPanel : public PanelDialog {
public:
    static constexpr UINT kTemplate = IDD_SCRIPT_PANEL;
    ScriptPanel() : PanelDialog(kTemplate) {}

    void OnPanelMade() override { SetButtonBitmap(m_hWnd, 1081, kPickBitmap); }

protected:
    bool PanelMessage(PanelRecord* record, QzParameterOut* own, UINT m, WPARAM w, LPARAM l, LRESULT* result) override {
        switch (m) {
        case PPM_PREPARE:
            Prepare(own);
            return false;
        case PPM_LOAD:
            if (QzParameterOut* p = GivenParameter(l)) {
                // Searches only the scripts already listed; load touches neither the class combo
                // nor the owner combo, so the list has to be filled beforehand.
                SelectItemByDataOrFirst(Item(1082), IdValue(p));
                ShowName(m_hWnd, 1080, p);
            }
            *result = 1;
            return true;
        case PPM_APPLY:
            // With nothing selected SelectedData gives 0, so an empty script list clears the
            // reference.
            WriteId(own, static_cast<QZ_ID>(SelectedData(m_hWnd, 1082)));
            *result = 1;
            return true;
        case PPM_STORE:
            WriteId(GivenParameter(l), static_cast<QZ_ID>(SelectedData(m_hWnd, 1082)));
            *result = 1;
            return true;
        case PPM_CANCEL:
            *result = 1;
            return true;
        case WM_COMMAND:
            return Command(record, LOWORD(w), HIWORD(w));
        case WM_LBUTTONDOWN:
            return Pick(record);
        default:
            // Colour requests go to the parent so that the panel takes on its look; a zero answer
            // counts as not handled.
            if (IsPanelColourMessage(m)) {
                *result = ::SendMessage(::GetParent(m_hWnd), m, w, l);
                return *result != 0;
            }
            return false;
        }
    }

private:
    HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }

    // Lists the scripts of one object and selects the first. A null object, or one that is not a
    // QzBeObject, leaves the list empty.
    void FillScriptList(QzObject* object) {
        HWND list = Item(1082);
        ::SendMessage(list, CB_RESETCONTENT, 0, 0);
        if (!object || !QzIsChildClassOf(object, QZCID_BEOBJECT)) return;
        auto* be = static_cast<QzBeObject*>(object);
        for (int i = 0; i < be->GetScriptCount(); ++i) {
            QzBehavior* s = be->GetScript(i);
            if (!s || !(s->GetType() & 1)) continue;
            LRESULT at =
                ::SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s->GetName() ? s->GetName() : ""));
            // The id goes to the index the combo returned, not to i: skipped behaviours shift the
            // positions, and a sorting combo may place the string elsewhere. A negative index
            // means the string was not added.
            if (at >= 0) ::SendMessage(list, CB_SETITEMDATA, static_cast<WPARAM>(at), s->GetID());
        }
        ::SendMessage(list, CB_SETCURSEL, 0, 0);
    }

    // Works upwards from the stored script to its owner and the owner's class, then fills the
    // combos downwards in the order class, owner, script. If the id names no script, the class
    // falls back to QZCID_BEOBJECT and the script list stays empty.
    void Prepare(QzParameterOut* own) {
        QzObject* script = QzGetObject(IdValue(own));
        QzBeObject* owner = IsScript(script) ? static_cast<QzBehavior*>(script)->GetOwner() : nullptr;
        for (int id : {1103, 1104, 1082}) ::SendMessage(Item(id), CB_RESETCONTENT, 0, 0);
        FillClassCombo(Item(1104));
        int cls = owner ? owner->GetClassID() : QZCID_BEOBJECT;
        SelectItemByDataOrFirst(Item(1104), static_cast<DWORD_PTR>(cls));
        FillObjectCombo(Item(1103), cls);
        SelectItemByDataOrFirst(Item(1103), owner ? owner->GetID() : 0);
        FillScriptList(owner);
        // FillScriptList has just selected the first script, so the stored one can only be
        // selected after it.
        SelectComboItemByData(m_hWnd, 1082, IdValue(own));
    }

    bool Command(PanelRecord* record, int id, int code) {
        if (id == 1081 && code == BN_CLICKED) {
            BeginPick(m_hWnd, record);
            return true;
        }
        if (code != CBN_SELCHANGE) return false;
        if (id == 1103) {
            FillScriptList(QzGetObject(static_cast<QZ_ID>(SelectedData(m_hWnd, 1103))));
            Notify(m_hWnd);
            return true;
        }
        if (id == 1104) {
            // Both choices are read before the refills below, which replace the items they come
            // from.
            QZ_ID kept = static_cast<QZ_ID>(SelectedData(m_hWnd, 1103));
            QZ_ID keptScript = static_cast<QZ_ID>(SelectedData(m_hWnd, 1082));
            // There are three outcomes. A class without objects empties the script list; if the
            // former owner is not in the new list, the scripts of the owner now selected are
            // shown; if it is still there, its scripts are listed and the former script is
            // selected again.
            if (!FillObjectCombo(Item(1103), static_cast<int>(SelectedData(m_hWnd, 1104)))) {
                ::SendMessage(Item(1082), CB_RESETCONTENT, 0, 0);
            } else if (!SelectItemByDataOrFirst(Item(1103), kept)) {
                FillScriptList(QzGetObject(static_cast<QZ_ID>(SelectedData(m_hWnd, 1103))));
            } else {
                FillScriptList(QzGetObject(kept));
                SelectItemByDataOrFirst(Item(1082), keptScript);
            }
            Notify(m_hWnd);
            return true;
        }
        if (id == 1082) {
            Notify(m_hWnd);
            return true;
        }
        return false;
    }

    // Takes a mouse press only while a pick is under way. An answer that is not a script changes
    // nothing in the combos.
    bool Pick(PanelRecord* record) {
        if (!record->picking) return false;
        if (QZ_ID answer = AskPick(m_hWnd, record)) {
            QzObject* o = QzGetObject(answer);
            if (o && QzIsChildClassOf(o, QZCID_BEHAVIOR) && IsScript(o)) {
                QzBeObject* owner = static_cast<QzBehavior*>(o)->GetOwner();
                if (owner) {
                    SelectItemByDataOrFirst(Item(1104), static_cast<DWORD_PTR>(owner->GetClassID()));
                    SelectItemByDataOrFirst(Item(1103), owner->GetID());
                }
                // Selecting an item from code sends no CBN_SELCHANGE, so Command does not run and
                // the script list must be refilled here before the picked script can be selected.
                FillScriptList(owner);
                SelectItemByDataOrFirst(Item(1082), answer);
                Notify(m_hWnd);
            }
        }
        // Reached on each press during a pick, hit or miss, so one press ends the pick.
        EndPick(m_hWnd, record, 1081);
        return true;
    }
};

// ---------------------------------------------------------------- synchronisation objects
int ClassOfType(QzParameterOut* p) {
    QzParameterManager* pm = QzGetParameterManager();
    // Gives 0 when there is no parameter or no parameter manager.
    return p && pm ? pm->TypeToClassID(p->GetType()) : 0;
}

// One panel serves rendezvous, critical section and state objects. The class is worked out from
// the parameter's type each time, and the waiter count applies to rendezvous objects alone.
class SynchroObjectPanel : public PanelDialog {
public:
    static constexpr UINT kTemplate = IDD_SYNCHRO_PANEL;
    SynchroObjectPanel() : PanelDialog(kTemplate) {}

protected:
    bool PanelMessage(PanelRecord*, QzParameterOut* own, UINT m, WPARAM w, LPARAM l, LRESULT* result) override {
        switch (m) {
        case PPM_PREPARE: {
            int cls = ClassOfType(own);
            FillNames(cls);
            if (cls != QZCID_SYNCHROOBJECT) {
                ::ShowWindow(::GetDlgItem(m_hWnd, 1021), SW_HIDE);
                ::ShowWindow(::GetDlgItem(m_hWnd, 1068), SW_HIDE);
            }
            return false;
        }
        case PPM_LOAD:
            if (QzParameterOut* p = GivenParameter(l)) {
                ShowName(m_hWnd, 1016, p);
                if (QzObject* o = QzGetObject(IdValue(p)))
                    ::SetDlgItemText(m_hWnd, 1030, o->GetName() ? o->GetName() : "");
                // Must follow the change of text above, because RefreshCount looks the object up
                // by the name in the box.
                RefreshCount(own);
            }
            *result = 1;
            return true;
        case PPM_APPLY:
            Store(own);
            *result = 1;
            return true;
        case PPM_STORE:
            if (QzParameterOut* p = GivenParameter(l)) Store(p);
            *result = 1;
            return true;
        case PPM_CANCEL:
            *result = 1;
            return true;
        case WM_COMMAND:
            // The panel tells its parent nothing; the host applies it with the others.
            if (LOWORD(w) == 1030 && (HIWORD(w) == CBN_EDITCHANGE || HIWORD(w) == CBN_SELCHANGE)) RefreshCount(own);
            return true;
        case WM_CHAR:
            return true;
        default:
            if (IsPanelColourMessage(m)) {
                *result = ::SendMessage(::GetParent(m_hWnd), m, w, l);
                return *result != 0;
            }
            return false;
        }
    }

private:
    // Items carry a name and no id, so the object is later found again by name and class. The
    // array made here is also deleted here; the objects in it are left alone.
    void FillNames(int cls) {
        HWND box = ::GetDlgItem(m_hWnd, 1030);
        ::SendMessage(box, CB_RESETCONTENT, 0, 0);
        QzObjectArray* array = CreateQzObjectArray();
        if (!array) return;
        if (QzGetObjectListByType(cls, array, 0) == 0)
            for (int i = 0; i < array->GetCount(); ++i)
                if (QzObject* o = array->PositionFind(i))
                    ::SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o->GetName() ? o->GetName() : ""));
        DeleteQzObjectArray(array);
    }

    // During CBN_SELCHANGE the edit field still holds the old text, so the list selection is asked
    // first. Typed text counts only when nothing is selected; a selected entry with an empty name
    // yields an empty name.
    std::string Name() const {
        std::string selected = SelectedText(m_hWnd, 1030, 500);
        return !selected.empty() || ::SendDlgItemMessage(m_hWnd, 1030, CB_GETCURSEL, 0, 0) >= 0
                   ? selected
                   : ItemText(m_hWnd, 1030, 500);
    }

    void RefreshCount(QzParameterOut* own) {
        if (ClassOfType(own) != QZCID_SYNCHROOBJECT) return;
        std::string name = Name();
        QzObject* o = QzGetObjectByNameAndClass(name.c_str(), QZCID_SYNCHROOBJECT, nullptr);
        // When no object has the name yet, the count field keeps what was typed, ready for the
        // object Store will create.
        if (o)
            ::SetDlgItemText(m_hWnd, 1021,
                             Format("%d", static_cast<QzSynchroObject*>(o)->GetRendezVousNumberOfWaiters()).c_str());
    }

    void Store(QzParameterOut* target) {
        std::string name = Name();
        int cls = ClassOfType(target);
        // Stays 0 if the field holds no number: "12x" gives 12, "abc" gives 0.
        int count = 0;
        std::sscanf(ItemText(m_hWnd, 1021, 199).c_str(), "%d", &count);
        QzObject* o = name.empty() ? nullptr : QzGetObjectByNameAndClass(name.c_str(), cls, nullptr);
        if (!o && !name.empty()) {
            // The creation functions get a writable copy, so that name is unchanged for the
            // selection below.
            std::string copy = name;
            if (cls == QZCID_SYNCHROOBJECT)
                o = CreateQzSynchroObject(copy.data());
            else if (cls == QZCID_CRITICALSECTION)
                o = CreateQzCriticalSectionObject(copy.data());
            else if (cls == QZCID_STATEOBJECT)
                o = CreateQzStateObject(copy.data());
            if (o) {
                if (QzLevel* level = QzGetCurrentLevel()) level->AddObject(o);
                // The new object has to be in the list before its name can be selected there.
                FillNames(cls);
                ::SendDlgItemMessage(m_hWnd, 1030, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(name.c_str()));
            }
        }
        // The count belongs to the object, not to the parameter, so writing it also changes an
        // existing object for everything else that refers to it.
        if (o && cls == QZCID_SYNCHROOBJECT) static_cast<QzSynchroObject*>(o)->SetRendezVousNumberOfWaiters(count);
        // An empty name, or an object that could not be created, writes id 0.
        WriteId(target, o ? o->GetID() : 0);
    }
};

}  // namespace

HWND CreateScriptPanel(QzParameterOut* p, HWND parent, int) {
    return MakeDialogPanel<ScriptPanel>(p, parent, QZCID_BEHAVIOR, true);
}

// The class passed here is fixed; the panel's own code goes by the parameter's type instead.
HWND CreateSynchroObjectPanel(QzParameterOut* p, HWND parent, int) {
    return MakeDialogPanel<SynchroObjectPanel>(p, parent, QZCID_SYNCHROOBJECT, true);
}
