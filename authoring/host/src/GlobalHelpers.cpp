// The global helpers over the application's objects.
#include "host/GlobalHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "host/Host.h"
#include "host/Layout3DShortcuts.h"
#include "host/Notifications.h"
#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"
#include "sys/clock.h"
#include "sys/debugout.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKObject.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKStatusBar.h"
#include "uikit/UIKWindow.h"

namespace {

// The device context handed out by GetMainFrameDC until ReleaseMainFrameDC gives it back; null
// while none is held.
HDC gMainFrameDC = nullptr;
// Nothing here reads a meaning into this word; it is just stored for SetAppSpareWord and
// GetAppSpareWord.
std::uintptr_t gSpareWord = 0;

// Asked of the host on each call and not remembered, because SetHost can change the host at any
// time. Without an application the answer is null, which is why the functions below test it.
CUIKStatusBar* Bar() { return GetHost()->GetStatusBar(); }

// Null while the host offers no 3D layout; the functions below then do nothing or answer null or
// 0.
CUIK3DEditorShortcuts* Layout() { return GetHost()->Get3DShortcuts(); }

}  // namespace

// ---------------------------------------------------------------- status bar

void SetStatusActionText(const char* text) {
    // Without a status bar the text is simply dropped, as in the other status functions below, so
    // they can be called before the application is up.
    if (CUIKStatusBar* bar = Bar()) bar->SetActionText(text);
}

void SetStatusXText(const char* text) {
    if (CUIKStatusBar* bar = Bar()) bar->SetXText(text);
}

void SetStatusYText(const char* text) {
    if (CUIKStatusBar* bar = Bar()) bar->SetYText(text);
}

void SetStatusZText(const char* text) {
    if (CUIKStatusBar* bar = Bar()) bar->SetZText(text);
}

void SetStatusFpsText(const char* text) {
    if (CUIKStatusBar* bar = Bar()) bar->SetFpsText(text);
}

void SetStepButtonCheck(BOOL check) {
    if (CUIKStatusBar* bar = Bar()) bar->SetStepButtonCheck(check);
}

void SetRewindButtonCheck(BOOL check) {
    if (CUIKStatusBar* bar = Bar()) bar->SetRewindButtonCheck(check);
}

void SignalStatusError() {
    if (CUIKStatusBar* bar = Bar()) bar->SetErrorIndicator();
}

void ShowErrorLog() {
    if (CUIKStatusBar* bar = Bar()) bar->ShowErrorLog();
}

void StatusBarNoOp(int word) {
    if (CUIKStatusBar* bar = Bar()) bar->NoOp(word);
}

// ---------------------------------------------------------------- message boxes

int WarningMessageBox(const char* text, UINT type) { return UIMessageBox(text, "Warning", type); }

// The box belongs to the given window, else to the main frame, else to no window at all. A null
// caption becomes "Warning".
int UIMessageBoxOver(CUIKWindow* window, const char* text, const char* caption, UINT type) {
    // No box is shown without a text, and the caller gets NothingDone in place of a button id.
    if (!text) return UIKResult::NothingDone;
    CWnd* owner = window ? window->GetWnd() : nullptr;
    // A CWnd can exist without a window behind it, so the handle is tested as well as the pointer.
    if (!owner || !owner->GetSafeHwnd()) owner = GetHost()->GetMainFrameWnd();
    return ::MessageBox(owner ? owner->GetSafeHwnd() : nullptr, text, caption ? caption : "Warning", type);
}

// ---------------------------------------------------------------- UI resources

