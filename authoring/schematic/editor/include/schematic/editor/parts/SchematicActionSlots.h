// The two action slots of a schematic view and the flags of the mouse
// gestures they run: the first slot holds the action the mouse started (or
// a toolbar button chose), the second the context action; each keeps the
// running action's name in the application's action manager, its code and
// the toolbar button that shows it checked.
#pragma once

#include <cstdint>

#include "win/windows.h"

class CUIKWindow;

// The names of the action codes 1-11 (the action manager's names of the
// schematic's mouse actions), null otherwise.
const char* GetSchematicActionName(int code);
// 1-11 by exact comparison of the whole name; 0 for any other text.
int GetSchematicActionCode(const char* name);

// The check mark of a toolbar button of the frame window (nothing without
// a frame or such a button).
void SetSchematicButtonCheck(CUIKWindow* frame, UINT id, int check);
// The check mark of such a button; 0 without one.
int GetSchematicButtonCheck(CUIKWindow* frame, UINT id);

class SchematicActionSlots {
public:
    SchematicActionSlots() = default;
    SchematicActionSlots(const SchematicActionSlots&) = delete;
    SchematicActionSlots& operator=(const SchematicActionSlots&) = delete;

    // The window whose toolbar shows the running actions' buttons.
    void SetFrame(CUIKWindow* frame) { frame_ = frame; }

    // Stops the slot's action, then starts the one of `code` (0 none) with
    // its button checked.
    void SetPrimaryAction(int code, UINT button);
    void SetSecondaryAction(int code, UINT button);
    void ClearCurrentAction();
    void ClearSecondAction();
    // The slot holds the action of `code` without starting it.
    void SetCurrentActionCode(int code);
    void SetSecondActionCode(int code);
    void SuspendCurrentAction();
    void SuspendSecondAction();
    void ResumeCurrentAction();
    void ResumeSecondAction();
    int HasCurrentAction() const { return currentName_ != nullptr; }
    int HasSecondAction() const { return secondName_ != nullptr; }
    int GetCurrentActionCode() const { return currentCode_; }
    int GetSecondActionCode() const { return secondCode_; }
    UINT GetCurrentActionButton() const { return currentButton_; }
    // A pan that ended: the code goes, the click that ends it selects
    // nothing.
    void EndScroll() {
        currentCode_ = 0;
        scrollEnded_ = 1;
    }

    // Whether the left button went up since the press that started the
    // current action.
    int IsReleasedSincePress() const { return releasedSincePress_; }
    void SetReleasedSincePress(int on) { releasedSincePress_ = on; }
    // A move or a pan just ended: the release selects nothing.
    int IsJustMoved() const { return justMoved_; }
    void SetJustMoved(int on) { justMoved_ = on; }
    int IsScrollEnded() const { return scrollEnded_; }
    void SetScrollEnded(int on) { scrollEnded_ = on; }
    // Whether the view's mouse events start actions (off while a dialog or
    // menu of the view runs).
    int IsMouseDispatchOn() const { return mouseDispatch_; }
    void SetMouseDispatch(int on) { mouseDispatch_ = on; }
    // A right button that cancels a link also keeps its context menu shut.
    int IsContextMenuSuppressed() const { return suppressContextMenu_; }
    void ToggleContextMenuSuppressed() { suppressContextMenu_ = !suppressContextMenu_; }

private:
    void ShowActionName(const char* name);

    CUIKWindow* frame_ = nullptr;
    char* currentName_ = nullptr;
    char* secondName_ = nullptr;
    std::int32_t currentCode_ = 0;
    std::int32_t secondCode_ = 0;
    UINT currentButton_ = 0;
    UINT secondButton_ = 0;
    std::int32_t releasedSincePress_ = 1;
    std::int32_t justMoved_ = 0;
    std::int32_t scrollEnded_ = 0;
    std::int32_t suppressContextMenu_ = 0;
    std::int32_t mouseDispatch_ = 1;
};
