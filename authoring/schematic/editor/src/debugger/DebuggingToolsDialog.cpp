// The schematic debugger's control panel: breakpoints, their reach, the
// debug context and the debugger messages.
#include "schematic/editor/debugger/DebuggingToolsDialog.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorDebug.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzStateChunk.h"
#include "host/Host.h"
#include "schematic/model/VBehaviorContainer.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VParamAble.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/debugger/BehaviorStackWindow.h"
#include "schematic/editor/debugger/Breakpoint.h"
#include "schematic/editor/debugger/BreakpointsWindow.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKGDIManager.h"
#include "zelk_ids.h"
#include "SchematicEditorCommon.h"

namespace {

// Runs the schematic debugger's panel: it owns the breakpoint table, follows the debug context and
// drives the host's stepping. AddBreakpoint marks an element and puts a record in the sorted
// table, and CheckBreakpointsReached compares the table with the engine's per-frame flags, logs
// new hits, pauses play and starts the lamp blinking. Whatever changes the table also has to
// refresh the list window, because its rows point at the records. Button clicks pass through
// OnCommand to RunButton, while picking an element takes over the mouse in WindowProc.
constexpr int kMessageListId = 256;

// Two fallbacks: the caller's text for a null object, and "noname" for an object with no name or
// an empty one.
const char* NameOr(QzObject* object, const char* none) {
    if (!object) return none;
    const char* name = object->GetName();
    return name && *name ? name : "noname";
}

void ResetCombo(HWND combo) {
    ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
    // The "none" entry carries id 0, the same value SelectedId gives when nothing is selected.
    const LRESULT at = ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("none"));
    ::SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), 0);
}

void AddComboEntry(HWND combo, QzObject* object) {
    // The id is attached at the index the combo returns, because a sorted combo may not put the
    // new entry last. The object must not be null, as its id is read next.
    const LRESULT at = ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(NameOr(object, "none")));
    ::SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(object->GetID()));
}

QZ_ID SelectedId(HWND combo) {
    const LRESULT at = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives CB_ERR, which is -1, when no entry is selected.
    if (at < 0) return 0;
    return static_cast<QZ_ID>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// The dialog's buttons, each an owner-drawn bitmap button with a check
// state, with the resource module's bitmaps (normal, hot, checked, checked
// and hot, disabled). The check buttons keep their state; the others give
// it up once their action is done ("Add Breakpoint" when its pick ends).
struct DialogButton {
    int id;
    UINT bitmaps[5];
    bool keepsCheck;
};
constexpr DialogButton kDialogButtons[] = {
    {IDC_SC_DBG_STEP, {1087, 1088, 1089, 1089, 1087}, false},
    {IDC_SC_DBG_LEAVE, {1106, 1107, 1108, 1108, 1106}, false},
    {IDC_SC_DBG_MESSAGE, {1114, 1115, 1117, 1118, 1114}, true},
    {IDC_SC_DBG_CLEAR, {1111, 1112, 1113, 1113, 1111}, false},
    {IDC_SC_DBG_LOCK_OBJECT, {610, 612, 609, 611, 610}, true},
    {IDC_SC_DBG_LOCK_SCRIPT, {610, 612, 609, 611, 610}, true},
    {IDC_SC_DBG_STACK, {0, 0, 0, 0, 0}, false},
    {IDC_SC_DBG_ADD, {1081, 1082, 1083, 1083, 1081}, true},
    {IDC_SC_DBG_ADD_MESSAGE, {1081, 1082, 1083, 1083, 1081}, false},
    {IDC_SC_DBG_LIST, {1084, 1085, 1086, 1086, 1084}, false},
    {IDC_SC_DBG_GOTO, {1090, 1091, 1092, 1092, 1090}, false},
    {IDC_SC_DBG_REDRAW, {610, 612, 609, 611, 610}, true},
};

const DialogButton* DialogButtonOf(int id) {
    for (const DialogButton& b : kDialogButtons)
        if (b.id == id) return &b;
    return nullptr;
}

}  // namespace

DebuggingToolsDialog::DebuggingToolsDialog() : CDialog(static_cast<UINT>(IDD_SC_DEBUGGING_TOOLS), nullptr) {}

DebuggingToolsDialog::~DebuggingToolsDialog() {
    // Deleting the records also clears the marks on their elements. The list window still has rows
    // pointing at them, but it is deleted a few lines below without being used again.
    ClearBreakpoints();
    DiscardSnapshot();
    delete breakpointsWindow_;
    breakpointsWindow_ = nullptr;
    delete stackWindow_;
    stackWindow_ = nullptr;
    ReleaseUIBitmap(kIndicatorDark);
    ReleaseUIBitmap(kIndicatorLit);
    if (messages_) {
        if (messages_->GetSafeHwnd()) messages_->DestroyWindow();
        delete messages_;
        messages_ = nullptr;
    }
    view_ = nullptr;
}

BOOL DebuggingToolsDialog::Create(CWnd* parent) { return CDialog::Create(IDD_SC_DEBUGGING_TOOLS, parent); }

void DebuggingToolsDialog::SetBehaviorStackWindow(BehaviorStackWindow* window) {
    // The dialog owns the window it is given and deletes the one before, so setting the same
    // window twice must not reach the delete.
    if (window == stackWindow_) return;
    delete stackWindow_;
    stackWindow_ = window;
}

void DebuggingToolsDialog::ToggleBehaviorStack() {
    if (!stackWindow_) return;
    if (stackWindow_->IsShown())
        stackWindow_->HideWindow();
    else
        stackWindow_->ShowWindow();
    // The null argument makes the window fetch the current debug context itself; the rows are
    // rebuilt after hiding too.
    stackWindow_->Refresh(nullptr);
}

