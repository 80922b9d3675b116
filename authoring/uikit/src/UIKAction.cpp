// Actions and the action manager.
#include "uikit/UIKAction.h"
#include "uikit/UIKResult.h"

#include <cstring>
#include <new>

// ---------------------------------------------------------------- CUIKAction

CUIKAction::CUIKAction(const CUIKString& name, const CUIKString& label, const CUIKString& description,
                       UIKActionCallback callback, int stateCount, void* userData, int immediate)
    : CUIKObject(name.GetString()),
      stateCount_(static_cast<std::uint16_t>(stateCount)),
      callback_(callback),
      userData_(userData),
      immediate_(immediate),
      label_(label),
      description_(description) {
    // The state count is kept in 16 bits, so the cast in the initializer list wraps larger values:
    // 65537 becomes 1.
    SetClassID(UIK_CLASS_ACTION);
}

// An action without a callback answers -1. The manager acts on 1 (finish) and 2 (call again) only,
// so such an action stays in the running list until it is stopped.
int CUIKAction::Execute() { return callback_ ? callback_(this, state_, userData_) : -1; }

// Valid states run from 0 to stateCount_ - 1; a state outside that range answers 0 and leaves the
// current one alone.
int CUIKAction::SetState(int state) {
    if (state < 0 || state >= stateCount_) return 0;
    state_ = static_cast<std::uint16_t>(state);
    return 1;
}

int CUIKAction::GoToNextState() {
    if (state_ + 1 >= stateCount_) return 0;
    ++state_;
    return 1;
}

int CUIKAction::GoToPreviousState() {
    if (state_ == 0) return 0;
    --state_;
    return 1;
}

// Answers 1 only when the state really changes. With three states, state 0 goes to 2 and answers
// 1; a second call answers 0. The zero test keeps stateCount_ - 1 from wrapping to 65535.
// RunLastState relies on the answer to avoid executing the last state twice.
int CUIKAction::GoToLastState() {
    if (stateCount_ == 0 || state_ == stateCount_ - 1) return 0;
    state_ = static_cast<std::uint16_t>(stateCount_ - 1);
    return 1;
}

int CUIKAction::SetStateCount(int count) {
    stateCount_ = static_cast<std::uint16_t>(count);
    return 1;
}

CUIKAction* CUIKAction::SetCallback(UIKActionCallback callback) {
    callback_ = callback;
    return this;
}

int CUIKAction::SetSuspended(int flag) {
    int old = suspended_;
    suspended_ = flag;
    return old;
}

int CUIKAction::SetRunLastStateOnFinish(int flag) {
    int old = runLastState_;
    runLastState_ = flag;
    return old;
}

// ---------------------------------------------------------------- CUIKActionManager

namespace {

// Gives strcmp a valid string for an action that has no name.
const char* NameOf(CUIKAction* a) {
    const char* n = a->GetName();
    return n ? n : "";
}

// Puts the list's cursor back on an index (-1: no cursor).
void RestoreCursor(CUIKList& list, int index) {
    if (index >= 0) {
        // Called for its effect on the cursor; the returned item is not needed.
        list.GetAt(index);
        return;
    }
    // Walking off the end leaves the list without a current item, which is the state that -1
    // stands for.
    for (list.Rewind(); !list.IsAtEnd();) list.Next();
}

}  // namespace

CUIKActionManager::CUIKActionManager() { SetClassID(UIK_CLASS_ACTIONMANAGER); }

// An action can be held twice, once by the name map and once for each entry in the running list.
// Each holder releases its own reference, so an action that is both registered and running goes
// only after both loops.
CUIKActionManager::~CUIKActionManager() {
    POSITION pos = actions_.GetStartPosition();
    while (pos) {
        CString name;
        void* action;
        actions_.GetNextAssoc(pos, name, action);
        static_cast<CUIKAction*>(action)->Release();
    }
    actions_.RemoveAll();
    while (!running_.IsEmpty()) static_cast<CUIKAction*>(running_.RemoveHead())->Release();
}