CBitmap* ExtractBitmapFromImageList(CImageList* list, int index, COLORREF background) {
    // Returns a new bitmap that the caller must delete, or null on failure.
    if (!list || !list->GetSafeHandle()) return nullptr;
    IMAGEINFO info{};
    // This also refuses an index outside the list. The rectangle it fills in gives the size of the
    // bitmap: a left of 32 and a right of 48 make a width of 16.
    if (!list->GetImageInfo(index, &info)) return nullptr;
    const int w = info.rcImage.right - info.rcImage.left, h = info.rcImage.bottom - info.rcImage.top;
    // GDI selects a colour bitmap only into a device context of the same colour format, so the
    // depth must match that of the screen the memory context below is modelled on.
    const int depth = GetHost()->GetScreenBitDepth();
    auto* bitmap = new CBitmap;
    if (!bitmap->CreateBitmap(w, h, 1, static_cast<UINT>(depth), nullptr)) {
        delete bitmap;
        return nullptr;
    }
    CWnd* frame = GetHost()->GetMainFrameWnd();
    CDC* dc = frame && frame->GetSafeHwnd() ? frame->GetDC() : nullptr;
    if (!dc) {
        // Reached both when there is no main frame window and when the frame gives no device
        // context. The bitmap made above is deleted, as nobody else knows of it.
        PrintStatus("Resources low, you should save your level & quit", 1);
        delete bitmap;
        return nullptr;
    }
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(bitmap);
    if (!old) OutputDebugString("SelectObject, ExtractBitmapFromImageList");
    // The background goes in first because the image is drawn over it, and its transparent parts
    // let this colour through.
    memory.FillSolidRect(0, 0, w, h, background);
    list->Draw(&memory, index, CPoint(0, 0), ILD_NORMAL);
    // The bitmap has to leave the memory context before it is handed out: GDI does not let a
    // bitmap be selected into two contexts at once.
    if (old) memory.SelectObject(old);
    frame->ReleaseDC(dc);
    return bitmap;
}

// Takes over size, planes and colour depth but no pixels: with null bits the contents are
// undefined until the caller draws them. The caller owns the result.
CBitmap* CreateBlankBitmapLike(CBitmap* bitmap) {
    BITMAP bm{};
    if (!bitmap || !bitmap->GetSafeHandle() || !bitmap->GetBitmap(&bm)) return nullptr;
    auto* blank = new CBitmap;
    if (!blank->CreateBitmap(bm.bmWidth, bm.bmHeight, bm.bmPlanes, bm.bmBitsPixel, nullptr)) {
        delete blank;
        return nullptr;
    }
    return blank;
}

// Draws the icon and a fixed text on a white strip and turns the strip into a one-image list for
// dragging. The caller owns the list; null means that some step failed.
CImageList* CreateDragImageFromIcon(UINT iconId) {
    constexpr int kWidth = 200, kHeight = 15;
    HICON icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(iconId));
    CWnd* desktop = CWnd::FromHandle(::GetDesktopWindow());
    CDC* screen = desktop ? desktop->GetDC() : nullptr;
    if (!screen) return nullptr;
    CBitmap picture;
    CDC memory;
    // The second step is tried only if the first succeeded. The outcome is kept and not returned
    // at once, because the desktop's context must be released on both paths.
    BOOL made = picture.CreateCompatibleBitmap(screen, kWidth, kHeight) && memory.CreateCompatibleDC(screen);
    if (made) {
        CBitmap* old = memory.SelectObject(&picture);
        // White must stay the same colour as the mask given to Add below, since that is what makes
        // the background of the strip transparent.
        memory.FillSolidRect(0, 0, kWidth, kHeight, 0xFFFFFF);
        CFont* font = GetUIFont(0);
        CFont* oldFont = font ? memory.SelectObject(font) : nullptr;
        memory.SetTextColor(0x000000);
        memory.SetBkMode(TRANSPARENT);
        // Starting at 13 leaves room for the icon, 11 pixels wide, and a gap of two.
        memory.TextOut(13, 0, "MultiSelection");
        if (oldFont) memory.SelectObject(oldFont);
        if (icon) {
            CImageList small;
            // A small list of its own is used because adding the icon to it scales the icon to 11
            // by 11.
            if (small.Create(11, 11, ILC_COLOR32 | ILC_MASK, 1, 1)) {
                small.Add(icon);
                small.Draw(&memory, 0, CPoint(0, 0), ILD_NORMAL);
            }
        }
        // An image list can't take in a bitmap that is still selected into a device context, so
        // this must come before the Add below.
        if (old) memory.SelectObject(old);
    }
    desktop->ReleaseDC(screen);
    if (icon) ::DestroyIcon(icon);
    if (!made) return nullptr;
    auto* drag = new CImageList;
    // Add answers -1 on failure, hence the test for a negative index.
    if (!drag->Create(kWidth, kHeight, ILC_COLOR32 | ILC_MASK, 1, 1) || drag->Add(&picture, 0xFFFFFF) < 0) {
        drag->DeleteImageList();
        delete drag;
        return nullptr;
    }
    return drag;
}