CUIKWinButton* DebuggingToolsDialog::GetButton(int id) {
    // buttons_ is indexed by the position of the entry in kDialogButtons, so both must have the
    // same size and order.
    static_assert(std::size(kDialogButtons) == std::tuple_size_v<decltype(buttons_)>);
    const DialogButton* b = DialogButtonOf(id);
    return b ? &buttons_[static_cast<std::size_t>(b - kDialogButtons)] : nullptr;
}

bool DebuggingToolsDialog::IsChecked(int id) {
    CUIKWinButton* b = GetButton(id);
    return b && b->GetCheck() != 0;
}

void DebuggingToolsDialog::SetChecked(int id, bool on) {
    // The window check lets the unlock methods run before the dialog's controls exist or after
    // they are gone.
    if (CUIKWinButton* b = GetButton(id); b && b->GetSafeHwnd()) b->SetCheck(on ? 1 : 0);
}

Breakpoint* DebuggingToolsDialog::GetBreakpoint(int index) {
    if (index < 0 || index >= table_.GetCount()) return nullptr;
    return static_cast<Breakpoint*>(table_.ElementAt(index));
}

// ---------------------------------------------------------------- set-up

void DebuggingToolsDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    for (const DialogButton& b : kDialogButtons) DDX_Control(dx, b.id, *GetButton(b.id));
}

BOOL DebuggingToolsDialog::OnInitDialog() {
    // The base call attaches the button objects through DoDataExchange, which LoadBitmaps below
    // counts on.
    CDialog::OnInitDialog();
    for (const DialogButton& b : kDialogButtons)
        GetButton(b.id)->LoadBitmaps(b.bitmaps[0], b.bitmaps[1], b.bitmaps[2], b.bitmaps[3], b.bitmaps[4]);
    // The Clear button comes back when the message list is switched on, in OnMessageCheck.
    for (int id : {IDC_SC_DBG_STACK, IDC_SC_DBG_ADD_MESSAGE, IDC_SC_DBG_MESSAGE_TYPES, IDC_SC_DBG_CLEAR})
        if (HWND h = Item(m_hWnd, id)) ::ShowWindow(h, SW_HIDE);
    // The indicator control stays hidden and merely marks a place: DrawIndicator reads its
    // rectangle and paints the lamp there.
    if (HWND h = Item(m_hWnd, IDC_SC_DBG_INDICATOR)) ::ShowWindow(h, SW_HIDE);
    indicator_ = kIndicatorDark;
    if (CFont* font = GetUIFont(0))
        for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) child->SetFont(font);
    LayOut();
    messages_ = new CUIKEntityListCtrl;
    RECT r{5, 175, 5 + 490, 175 + 150};
    if (messages_->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, r, this, kMessageListId)) {
        messages_->SetFont(GetUIFont(0), FALSE);
        messages_->SetRowHeight(14);
        messages_->SetWindowText("Debugging Message List");
    }
    // This runs inside Create, so the view has to be set before that call; otherwise there is no
    // breakpoints window, and the other methods test for that.
    if (view_) {
        breakpointsWindow_ = new BreakpointsWindow;
        if (!breakpointsWindow_->Create(view_, this)) {
            // A window that could not be built is dropped, so a non-null breakpointsWindow_ means
            // its Create succeeded.
            delete breakpointsWindow_;
            breakpointsWindow_ = nullptr;
        }
    }
    ::SetDlgItemText(m_hWnd, IDC_SC_DBG_FPS, "25");
    ::SetDlgItemText(m_hWnd, IDC_SC_DBG_MAX_FRAME, "10");
    // Fills in the object, script and behavior shown, unless the host is playing.
    UpdateDebugContext();
    return TRUE;
}

void DebuggingToolsDialog::LayOut() {
    // Three columns, 5, 150 and 375 pixels from the left.
    struct Place {
        int id, x, y, w, h;
    };
    // The two combo boxes are 200 high because Windows counts the dropped list in a combo's
    // height; the closed part stays one line.
    const Place places[] = {
        {IDC_SC_DBG_TRACE_TITLE, 5, 2, 140, 16},
        {IDC_SC_DBG_STEP, 5, 22, 100, 20},
        {IDC_SC_DBG_LEAVE, 5, 46, 100, 20},
        {IDC_SC_DBG_MAX_FRAME_LABEL, 5, 72, 80, 16},
        {IDC_SC_DBG_MAX_FRAME, 90, 72, 45, 16},
        {IDC_SC_DBG_FPS_LABEL, 5, 94, 80, 16},
        {IDC_SC_DBG_FPS, 90, 94, 45, 16},
        {IDC_SC_DBG_MESSAGE, 5, 120, 12, 12},
        {IDC_SC_DBG_MESSAGE_LABEL, 22, 118, 60, 16},
        {IDC_SC_DBG_CLEAR, 90, 116, 45, 20},
        {IDC_SC_DBG_CONTEXT_TITLE, 150, 2, 220, 16},
        {IDC_SC_DBG_OBJECT_LABEL, 150, 22, 100, 16},
        {IDC_SC_DBG_OBJECT, 150, 40, 160, 200},
        {IDC_SC_DBG_LOCK_OBJECT, 315, 42, 50, 16},
        {IDC_SC_DBG_SCRIPT_LABEL, 150, 66, 100, 16},
        {IDC_SC_DBG_SCRIPT, 150, 84, 160, 200},
        {IDC_SC_DBG_LOCK_SCRIPT, 315, 86, 50, 16},
        {IDC_SC_DBG_BEHAVIOR_LABEL, 150, 112, 100, 16},
        {IDC_SC_DBG_BEHAVIOR, 250, 112, 120, 16},
        {IDC_SC_DBG_STACK, 150, 134, 120, 20},
        {IDC_SC_DBG_BREAK_TITLE, 375, 2, 130, 16},
        {IDC_SC_DBG_ADD, 375, 22, 110, 20},
        {IDC_SC_DBG_LIST, 375, 46, 110, 20},
        {IDC_SC_DBG_GOTO, 375, 70, 80, 20},
        {IDC_SC_DBG_INDICATOR, 462, 72, 16, 16},
        {IDC_SC_DBG_REDRAW, 375, 100, 12, 12},
        {IDC_SC_DBG_REDRAW_LABEL, 392, 96, 110, 32},
    };
    for (const Place& p : places)
        if (HWND h = Item(m_hWnd, p.id)) ::SetWindowPos(h, nullptr, p.x, p.y, p.w, p.h, SWP_NOZORDER);
}