// The map takes over the reference the new action is born with; DeleteAction or the destructor
// releases it. A name already registered answers -48 and keeps the existing action, a failed
// allocation answers -7.
int CUIKActionManager::CreateAction(const CUIKString& name, const CUIKString& label, const CUIKString& description,
                                    UIKActionCallback callback, int stateCount, void* userData, int immediate) {
    void* existing = nullptr;
    if (actions_.Lookup(name.GetString(), existing)) return -48;
    CUIKAction* a = new (std::nothrow) CUIKAction(name, label, description, callback, stateCount, userData, immediate);
    if (!a) return -7;
    actions_.SetAt(name.GetString(), a);
    return 0;
}

// Gives up only the map's reference: a running action can no longer be found by FindAction but
// keeps running until it is stopped or finished. An unknown name also answers 0.
int CUIKActionManager::DeleteAction(const CUIKString& name) {
    void* a = nullptr;
    if (actions_.Lookup(name.GetString(), a)) {
        actions_.RemoveKey(name.GetString());
        static_cast<CUIKAction*>(a)->Release();
    }
    return 0;
}

CUIKAction* CUIKActionManager::FindAction(const CUIKString& name) {
    void* a = nullptr;
    return actions_.Lookup(name.GetString(), a) ? static_cast<CUIKAction*>(a) : nullptr;
}

int CUIKActionManager::GetActionLabel(const CUIKString& name, CUIKString* out) {
    if (!out) return UIKResult::NothingDone;
    CUIKAction* a = FindAction(name);
    if (!a) return -11;
    *out = a->GetLabel();
    return 0;
}

int CUIKActionManager::IsActionImmediate(const CUIKString& name, int* out) {
    if (!out) return UIKResult::NothingDone;
    CUIKAction* a = FindAction(name);
    if (!a) return -11;
    *out = a->IsImmediate();
    return 0;
}

int CUIKActionManager::StartAction(const CUIKString& name, void* userData) {
    CUIKAction* a = FindAction(name);
    if (!a) return -11;
    if (a->IsImmediate()) return -19;
    // A null pointer keeps the user data given earlier.
    if (userData) a->SetUserData(userData);
    a->OnStart();
    a->ResetState();
    // The running list's own reference, released by StopAction, FinishAction or the destructor.
    a->AddRef();
    running_.AddTail(a);
    return 0;
}

int CUIKActionManager::ExecuteAction(const CUIKString& name) {
    CUIKAction* a = FindAction(name);
    if (!a) return -11;
    // An immediate action never enters the running list: start, one execution and end all happen
    // within this call, and its result is ignored.
    if (a->IsImmediate()) {
        a->OnStart();
        a->Execute();
        a->OnEnd();
        return 0;
    }
    int r = a->Execute();
    while (r == 2) r = a->Execute();
    // FinishAction does nothing for an action that is not in the running list, so one executed
    // without StartAction gets no OnEnd here.
    if (r == 1) FinishAction(a);
    return 0;
}

// Finds the first running action with this exact name. The search moves the list's shared cursor,
// so the old index is saved and put back for callers that are walking the list.
CUIKAction* CUIKActionManager::FindRunning(const char* name, int* index) {
    int keep = running_.GetCurrentIndex();
    CUIKAction* found = nullptr;
    int at = -1;
    for (running_.Rewind(); !running_.IsAtEnd(); running_.Next()) {
        auto* a = static_cast<CUIKAction*>(running_.GetCurrent());
        if (std::strcmp(NameOf(a), name) == 0) {
            found = a;
            at = running_.GetCurrentIndex();
            break;
        }
    }
    RestoreCursor(running_, keep);
    if (index) *index = at;
    return found;
}

void CUIKActionManager::RunLastState(CUIKAction* a) {
    if (a->GetRunLastStateOnFinish() && a->GoToLastState()) a->Execute();
}

int CUIKActionManager::StopAction(const CUIKString& name) {
    int index = -1;
    CUIKAction* a = FindRunning(name.GetString(), &index);
    if (!a) return UIKResult::NothingDone;
    // ResumeAction looks the name up in the running list, so this has to come before the removal.
    ResumeAction(name);
    RunLastState(a);
    running_.Remove(a);
    a->OnEnd();
    // This may be the last reference if the action was deleted by name while running, so nothing
    // may touch it afterwards.
    a->Release();
    return 0;
}

