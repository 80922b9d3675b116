// The action slots: the actions run by the application's action manager
// under their names, the status bar's action pane and the toolbar's check
// marks following.
#include "schematic/editor/parts/SchematicActionSlots.h"

#include <cstring>

#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKWindow.h"

namespace {

CUIKActionManager* SlotActions() { return GetHost()->GetActionManager(); }

// The copy comes from new[], so a slot owns its name and must free it with delete[]. A null name
// stays null, as happens for code 0 or a code above 11.
char* CopyActionName(const char* name) {
    if (!name) return nullptr;
    std::size_t n = std::strlen(name) + 1;
    char* copy = new char[n];
    std::memcpy(copy, name, n);
    return copy;
}

}  // namespace

// The cast gives null both for an id without a control and for a control that is no button, so
// either is passed over.
void SetSchematicButtonCheck(CUIKWindow* frame, UINT id, int check) {
    if (!frame) return;
    if (auto* button = dynamic_cast<CUIKButton*>(frame->GetControl(id))) button->SetCheck(check);
}

int GetSchematicButtonCheck(CUIKWindow* frame, UINT id) {
    auto* button = frame ? dynamic_cast<CUIKButton*>(frame->GetControl(id)) : nullptr;
    return button ? button->GetCheck() : 0;
}

void SchematicActionSlots::ShowActionName(const char* name) { SetStatusActionText(name ? name : "No Action"); }

void SchematicActionSlots::SetPrimaryAction(int code, UINT button) {
    if (code) releasedSincePress_ = 0;
    CUIKActionManager* manager = SlotActions();
    if (currentName_) {
        // The slot is emptied before StopAction runs. Should the stopping action call
        // ClearCurrentAction, it finds null there and cannot free the string that is still in use
        // here and deleted two lines below.
        char* name = currentName_;
        currentName_ = nullptr;
        currentCode_ = 0;
        if (manager) manager->StopAction(name);
        delete[] name;
    }
    // currentButton_ still holds the former action's button here, so this must come before it is
    // overwritten.
    SetSchematicButtonCheck(frame_, currentButton_, 0);
    if (code == 0) {
        SetSchematicButtonCheck(frame_, button, 0);
    } else {
        // The slot is filled before StartAction, so that an action which ends during its own start
        // can clear it again through ClearCurrentAction.
        currentName_ = CopyActionName(GetSchematicActionName(code));
        currentCode_ = code;
        currentButton_ = button;
        if (manager && currentName_) manager->StartAction(currentName_, nullptr);
        SetSchematicButtonCheck(frame_, button, 1);
        if (!IsDragInProgress()) ShowActionName(currentName_);
    }
    // The action may have finished at once and cleared the slot.
    currentButton_ = button;
    if (code == 0) {
        currentCode_ = 0;
        ShowActionName(nullptr);
    } else if (currentName_) {
        currentCode_ = code;
    }
}

// Works as SetPrimaryAction does on the other slot, but blanks the three coordinate texts and
// leaves the action pane alone.
void SchematicActionSlots::SetSecondaryAction(int code, UINT button) {
    SetStatusXText("");
    SetStatusYText("");
    SetStatusZText("");
    CUIKActionManager* manager = SlotActions();
    if (secondName_) {
        char* name = secondName_;
        secondName_ = nullptr;
        secondCode_ = 0;
        if (manager) manager->StopAction(name);
        delete[] name;
    }
    SetSchematicButtonCheck(frame_, secondButton_, 0);
    if (code == 0) {
        SetSchematicButtonCheck(frame_, button, 0);
    } else {
        secondName_ = CopyActionName(GetSchematicActionName(code));
        if (manager && secondName_) manager->StartAction(secondName_, nullptr);
        SetSchematicButtonCheck(frame_, button, 1);
    }
    secondButton_ = button;
    // Read after StartAction: if the action ended at once and emptied the slot, the code becomes 0
    // as well. A code without a name, such as 12, also ends as 0.
    secondCode_ = secondName_ ? code : 0;
}

// Empties the slot without calling StopAction, unlike SetPrimaryAction(0, ...).
void SchematicActionSlots::ClearCurrentAction() {
    delete[] currentName_;
    currentName_ = nullptr;
    currentCode_ = 0;
    SetSchematicButtonCheck(frame_, currentButton_, 0);
    currentButton_ = 0;
    ShowActionName(nullptr);
}

void SchematicActionSlots::ClearSecondAction() {
    delete[] secondName_;
    secondName_ = nullptr;
    secondCode_ = 0;
    SetSchematicButtonCheck(frame_, secondButton_, 0);
    secondButton_ = 0;
}

// Records the action without starting it in the manager and checks no button. Clearing first frees
// the former name.
void SchematicActionSlots::SetCurrentActionCode(int code) {
    ClearCurrentAction();
    currentCode_ = code;
    currentName_ = CopyActionName(GetSchematicActionName(code));
    ShowActionName(currentName_);
}

void SchematicActionSlots::SetSecondActionCode(int code) {
    ClearSecondAction();
    secondCode_ = code;
    secondName_ = CopyActionName(GetSchematicActionName(code));
}

// An empty slot, or a missing manager, makes the suspend and resume calls do nothing.
void SchematicActionSlots::SuspendCurrentAction() {
    if (currentName_ && SlotActions()) SlotActions()->SuspendAction(currentName_);
}
void SchematicActionSlots::SuspendSecondAction() {
    if (secondName_ && SlotActions()) SlotActions()->SuspendAction(secondName_);
}
void SchematicActionSlots::ResumeCurrentAction() {
    if (currentName_ && SlotActions()) SlotActions()->ResumeAction(currentName_);
}
void SchematicActionSlots::ResumeSecondAction() {
    if (secondName_ && SlotActions()) SlotActions()->ResumeAction(secondName_);
}