// One handle is remembered, so each call is to be paired with ReleaseMainFrameDC before the next
// one. Without a main window the answer is null.
HDC GetMainFrameDC() {
    CUIKHost* host = GetHost();
    if (!host->GetMainWindow()) return nullptr;
    CWnd* frame = host->GetMainFrameWnd();
    if (frame && frame->GetSafeHwnd()) gMainFrameDC = ::GetDC(frame->GetSafeHwnd());
    return gMainFrameDC;
}

// Clearing the handle at the end makes a second call in a row do nothing.
void ReleaseMainFrameDC() {
    CUIKHost* host = GetHost();
    if (!host->GetMainWindow() || !gMainFrameDC) return;
    CWnd* frame = host->GetMainFrameWnd();
    ::ReleaseDC(frame ? frame->GetSafeHwnd() : nullptr, gMainFrameDC);
    gMainFrameDC = nullptr;
}

namespace {

// One bit in the two notations, the one of mouse messages and the one of the UI.
struct KeyPair {
    std::uint32_t win, ui;
};
// No bit appears twice in either column, so the two conversions below undo each other for the bits
// listed. A new row must keep to that.
constexpr KeyPair kMouseKeys[] = {
    {0x0001, 0x0001}, {0x0010, 0x0002}, {0x0002, 0x0004}, {0x0008, 0x1000}, {0x0004, 0x2000},
};

}  // namespace

// Each known bit is translated on its own and unknown ones are dropped: 0x0012 consists of 0x0010
// and 0x0002, which become 0x0002 and 0x0004, so the result is 0x0006.
std::uint32_t MouseKeysToUIFlags(std::uint32_t keys) {
    std::uint32_t flags = 0;
    for (const KeyPair& p : kMouseKeys)
        if (keys & p.win) flags |= p.ui;
    return flags;
}

// The way back through the same table: 0x0006 gives 0x0012 again.
std::uint32_t UIFlagsToMouseKeys(std::uint32_t flags) {
    std::uint32_t keys = 0;
    for (const KeyPair& p : kMouseKeys)
        if (flags & p.ui) keys |= p.win;
    return keys;
}

// ---------------------------------------------------------------- UI objects

CUIKObject* GetSchematicObjectByID(int id) { return TheObjectManager.GetGraphNode(id); }

// The answer is 0 for a null object; otherwise it is whatever the object manager says.
int ChangeUIObjectID(CUIKObject* object, int id) { return object ? TheObjectManager.ChangeObjectID(object, id) : 0; }

int ChangeGraphNodeID(CUIKObject* node, int id) { return node ? TheObjectManager.ChangeGraphNodeID(node, id) : 0; }

// Answers 0 when there is no notification centre or nothing to send. The default host has no
// centre, so nothing is delivered then.
int SendUINotificationObject(CUIKNotification* notification) {
    CUIKNotificationCenter* c = GetHost()->GetNotificationCenter();
    return c && notification ? c->SendNotification(notification) : 0;
}

int SendUINotificationTo(std::uint32_t receiverClassId, UINT id, CUIKObject* sender, void* data) {
    return SendUINotificationToClass(receiverClassId, id, sender, data);
}

int SendUINotificationToReceiver(CUIKNotificationReceiver* receiver, UINT id, CUIKObject* sender, void* data) {
    return SendUINotificationTo(receiver, id, sender, data);
}

// The notification carries no data, so a receiver has to ask for the selection itself, for example
// with Get3DSelection.
int NotifySelectionChanged(CUIKObject* sender) {
    return SendUINotification(UINotify::SelectionChanged, sender, nullptr);
}

// ---------------------------------------------------------------- 3D layout editor

void Invalidate3DViews() {
    if (CUIK3DEditorShortcuts* e = Layout()) e->InvalidateViews();
}

void Render3DViews() {
    if (CUIK3DEditorShortcuts* e = Layout()) e->RenderViews();
}

void InvalidateCurrent3DView() {
    if (CUIK3DEditorShortcuts* e = Layout()) e->InvalidateCurrentView();
}

QzObjectArray* Get3DSelection() {
    CUIK3DEditorShortcuts* e = Layout();
    return e ? e->GetSelection() : nullptr;
}

int Get3DSelectionCount() {
    QzObjectArray* selection = Get3DSelection();
    return selection ? selection->GetCount() : 0;
}