HBRUSH DebuggingToolsDialog::OnCtlColor(CDC* dc, CWnd*, UINT) {
    if (!dc) return nullptr;
    // The text background matches the brush returned below, so labels show no box of another
    // color.
    dc->SetBkColor(GetUIColor(1));
    dc->SetTextColor(GetUIColor(7));
    CBrush* brush = GetUIBrush(GetUIColor(1));
    return brush ? static_cast<HBRUSH>(brush->GetSafeHandle()) : nullptr;
}

void DebuggingToolsDialog::OnPaint() {
    CDialog::OnPaint();
    // The lamp is painted after the base class has finished, or the dialog's own painting would
    // cover it.
    DrawIndicator();
}

void DebuggingToolsDialog::DrawIndicator() {
    HWND indicator = Item(m_hWnd, IDC_SC_DBG_INDICATOR);
    if (!indicator || !m_hWnd) return;
    // The rectangle arrives in screen coordinates and is mapped to the dialog's client area, where
    // the lamp is drawn.
    RECT r;
    ::GetWindowRect(indicator, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    CBitmap* lamp = GetUIBitmap(indicator_);
    // A window DC is used, not a paint DC, as the blink timer also calls this outside of painting.
    HDC dc = ::GetDC(m_hWnd);
    if (!dc || !lamp) {
        // The DC may have been obtained even if the bitmap was not, and then it still has to be
        // released.
        if (dc) ::ReleaseDC(m_hWnd, dc);
        return;
    }
    HDC mem = ::CreateCompatibleDC(dc);
    // The previous bitmap is kept and selected back before the memory DC is deleted, because the
    // lamp bitmap must not stay selected in a DC that goes away.
    HGDIOBJ old = ::SelectObject(mem, lamp->GetSafeHandle());
    ::BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::ReleaseDC(m_hWnd, dc);
}

void DebuggingToolsDialog::OnDestroy() {
    // The timer belongs to this window, so it is stopped while the window handle is still valid.
    if (reachShown_ || blink_ >= 0) KillTimer(kBreakpointBlinkTimer);
    CDialog::OnDestroy();
}

// ---------------------------------------------------------------- debug mode

void DebuggingToolsDialog::Refresh(int reset) {
    GetHost()->StartDebugMode();
    GetHost()->SetDebugDeltaTime(GetSimulatedFrameTime());
    // Forgetting the ids makes the update below start from the engine's current context.
    if (reset) objectId_ = scriptId_ = behaviorId_ = 0;
    FillContextCombos(true, true, nullptr);
    if (reset) UpdateDebugContext();
}

void DebuggingToolsDialog::StopDebugging() {
    GetHost()->DebugStop();
    if (breakpointsWindow_) breakpointsWindow_->HideWindow();
}

int DebuggingToolsDialog::GetMaxFrames() {
    // Text that is not a number reads as 0 and is raised to 1, and the field is changed to show
    // the value in use.
    int frames = std::atoi(GetItemTextOf(IDC_SC_DBG_MAX_FRAME).c_str());
    if (frames < 1) {
        frames = 1;
        ::SetDlgItemText(m_hWnd, IDC_SC_DBG_MAX_FRAME, "1");
    }
    return frames;
}

float DebuggingToolsDialog::GetSimulatedFrameTime() {
    // Just the whole part of the text counts, so "12.5" gives 12.
    float fps = static_cast<float>(std::atoi(GetItemTextOf(IDC_SC_DBG_FPS).c_str()));
    if (fps < 1.0f) {
        fps = 1.0f;
        ::SetDlgItemText(m_hWnd, IDC_SC_DBG_FPS, "1.0");
    }
    // The result is in milliseconds: 25 frames per second give 40.
    return 1000.0f / fps;
}

std::string DebuggingToolsDialog::GetItemTextOf(int id) const {
    char text[64] = {};
    // Text longer than 63 characters is cut to fit the buffer with its final zero; without a
    // window the result is empty.
    if (m_hWnd) ::GetDlgItemText(m_hWnd, id, text, sizeof text);
    return text;
}

// ---------------------------------------------------------------- debug context

void DebuggingToolsDialog::UnlockObject() {
    // Three things make up a lock and are undone together: the host's locked id, the check on the
    // button and the disabled combo box.
    GetHost()->SetDebugLockedObject(0);
    SetChecked(IDC_SC_DBG_LOCK_OBJECT, false);
    if (HWND h = Item(m_hWnd, IDC_SC_DBG_OBJECT)) ::EnableWindow(h, TRUE);
}

void DebuggingToolsDialog::UnlockScript() {
    GetHost()->SetDebugLockedScript(0);
    SetChecked(IDC_SC_DBG_LOCK_SCRIPT, false);
    if (HWND h = Item(m_hWnd, IDC_SC_DBG_SCRIPT)) ::EnableWindow(h, TRUE);
}

void DebuggingToolsDialog::ShowContextEntry(int comboId, QZ_ID id) {
    HWND combo = Item(m_hWnd, comboId);
    if (!combo) return;
    const char* name = id ? NameOr(QzGetObject(id), "none") : "none";
    // A name the combo does not hold gives CB_ERR, which is -1, and setting the selection to -1
    // clears it.
    const LRESULT at = ::SendMessage(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void DebuggingToolsDialog::UpdateDebugContext() {
    // During play nothing is updated, and a shown breakpoint reach is kept as well.
    if (GetHost()->IsPlaying()) return;
    // The ids may outlive their objects, so each is looked up again first. Unlocking a vanished
    // object or script here clears its check, and the code below then follows the engine's context
    // again.
    if (behaviorId_ && !QzGetObject(behaviorId_)) behaviorId_ = 0;
    if (scriptId_ && !QzGetObject(scriptId_)) {
        scriptId_ = 0;
        UnlockScript();
    }
    if (objectId_ && !QzGetObject(objectId_)) {
        objectId_ = 0;
        UnlockObject();
    }
    if (QzDebugContext* context = QzGetDebugContext()) {
        // A locked entry stays as the user set it; an unlocked one follows the context.
        if (!IsChecked(IDC_SC_DBG_LOCK_OBJECT)) {
            objectId_ = context->currentObject ? context->currentObject->GetID() : 0;
            if (!objectId_) UnlockObject();
            ShowContextEntry(IDC_SC_DBG_OBJECT, objectId_);
        }
        if (!IsChecked(IDC_SC_DBG_LOCK_SCRIPT)) {
            scriptId_ = context->currentScript ? context->currentScript->GetID() : 0;
            if (!scriptId_) UnlockScript();
            ShowContextEntry(IDC_SC_DBG_SCRIPT, scriptId_);
        }
        behaviorId_ = context->currentBehavior ? context->currentBehavior->GetID() : 0;
        ::SetDlgItemText(m_hWnd, IDC_SC_DBG_BEHAVIOR, NameOr(context->currentBehavior, "none"));
        if (stackWindow_ && stackWindow_->IsShown()) stackWindow_->Refresh(context);
    }
    // Once the context has been brought up to date, the lamp and the reached flags of the last hit
    // are cleared.
    ClearBreakpointReached();
}

void DebuggingToolsDialog::FillContextCombos(bool objects, bool scripts, QzObject* filterObject) {
    QzBehaviorManager* manager = QzGetBehaviorManager();
    if (!view_ || !manager) return;
    HWND objectCombo = Item(m_hWnd, IDC_SC_DBG_OBJECT);
    HWND scriptCombo = Item(m_hWnd, IDC_SC_DBG_SCRIPT);
    if (objects) ResetCombo(objectCombo);
    if (scripts) ResetCombo(scriptCombo);
    for (int i = 0; i < manager->GetObjectsCount(); ++i) {
        QzBeObject* object = manager->GetObjectA(i);
        // A null filter lets all objects through; with a filter, just that object and its scripts
        // are listed.
        if (!object || (filterObject && object != filterObject)) continue;
        // The combos offer what the view shows, so an object without a shown script is left out
        // along with its scripts.
        if (!view_->ShowsScriptOf(object)) continue;
        if (objects) AddComboEntry(objectCombo, object);
        if (!scripts) continue;
        for (int s = 0; s < object->GetScriptCount(); ++s)
            if (QzBehavior* script = object->GetScript(s); script && view_->ShowsScript(script))
                AddComboEntry(scriptCombo, script);
    }
}

void DebuggingToolsDialog::OnLockObject() {
    const QZ_ID id = SelectedId(Item(m_hWnd, IDC_SC_DBG_OBJECT));
    // Both checks are read up front, since UnlockObject changes one of them.
    const bool locked = IsChecked(IDC_SC_DBG_LOCK_OBJECT);
    const bool scriptLocked = IsChecked(IDC_SC_DBG_LOCK_SCRIPT);
    objectId_ = id;
    if (locked) {
        GetHost()->SetDebugLockedObject(id);
        ::EnableWindow(Item(m_hWnd, IDC_SC_DBG_OBJECT), FALSE);
        // Locking an object narrows the script combo to that object's scripts. A locked script
        // keeps its combo untouched, because refilling would drop the selection.
        if (!scriptLocked) FillContextCombos(false, true, QzGetObject(id));
    } else {
        UnlockObject();
        if (!scriptLocked) FillContextCombos(false, true, nullptr);
    }
}

void DebuggingToolsDialog::OnLockScript() {
    const QZ_ID id = SelectedId(Item(m_hWnd, IDC_SC_DBG_SCRIPT));
    const bool locked = IsChecked(IDC_SC_DBG_LOCK_SCRIPT);
    const bool objectLocked = IsChecked(IDC_SC_DBG_LOCK_OBJECT);
    scriptId_ = id;
    if (locked) {
        GetHost()->SetDebugLockedScript(id);
        ::EnableWindow(Item(m_hWnd, IDC_SC_DBG_SCRIPT), FALSE);
        QzObject* script = QzGetObject(id);
        // The reverse of locking an object: the object combo shrinks to the script's owner, unless
        // an object is locked already.
        if (!objectLocked && script && QzIsChildClassOf(script, QZCID_BEHAVIOR))
            FillContextCombos(true, false, static_cast<QzBehavior*>(script)->GetOwner());
    } else {
        UnlockScript();
        if (!objectLocked) FillContextCombos(true, false, nullptr);
    }
}

// ---------------------------------------------------------------- breakpoints

int DebuggingToolsDialog::AddBreakpoint(VNode* element, int redraw) {
    if (!IsVNodeKindOf(element, VT_OBJECT)) return 0;
    // The breakpoint refers to the engine object behind the element, so an element without one is
    // refused.
    QzObject* object = element->GetObject()->GetQzObject();
    if (!object) return 0;
    Breakpoint record;
    record.objectId = object->GetID();
    const std::string name = NameOr(object, "noname");
    // Scripts are behavior containers too, so they are turned away inside this branch. A behavior
    // named Wait gets the label "Breakpoint on behavior <Wait>".
    if (IsVNodeKindOf(element, VT_BEHAVIORCONTAINER)) {
        if (IsVNodeKindOf(element, VT_SCRIPT)) return 0;
        record.kind = BREAKPOINT_BEHAVIOR;
        record.label = "Breakpoint on behavior <" + name + ">";
        if (!static_cast<VBehaviorContainer*>(element->GetObject())->SetBreakpoint()) return 0;
    } else if (IsVNodeKindOf(element, VT_LINK)) {
        auto* link = dynamic_cast<VLink*>(element->GetObject());
        if (!link) return 0;
        record.kind = BREAKPOINT_LINK;
        record.label = "Breakpoint on link between <";
        // An end of the link that is no object element leaves its brackets empty, as in "<> and
        // <Wait>".
        if (IsVNodeKindOf(link->GetSource(), VT_OBJECT)) record.label += ElementName(link->GetSource());
        record.label += "> and <";
        if (IsVNodeKindOf(link->GetDestination(), VT_OBJECT)) record.label += ElementName(link->GetDestination());
        record.label += ">";
        if (!link->SetBreakpoint()) return 0;
    } else {
        // Parameter elements and every other element are refused.
        return 0;
    }
    // Filled in after the element has accepted its mark, because a record with an element id
    // clears that mark when it is destroyed.
    record.elementId = static_cast<std::uint32_t>(element->GetID());
    const int added = InsertBreakpoint(record);
    // The working record never owns the mark: the table's copy does, or
    // nobody when the element was in the table already.
    record.ForgetElement();
    if (!added) return 0;
    if (view_ && redraw) view_->Redraw();
    return 1;
}

int DebuggingToolsDialog::InsertBreakpoint(const Breakpoint& record) {
    // An element can have one record at most, which lets the removal by element id stop at its
    // first match.
    for (int i = 0; i < table_.GetCount(); ++i)
        if (Breakpoint* b = GetBreakpoint(i); b && b->elementId == record.elementId) return 0;
    table_.Append(new Breakpoint(record));
    // The order by kind is what makes the list window show each header once.
    table_.Sort(CompareBreakpoints);
    RefreshList();
    return 1;
}

void DebuggingToolsDialog::RefreshList() {
    if (breakpointsWindow_) breakpointsWindow_->RefreshList(&table_);
}

int DebuggingToolsDialog::RemoveBreakpoint(Breakpoint* record, int redraw) {
    if (!record) return 0;
    // The pointer is looked up before it is used, so a record that is not in the table gives 0 and
    // is not deleted.
    const int at = table_.Find(record);
    if (at < 0) return 0;
    table_.RemoveAt(at, 1);
    // The destructor clears the element's mark, so the record has to be deleted before the view is
    // redrawn.
    delete record;
    // The list window's rows still hold the deleted pointer until this refill.
    RefreshList();
    if (view_ && redraw) view_->Redraw();
    return 1;
}

int DebuggingToolsDialog::RemoveBreakpointByElementId(std::uint32_t elementId, int redraw) {
    // The loop returns right after a removal, since the indexes behind it have moved.
    for (int i = 0; i < table_.GetCount(); ++i)
        if (Breakpoint* b = GetBreakpoint(i); b && b->elementId == elementId) return RemoveBreakpoint(b, redraw);
    return 0;
}

void DebuggingToolsDialog::RemoveBreakpointsOfElements(VirtualArray* ids) {
    if (!ids) return;
    // The array holds the ids themselves as its elements. The view is not redrawn here, so a
    // caller that wants that has to do it.
    for (int i = 0; i < ids->GetCount(); ++i)
        RemoveBreakpointByElementId(static_cast<std::uint32_t>(UIKWordValue(ids->ElementAt(i))), 0);
}

void DebuggingToolsDialog::ClearBreakpoints() {
    // Rows of the list window point at deleted records after this, which is why the callers that
    // keep the window refresh it next.
    for (int i = 0; i < table_.GetCount(); ++i) delete GetBreakpoint(i);
    table_.Clear(0);
}

void DebuggingToolsDialog::RemoveAllBreakpoints() {
    ClearBreakpoints();
    RefreshList();
    if (view_) view_->Redraw();
}

void DebuggingToolsDialog::ResetDebugTools() {
    // Drops both locks and the breakpoints but does not redraw the view, unlike
    // RemoveAllBreakpoints.
    UnlockObject();
    UnlockScript();
    ClearBreakpoints();
    RefreshList();
}

// ---------------------------------------------------------------- reach

int DebuggingToolsDialog::CheckBreakpointsReached() {
    if (table_.GetCount() == 0) return 0;
    bool any = false;
    for (int i = 0; i < table_.GetCount(); ++i) {
        Breakpoint* b = GetBreakpoint(i);
        if (!b) continue;
        // The object is looked up by id each time, because it may have been deleted since the
        // breakpoint was set; such a record is skipped and stays in the table.
        QzObject* object = b->objectId ? QzGetObject(b->objectId) : nullptr;
        if (!object) continue;
        bool set;
        if (b->kind == BREAKPOINT_BEHAVIOR && QzIsChildClassOf(object, QZCID_BEHAVIOR))
            set = (static_cast<QzBehavior*>(object)->GetFlags() & kBehaviorExecutedThisFrame) != 0;
        else if (b->kind == BREAKPOINT_LINK && QzIsChildClassOf(object, QZCID_BEHAVIORLINK))
            set = (static_cast<QzBehaviorLink*>(object)->GetFlags() & kLinkFiredThisFrame) != 0;
        else
            continue;
        if (!set) {
            // A cleared flag arms the breakpoint again. If the flag is seen set, set, clear and
            // set in four checks, the first and the fourth report it.
            b->reported = 0;
            continue;
        }
        if (b->reported) continue;
        // The heading is written just before the first new hit, so a check without one adds no
        // messages.
        if (!any) AddMessage("-----Breakpoint(s) reached list---------");
        any = true;
        // The two flags live apart: reached marks the record for the Goto button until
        // ClearBreakpointReached, while reported holds back repeated messages.
        b->reached = 1;
        b->reported = 1;
        AddMessage((b->label + " --> reached").c_str());
    }
    if (!any) return 0;
    AddMessage("-----Breakpoint(s) reached list end-----");
    OnBreakpointReached();
    return 1;
}

void DebuggingToolsDialog::OnBreakpointReached() {
    reachShown_ = 1;
    // Outside of play, as after a single step, there is nothing to pause and only the lamp starts.
    if (QzIsPlaying()) {
        SetPlayButtonCheck(FALSE);
        GetHost()->Pause();
    }
    // A negative count means no blink is running, so the timer is started. During a blink, setting
    // the count back to 10 is enough to prolong it.
    if (blink_ < 0) {
        blink_ = 10;
        if (m_hWnd) SetTimer(kBreakpointBlinkTimer, 200);
    } else {
        blink_ = 10;
    }
}

void DebuggingToolsDialog::OnBlinkTimer() {
    // From 10 it takes 11 ticks of 200 ms, about 2.2 seconds, to reach -1. The first tick gives 9,
    // which is odd and lights the lamp, the next gives 8 and darkens it.
    if (blink_ > -1) --blink_;
    // -1 counts as odd: the blink ends with the lamp lit.
    indicator_ = (blink_ % 2 != 0) ? kIndicatorLit : kIndicatorDark;
    DrawIndicator();
    if (blink_ == -1 && m_hWnd) KillTimer(kBreakpointBlinkTimer);
}

void DebuggingToolsDialog::OnTimer(UINT_PTR id) {
    if (id == kBreakpointBlinkTimer) {
        OnBlinkTimer();
        return;
    }
    CDialog::OnTimer(id);
}

void DebuggingToolsDialog::ClearBreakpointReached() {
    // Without a shown reach there is no lamp to put out and no flag to clear.
    if (!reachShown_) return;
    blink_ = -1;
    if (m_hWnd) KillTimer(kBreakpointBlinkTimer);
    indicator_ = kIndicatorDark;
    DrawIndicator();
    // The reported flags are left alone, so a breakpoint whose engine flag is still set is not
    // reported a second time.
    for (int i = 0; i < table_.GetCount(); ++i)
        if (Breakpoint* b = GetBreakpoint(i)) b->reached = 0;
    reachShown_ = 0;
}

void DebuggingToolsDialog::GotoNextReachedBreakpoint() {
    const int n = table_.GetCount();
    if (!reachShown_ || n == 0) return;
    int cursor = gotoCursor_;
    // A cursor at or beyond the end points before the first record.
    const int start = cursor >= n ? -1 : cursor;
    // The search begins after the last record visited and wraps round. With three records, the
    // cursor at 0 and record 2 reached, it tries 1, then 2, and moves the cursor to 2.
    for (int step = 1; step <= n; ++step) {
        const int at = (start + step) % n;
        if (at == start && start != 0) break;
        Breakpoint* b = GetBreakpoint(at);
        if (b && b->reached && b->elementId) {
            // The position is remembered, so the next call goes on from here to the following
            // reached breakpoint.
            gotoCursor_ = at;
            FocusElement(GetSchematicNode(static_cast<int>(b->elementId)));
            return;
        }
    }
    gotoCursor_ = cursor + 1 >= n ? 0 : cursor + 1;
}

void DebuggingToolsDialog::FocusElement(VNode* element) {
    if (view_ && element) view_->FocusNode(element);
}

void DebuggingToolsDialog::SelectElement(VNode* element, int redraw) {
    if (!view_ || !element) return;
    view_->SelectOnly(element);
    if (redraw) view_->Redraw();
}

// ---------------------------------------------------------------- messages

void DebuggingToolsDialog::AddMessage(const char* text) {
    if (!messages_ || !text) return;
    std::string all = text;
    std::size_t from = 0;
    for (;;) {
        // Text with line breaks becomes one row per line; an empty text still adds one empty row.
        const std::size_t cut = all.find('\n', from);
        const std::string line = all.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
        // The count is tested before the insert, so the list levels off at one row above the
        // limit, losing its oldest row for each new one.
        if (messages_->GetRowCount() > kMessageListLimit) messages_->DeleteRowAt(0, FALSE);
        messages_->InsertRow(line.c_str(), -1, nullptr);
        if (cut == std::string::npos) break;
        from = cut + 1;
    }
    // Rows are stored even if the list has no window; scrolling and drawing need one.
    if (messages_->GetSafeHwnd()) {
        messages_->ScrollToBottom();
        messages_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

std::vector<std::string> DebuggingToolsDialog::GetMessages() const {
    std::vector<std::string> rows;
    if (!messages_) return rows;
    for (int i = 0; i < messages_->GetRowCount(); ++i)
        if (CUIKListRow* row = messages_->GetRow(i)) rows.emplace_back(static_cast<LPCSTR>(row->text));
    return rows;
}

void DebuggingToolsDialog::OnMessageCheck() {
    const bool shown = IsChecked(IDC_SC_DBG_MESSAGE);
    if (CWnd* parent = GetParent()) {
        RECT r;
        parent->GetWindowRect(&r);
        // The panel grows from 240 to 400 pixels to make room for the message list, which lies 175
        // to 325 pixels down the dialog. SWP_NOMOVE keeps the panel where it is.
        parent->SetWindowPos(nullptr, r.left, r.top, 520, shown ? 400 : 240, SWP_NOZORDER | SWP_NOMOVE);
    }
    if (HWND clear = Item(m_hWnd, IDC_SC_DBG_CLEAR)) ::ShowWindow(clear, shown ? SW_SHOW : SW_HIDE);
}

// ---------------------------------------------------------------- the sub-chunk

void DebuggingToolsDialog::SaveBreakpoints(QzStateChunk* chunk) {
    if (!chunk) return;
    chunk->WriteIdentifier(kBreakpointChunkId);
    // The count covers null entries too, so each of them must write a kind below or the reader
    // would lose step.
    chunk->WriteInt(table_.GetCount());
    for (int i = 0; i < table_.GetCount(); ++i) {
        Breakpoint* b = GetBreakpoint(i);
        // A null entry is stored as kind 0 with nothing after it.
        chunk->WriteInt(b ? b->kind : 0);
        if (!b) continue;
        switch (b->kind) {
        case BREAKPOINT_PARAMETER:
        case BREAKPOINT_BEHAVIOR:
            chunk->WriteObjectID(b->objectId);
            break;
        case BREAKPOINT_LINK: {
            chunk->WriteObjectID(b->objectId);
            // A link is saved with the id of the behavior that owns it, because LoadBreakpoints
            // finds the link's element by searching that behavior's graph. The owner stays 0 if it
            // cannot be found.
            QZ_ID owner = 0;
            VNode* node = GetSchematicNode(static_cast<int>(b->elementId));
            auto* link = IsVNodeKindOf(node, VT_LINK) ? dynamic_cast<VLink*>(node->GetObject()) : nullptr;
            VNode* ownerNode = link ? link->GetOwnerNode() : nullptr;
            if (IsVNodeKindOf(ownerNode, VT_BEHAVIORCONTAINER))
                owner = static_cast<VBehaviorContainer*>(ownerNode->GetObject())->GetQzBehaviorID();
            chunk->WriteObjectID(owner);
            break;
        }
        case BREAKPOINT_MESSAGE:
            chunk->WriteInt(b->messageType);
            break;
        default:
            break;
        }
    }
}

void DebuggingToolsDialog::LoadBreakpoints(QzStateChunk* chunk) {
    if (!chunk || !chunk->SeekIdentifier(kBreakpointChunkId)) return;
    // Each kind is followed by the values SaveBreakpoints wrote for it, so a change to one method
    // needs the same change in the other. Loaded breakpoints are added to those already in the
    // table.
    const int count = chunk->ReadInt();
    for (int i = 0; i < count; ++i) {
        const int kind = chunk->ReadInt();
        if (kind == BREAKPOINT_BEHAVIOR) {
            VNode* node = GetNodeFromQzID(chunk->ReadObjectID());
            if (IsVNodeKindOf(node, VT_BEHAVIOR) || IsVNodeKindOf(node, VT_LINK)) AddBreakpoint(node, 1);
        } else if (kind == BREAKPOINT_LINK) {
            QzObject* link = QzGetObject(chunk->ReadObjectID());
            // Both ids are read before either is tested, so that skipping this record leaves the
            // chunk at the next one.
            QzObject* owner = QzGetObject(chunk->ReadObjectID());
            if (!link || !owner || link->GetClassID() != QZCID_BEHAVIORLINK || !QzIsChildClassOf(owner, QZCID_BEHAVIOR))
                continue;
            VNode* ownerNode = GetNodeFromQzObject(owner);
            if (!IsVNodeKindOf(ownerNode, VT_BEHAVIORCONTAINER)) continue;
            CUIKList links;
            static_cast<VBehaviorContainer*>(ownerNode->GetObject())->GetGraphLinks(&links, 0);
            // The chunk names the engine's link, while a breakpoint needs the schematic element,
            // so the owner's links are searched for the one that stands for it.
            for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
                auto* node = static_cast<VNode*>(links.GetCurrent());
                auto* element = IsVNodeKindOf(node, VT_LINK) ? dynamic_cast<VLink*>(node->GetObject()) : nullptr;
                if (element && element->GetQzLink() == link) {
                    AddBreakpoint(node, 1);
                    break;
                }
            }
        } else if (kind == BREAKPOINT_PARAMETER) {
            // Parameter elements are refused by AddBreakpoint: the id is read
            // to keep the chunk in step.
            chunk->ReadObjectID();
        } else if (kind == BREAKPOINT_MESSAGE) {
            // The message type is read to keep the chunk in step, and no breakpoint is made from
            // it.
            chunk->ReadInt();
        }
    }
}

// ---------------------------------------------------------------- snapshot

void DebuggingToolsDialog::SnapshotBreakpoints() {
    // A snapshot left from before is dropped first, so the copies match the table as it is now.
    DiscardSnapshot();
    for (int i = 0; i < table_.GetCount(); ++i)
        if (Breakpoint* b = GetBreakpoint(i)) snapshot_.Append(new Breakpoint(*b));
}

void DebuggingToolsDialog::RestoreBreakpoints() {
    // Noted before the snapshot is emptied, as it decides about the single redraw at the end.
    const bool had = snapshot_.GetCount() > 0;
    for (int i = 0; i < snapshot_.GetCount(); ++i) {
        auto* b = static_cast<Breakpoint*>(snapshot_.ElementAt(i));
        // Goes through AddBreakpoint so that a removed breakpoint gets its mark and label anew. An
        // element still in the table is not added twice, and breakpoints added since the snapshot
        // stay.
        if (b && b->elementId) AddBreakpoint(GetSchematicNode(static_cast<int>(b->elementId)), 0);
    }
    DiscardSnapshot();
    if (had && view_) view_->Redraw();
}

void DebuggingToolsDialog::DiscardSnapshot() {
    for (int i = 0; i < snapshot_.GetCount(); ++i) {
        auto* b = static_cast<Breakpoint*>(snapshot_.ElementAt(i));
        if (!b) continue;
        // The copies carry the same element ids as the table's records, so deleting them as they
        // are would clear marks that are still in use.
        b->ForgetElement();
        delete b;
    }
    snapshot_.Clear(0);
}

// ---------------------------------------------------------------- pick mode

VNode* DebuggingToolsDialog::PickElementAt(POINT screen) {
    CWnd* main = GetHost()->GetMainFrameWnd();
    if (!main || !main->GetSafeHwnd()) return nullptr;
    POINT client = screen;
    main->ScreenToClient(&client);
    // Hidden windows are skipped, so with the debugger's panel hidden the search finds what lies
    // beneath it.
    HWND child = ::ChildWindowFromPointEx(main->GetSafeHwnd(), client, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
    if (!child || child == m_hWnd || child == main->GetSafeHwnd()) return nullptr;
    // The point is converted again, this time for the child window that gets the message;
    // SendMessage returns after the answer, so passing the address of a local is fine.
    POINT at = screen;
    ::ScreenToClient(child, &at);
    // The schematic window answers with the node under the point.
    return reinterpret_cast<VNode*>(::SendMessage(child, kPickElementMessage, reinterpret_cast<WPARAM>(&at), 0));
}

void DebuggingToolsDialog::BeginPick() {
    // The panel is hidden so that it does not cover the element to be picked; EndPick shows it
    // again.
    if (CWnd* parent = GetParent()) parent->ShowWindow(SW_HIDE);
    // With the capture, mouse messages outside the dialog still reach WindowProc.
    SetCapture();
    picking_ = 1;
}

void DebuggingToolsDialog::EndPick(POINT screen) {
    // The pick has to be resolved while the panel is still hidden. Every refusal ends in the same
    // message, whether no element was hit or AddBreakpoint turned it down.
    if (!AddBreakpoint(PickElementAt(screen), 1)) AddMessage("Cannot add breakpoint on picked item");
    picking_ = 0;
    ::ReleaseCapture();
    // The Add button keeps its check during the pick, so it is released here and not in OnCommand.
    SetChecked(IDC_SC_DBG_ADD, false);
    if (CWnd* parent = GetParent()) parent->ShowWindow(SW_SHOW);
}

LRESULT DebuggingToolsDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (picking_ && message == WM_MOUSEMOVE) {
        POINT p;
        ::GetCursorPos(&p);
        // The application cursor of the breakpoint pick (the last of the UI's cursors).
        if (theUICursors[14]) ::SetCursor(theUICursors[14]);
        // The element under the cursor is looked up on each move, so the status text shows what a
        // click would pick.
        VNode* node = PickElementAt(p);
        const char* text = "no object";
        if (IsVNodeKindOf(node, VT_LINK))
            text = "link";
        else if (node && node->GetObject() && node->GetObject()->GetQzObject())
            text = NameOr(node->GetObject()->GetQzObject(), "noname");
        SetStatusSelectionText(text);
        return 0;
    }
    if (picking_ && message == WM_LBUTTONDOWN) {
        POINT p;
        ::GetCursorPos(&p);
        // One click ends the pick, whether or not a breakpoint was added.
        EndPick(p);
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL DebuggingToolsDialog::PreTranslateMessage(MSG* msg) {
    // Enter and Escape skip the dialog's keys and go to the panel, which
    // hides itself on Escape.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        // The parent gets key presses and releases alike, and TRUE ends the handling of the
        // message here.
        if (CWnd* parent = GetParent()) parent->SendMessage(msg->message, msg->wParam, msg->lParam);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- commands

BOOL DebuggingToolsDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == EN_CHANGE && id == IDC_SC_DBG_FPS) {
        // Takes effect while typing. If the text reads below 1, the field is set to "1.0", and the
        // change this causes reads as 1 and goes no further.
        GetHost()->SetDebugDeltaTime(GetSimulatedFrameTime());
        return TRUE;
    }
    // A new selection has no effect by itself; the combos are read when a lock button is clicked.
    if (code == CBN_SELCHANGE) return TRUE;
    if (code != BN_CLICKED || !RunButton(id)) return CDialog::OnCommand(wParam, lParam);
    // Released after the action has run; buttons with keepsCheck hold their state because the code
    // reads it later or, for Add, until the pick ends.
    if (const DialogButton* b = DialogButtonOf(id); b && !b->keepsCheck) SetChecked(id, false);
    return TRUE;
}

bool DebuggingToolsDialog::RunButton(int id) {
    switch (id) {
    case IDC_SC_DBG_STEP:
        // The last reach is cleared before the step, so that a breakpoint reached by the step
        // itself is not wiped out.
        ClearBreakpointReached();
        GetHost()->DebugStepFrame();
        return true;
    case IDC_SC_DBG_LEAVE:
        ClearBreakpointReached();
        // The frame count from the panel, at least 1, is passed on as the limit, and a zero result
        // is shown as an error message.
        if (!GetHost()->DebugLeaveBehavior(GetMaxFrames())) AddMessage("Leave behavior error");
        return true;
    case IDC_SC_DBG_MESSAGE:
        OnMessageCheck();
        return true;
    case IDC_SC_DBG_CLEAR:
        if (messages_) messages_->DeleteAllRows(TRUE);
        return true;
    case IDC_SC_DBG_LOCK_OBJECT:
        OnLockObject();
        return true;
    case IDC_SC_DBG_LOCK_SCRIPT:
        OnLockScript();
        return true;
    case IDC_SC_DBG_ADD:
        BeginPick();
        return true;
    case IDC_SC_DBG_ADD_MESSAGE:
        return true;
    case IDC_SC_DBG_LIST:
        if (breakpointsWindow_) {
            if (breakpointsWindow_->IsShown())
                breakpointsWindow_->HideWindow();
            else
                breakpointsWindow_->ShowWindow();
        }
        return true;
    case IDC_SC_DBG_GOTO:
        GotoNextReachedBreakpoint();
        return true;
    case IDC_SC_DBG_STACK:
        ToggleBehaviorStack();
        return true;
    case IDC_SC_DBG_REDRAW:
        // The view is told the button's present state, so the same click path turns the option on
        // and off.
        if (view_) view_->SetRedrawOnBreakpoint(IsChecked(IDC_SC_DBG_REDRAW));
        return true;
    default:
        return false;
    }
}