int CUIKActionManager::FinishAction(CUIKAction* action) {
    if (!action || !running_.Contains(action)) return UIKResult::NothingDone;
    running_.Remove(action);
    ResumeAction(CUIKString(NameOf(action)));
    RunLastState(action);
    action->OnEnd();
    action->Release();
    return 0;
}

// Tries the item under the cursor before searching. Both 1 (current item) and 0 (found by search)
// mean the flag was set; -23 means no running action has the name.
int CUIKActionManager::SetSuspendedByName(const char* name, int flag) {
    auto* current = static_cast<CUIKAction*>(running_.GetCurrent());
    if (current && std::strcmp(NameOf(current), name) == 0) {
        current->SetSuspended(flag);
        return 1;
    }
    CUIKAction* a = FindRunning(name, nullptr);
    if (!a) return -23;
    a->SetSuspended(flag);
    return 0;
}

int CUIKActionManager::SuspendAction(const CUIKString& name) { return SetSuspendedByName(name.GetString(), 1); }

int CUIKActionManager::ResumeAction(const CUIKString& name) { return SetSuspendedByName(name.GetString(), 0); }

int CUIKActionManager::IsActionRunning(const CUIKString& name) {
    return FindRunning(name.GetString(), nullptr) ? 1 : 0;
}

int CUIKActionManager::IsActionSuspended(const CUIKString& name) {
    CUIKAction* a = FindRunning(name.GetString(), nullptr);
    return a && a->IsSuspended() ? 1 : 0;
}

int CUIKActionManager::GetActionState(const CUIKString& name) {
    CUIKAction* a = FindRunning(name.GetString(), nullptr);
    return a ? a->GetCurrentState() : -1;
}

int CUIKActionManager::SetActionToLastState(const CUIKString& name) {
    CUIKAction* a = FindAction(name);
    // Reaches an action that was deleted from the map but is still running.
    if (!a) a = FindRunning(name.GetString(), nullptr);
    if (!a) return -1;
    a->GoToLastState();
    return 0;
}

int CUIKActionManager::SetRunningActionToLastState(CUIKAction* action) {
    if (!action || !running_.Contains(action)) return UIKResult::NothingDone;
    action->GoToLastState();
    return 0;
}

int CUIKActionManager::ProcessActions() {
    if (running_.IsEmpty()) return 0;
    // Actions started during this step wait for the next one. The copy holds
    // a reference on each, so that an action stopped and deleted by an
    // earlier callback of the step is still safe to call.
    CUIKList step;
    int keep = running_.GetCurrentIndex();
    for (running_.Rewind(); !running_.IsAtEnd(); running_.Next()) {
        auto* a = static_cast<CUIKAction*>(running_.GetCurrent());
        a->AddRef();
        step.AddTail(a);
    }
    RestoreCursor(running_, keep);
    int ran = 0;
    while (!step.IsEmpty()) {
        auto* a = static_cast<CUIKAction*>(step.RemoveHead());
        // Tested when the action's turn comes, so one suspended by an earlier callback of the same
        // step is skipped. If all are suspended, the answer is 0.
        if (!a->IsSuspended()) {
            ran = 1;
            int r = a->Execute();
            while (r == 2) r = a->Execute();
            if (r == 1) FinishAction(a);
        }
        a->Release();
    }
    return ran;
}

// Drives each running action, suspended ones included, to its last state and executes it once.
// Those answering 1 are finished; others stay in the running list. It works on a referenced copy
// because FinishAction removes entries from running_ along the way.
int CUIKActionManager::ResetAllActions() {
    CUIKList all;
    for (running_.Rewind(); !running_.IsAtEnd(); running_.Next()) {
        auto* a = static_cast<CUIKAction*>(running_.GetCurrent());
        a->AddRef();
        all.AddTail(a);
    }
    while (!all.IsEmpty()) {
        auto* a = static_cast<CUIKAction*>(all.RemoveHead());
        a->GoToLastState();
        if (a->Execute() == 1) FinishAction(a);
        a->Release();
    }
    return 0;
}