// Without a layout editor nothing is cleared and no notification goes out either, even when one
// was asked for.
void Clear3DSelection(int notify, int force) {
    CUIK3DEditorShortcuts* e = Layout();
    if (!e) return;
    e->ClearSelection(force);
    if (notify) SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
}

// Sends no notification from here, unlike Clear3DSelection. After a series of changes
// NotifySelectionChanged can tell the receivers once.
void Select3DObject(QzObject* object, int force) {
    if (CUIK3DEditorShortcuts* e = Layout(); e && object) e->SelectObject(object, force);
}

void Deselect3DObject(QzObject* object, int force) {
    if (CUIK3DEditorShortcuts* e = Layout(); e && object) e->DeselectObject(object, force);
}

// Moves the cursor of the caller's array, and passes over entries that yield no object.
void Select3DObjects(QzObjectArray* objects, int force) {
    CUIK3DEditorShortcuts* e = Layout();
    if (!e || !objects) return;
    for (objects->Reset(); !objects->EndOfList(); objects->Next())
        if (QzObject* o = objects->GetData()) e->SelectObject(o, force);
}

int Is3DSelectionLocked() {
    CUIK3DEditorShortcuts* e = Layout();
    return e ? e->IsSelectionLocked() : 0;
}

void Set3DSelectionLocked(int locked) {
    if (CUIK3DEditorShortcuts* e = Layout()) e->SetSelectionLocked(locked);
}

// Setup pages are opened for behavioral objects alone; any other object is ignored without a
// message.
void ShowObjectSetup(QzObject* object) {
    CUIK3DEditorShortcuts* e = Layout();
    if (e && object && QzIsChildClassOf(object, QZCID_BEOBJECT)) e->OpenSetupForObject(object);
}

void Set3DRenderMode(int mode) {
    if (CUIK3DEditorShortcuts* e = Layout()) e->SetRenderMode(mode);
}

// ---------------------------------------------------------------- views

CUIKView* GetActiveView() {
    CUIKTabBar* bar = CUIKTabBar::GetActiveTabBar();
    return bar ? bar->GetCurrentView() : nullptr;
}

// Goes from the active tab bar to its current view and on to that view's editor, and answers null
// as soon as one link is missing.
CUIKEditor* GetActiveEditor() {
    CUIKView* view = GetActiveView();
    return view ? view->GetEditor() : nullptr;
}

void SetViewFullScreen(int full) { GetHost()->SetViewFullScreen(full); }

int IsViewFullScreen() { return GetHost()->IsViewFullScreen(); }

// ---------------------------------------------------------------- engine objects

int DeleteEngineObject(QzObject* object, CUIKObject* sender, int notify, int engineNotify) {
    // Hands on the id and not the pointer, so the deletion looks the object up afresh. A null
    // object answers 0.
    return object ? DeleteEngineObjectByID(object->GetID(), sender, notify, engineNotify) : 0;
}

namespace {

// Removes the 3D entities of the array for which `parented` is what the
// entity's parent says.
void RemoveEntities(QzObjectArray* objects, bool parented) {
    if (!objects) return;
    // The ids are collected first and removed after the walk, because Remove changes the list that
    // the cursor is moving through.
    std::vector<QZ_ID> gone;
    for (objects->Reset(); !objects->EndOfList(); objects->Next()) {
        QzObject* o = objects->GetData();
        // Objects that are not 3D entities fail this test and stay in the array, whichever way the
        // parent question is asked.
        if (o && QzIsChildClassOf(o, QZCID_3DENTITY) &&
            (static_cast<Qz3dEntity*>(o)->GetParent() != nullptr) == parented)
            gone.push_back(o->GetID());
    }
    for (QZ_ID id : gone) objects->Remove(id);
}

}  // namespace

// Keeps the entities that have a parent; RemoveChildEntities keeps the ones that have none.
void RemoveRootEntities(QzObjectArray* objects) { RemoveEntities(objects, false); }

void RemoveChildEntities(QzObjectArray* objects) { RemoveEntities(objects, true); }

// The destination is emptied before the source is read, so the two must be different arrays.
// Matches, derived classes included, keep the order of the source.
void FilterObjectsByClass(QzObjectArray* destination, QzObjectArray* source, QZ_CLASSID classId) {
    if (!destination || !source) return;
    destination->Clear();
    for (source->Reset(); !source->EndOfList(); source->Next())
        if (QzObject* o = source->GetData(); o && QzIsChildClassOf(o, classId)) destination->InsertRear(o);
}

