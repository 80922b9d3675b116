// Actions: named, multi-state interactions run over several idle passes of
// the application (the 3D layout's tools, the schematic's mouse modes). The
// action manager calls a running action's callback once or more per idle
// pass; the callback drives the interaction through the action's state:
//   2            call again at once, in the same pass
//   1            finished: the manager finishes the action
//   anything else keep running, call again in the next pass
// Finishing (or stopping) runs the action once more in its last state unless
// it is there already or told not to (SetRunLastStateOnFinish(0)).
#pragma once

#include <cstdint>

#include "mfc/afxcoll.h"
#include "uikit/UIKList.h"
#include "uikit/UIKObject.h"
#include "uikit/UIKString.h"

// What a callback answers the manager.
enum : int {
    kActionKeepRunning = 0,  // call again in the next pass
    kActionFinished = 1,     // the manager finishes the action
    kActionCallAgain = 2,    // call again at once, in the same pass
};

class CUIKAction;
using UIKActionCallback = int (*)(CUIKAction* action, int state, void* userData);

class CUIKAction : public CUIKObject {
public:
    CUIKAction(const CUIKString& name, const CUIKString& label, const CUIKString& description,
               UIKActionCallback callback, int stateCount, void* userData, int immediate);
    ~CUIKAction() override = default;

    // Called by the manager when the action starts, and when it ends.
    virtual int OnStart() { return 0; }
    virtual int OnEnd() { return 0; }
    // Calls the callback with (action, state, user data); -1 without one.
    virtual int Execute();
    virtual CUIKString GetHelpText() { return help_; }
    virtual void SetHelpText(const CUIKString& text) { help_ = text; }
    virtual CUIKString GetLabel() { return label_; }
    virtual CUIKString GetDescription() { return description_; }

    int GetCurrentState() const { return state_; }
    int GetStateCount() const { return stateCount_; }
    // 0 and no change when the state is not below the state count.
    int SetState(int state);
    int GoToNextState();
    int GoToPreviousState();
    int GoToLastState();
    void ResetState() { state_ = 0; }
    int SetStateCount(int count);
    CUIKAction* SetCallback(UIKActionCallback callback);
    void SetUserData(void* data) { userData_ = data; }
    void* GetUserData() const { return userData_; }
    int IsImmediate() const { return immediate_; }
    int IsSuspended() const { return suspended_; }
    int SetSuspended(int flag);
    int GetRunLastStateOnFinish() const { return runLastState_; }
    int SetRunLastStateOnFinish(int flag);

private:
    std::uint16_t state_ = 0;
    std::uint16_t stateCount_;
    UIKActionCallback callback_;
    void* userData_;
    CUIKString help_;
    int immediate_;
    CUIKString label_;
    CUIKString description_;
    int suspended_ = 0;
    int runLastState_ = 1;
};

class CUIKActionManager : public CUIKObject {
public:
    CUIKActionManager();
    // Releases the table's and the running list's references.
    ~CUIKActionManager() override;

    // -48 when the name is taken.
    int CreateAction(const CUIKString& name, const CUIKString& label, const CUIKString& description,
                     UIKActionCallback callback, int stateCount, void* userData, int immediate);
    int DeleteAction(const CUIKString& name);
    CUIKAction* FindAction(const CUIKString& name);
    int GetActionLabel(const CUIKString& name, CUIKString* out);
    int IsActionImmediate(const CUIKString& name, int* out);
    // -11 unknown name, -19 immediate action; a non-null data replaces the
    // action's user data.
    int StartAction(const CUIKString& name, void* userData);
    int ExecuteAction(const CUIKString& name);
    // -3 when no action of that name runs.
    int StopAction(const CUIKString& name);
    int FinishAction(CUIKAction* action);
    // -23 when none runs; 1 when the list's cursor stood on it, else 0.
    int SuspendAction(const CUIKString& name);
    int ResumeAction(const CUIKString& name);
    int IsActionRunning(const CUIKString& name);
    int IsActionSuspended(const CUIKString& name);
    int GetActionState(const CUIKString& name);
    int SetActionToLastState(const CUIKString& name);
    int SetRunningActionToLastState(CUIKAction* action);
    // The per-tick step of the idle pass: 1 when an action ran.
    int ProcessActions();
    int ResetAllActions();

    int GetRunningCount() const { return running_.GetCount(); }
    CUIKList* GetRunningList() { return &running_; }

private:
    // The first running action of that name and its index, cursor untouched.
    CUIKAction* FindRunning(const char* name, int* index);
    int SetSuspendedByName(const char* name, int flag);
    void RunLastState(CUIKAction* action);

    CMapStringToPtr actions_{10};
    CUIKList running_;
};