// ---------------------------------------------------------------- the application

const char* GetImportDirectory() { return GetHost()->GetDirectory(kUIKImportDirectory); }
const char* GetImportPlaceDirectory() { return GetHost()->GetDirectory(kUIKImportPlaceDirectory); }
const char* GetImportCharacterDirectory() { return GetHost()->GetDirectory(kUIKImportCharacterDirectory); }
const char* GetBehaviorDirectory() { return GetHost()->GetDirectory(kUIKBehaviorDirectory); }
const char* GetLevelDirectory() { return GetHost()->GetDirectory(kUIKLevelDirectory); }
const char* GetBitmapDirectory() { return GetHost()->GetDirectory(kUIKBitmapDirectory); }
// The default host ignores this and answers null for the folder, so a folder set before the
// application has installed its host is not kept.
void SetImportDirectory(const char* folder) { GetHost()->SetDirectory(kUIKImportDirectory, folder); }
void SetImportPlaceDirectory(const char* folder) { GetHost()->SetDirectory(kUIKImportPlaceDirectory, folder); }
void SetImportCharacterDirectory(const char* folder) { GetHost()->SetDirectory(kUIKImportCharacterDirectory, folder); }
void SetBehaviorDirectory(const char* folder) { GetHost()->SetDirectory(kUIKBehaviorDirectory, folder); }
void SetLevelDirectory(const char* folder) { GetHost()->SetDirectory(kUIKLevelDirectory, folder); }
void SetBitmapDirectory(const char* folder) { GetHost()->SetDirectory(kUIKBitmapDirectory, folder); }

int SetLevelModified(int modified) { return GetHost()->SetLevelModified(modified); }
int IsLevelModified() { return GetHost()->IsLevelModified(); }
int AskSaveModifiedLevel() { return GetHost()->AskSaveModifiedLevel(); }

// Acts only on a real change of state. Pausing while playing answers 1, starting while stopped
// answers what Play says. A request that changes nothing answers the current state: 1 when already
// playing, 0 when already stopped.
int SetPaused(int pause) {
    CUIKHost* host = GetHost();
    const int playing = host->IsPlaying();
    if (playing && pause) {
        SetPlayButtonCheck(FALSE);
        host->Pause();
        return 1;
    }
    if (!playing && !pause) {
        SetPlayButtonCheck(TRUE);
        return host->Play();
    }
    return playing;
}

void SetFrameRateLimited(int limited) { GetHost()->SetFrameRateLimited(limited); }
void SetFrameRate(int rate) { GetHost()->SetFrameRate(rate); }
void SetBehavioralRateSeparate(int separate) { GetHost()->SetBehavioralRateSeparate(separate); }
void SetBehavioralRate(int rate) { GetHost()->SetBehavioralRate(rate); }
int IsFrameRateLimited() { return GetHost()->IsFrameRateLimited(); }
int GetFrameRate() { return GetHost()->GetFrameRate(); }
int IsBehavioralRateSeparate() { return GetHost()->IsBehavioralRateSeparate(); }
int GetBehavioralRate() { return GetHost()->GetBehavioralRate(); }
int IsDebugMode() { return GetHost()->IsDebugMode(); }

// The host closes down first. std::exit then runs the destructors of static objects but not those
// of locals in the functions still on the stack.
void ExitProgram() {
    GetHost()->Exit();
    std::exit(0);
}

// Returns the old word so that a caller can borrow the slot and put the word back later.
std::uintptr_t SetAppSpareWord(std::uintptr_t word) {
    std::uintptr_t previous = gSpareWord;
    gSpareWord = word;
    return previous;
}

std::uintptr_t GetAppSpareWord() { return gSpareWord; }

// ---------------------------------------------------------------- Stopwatch

Stopwatch::Stopwatch(const char* label) : label_(label), start_(GetTickCount()) {}

// The time runs from construction to the end of the scope. The ticks are milliseconds, so a
// difference of 1500 is written as "Time = 1.500000". A very long label is cut to fit the buffer,
// and the time is lost with it.
Stopwatch::~Stopwatch() {
    end_ = GetTickCount();
    char text[512];
    std::snprintf(text, sizeof text, "%s Time = %f\n", label_ ? label_ : "",
                  static_cast<double>(end_ - start_) / 1000.0);
    OutputDebugString(text);
}
