// The setup view's frame: toolbar, tabs, page parent and page windows, page
// sizes and scroll bars, the layout rule, the context title and the
// snapshot.
#include "setups/base/SetupView.h"

#include <cstdio>

#include "Qz2/QzLevel.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzScene.h"
#include "host/EngineObjectHelpers.h"
#include "host/PreviewBitmaps.h"
#include "setups/base/SetupEditor.h"
#include "setups/base/SetupAttributePage.h"
#include "host/SetupLayout.h"
#include "setups/colourbox/UIKColorBox.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"
#include "win/winscroll.h"

namespace {

// The same 21 is written as a literal in InitializeView's rectangles, so the two must change
// together. LayoutLines and the page parent's rectangle use this constant, and a difference would
// open a gap or an overlap under the toolbar.
constexpr int kToolbarHeight = 21;
// The tab column ends here and the page parent begins here. The one pixel wide line item 48, from
// x 75 to 76, lies just inside this edge.
constexpr int kColumnRight = 76;
// The value of the Win32 class style CS_DBLCLKS. Windows sends WM_LBUTTONDBLCLK only to window
// classes that have it, and HandleViewEvent handles that message for the swatches.
constexpr DWORD kClassDoubleClicks = 8;

// The page number serves three times: as the bit in the sub-setup mask, as the index into
// kTabNames and as the offset from kIdFirstTab. The rows of kTabs follow screen order from top to
// bottom instead, so a row's index says nothing about its page.
struct Tab {
    int page;
    RECT rect;
    UINT bitmaps[5];
};
// Fixed places, whether or not the pages above exist.
constexpr Tab kTabs[] = {
    {0, {9, 76, 72, 99}, {792, 794, 793, 793, 792}},   {1, {9, 104, 72, 127}, {789, 791, 790, 790, 789}},
    {5, {9, 132, 72, 155}, {795, 797, 796, 796, 795}}, {2, {9, 160, 72, 183}, {780, 782, 781, 781, 780}},
    {4, {9, 188, 72, 211}, {798, 800, 799, 799, 798}}, {6, {9, 216, 72, 239}, {783, 785, 784, 784, 783}},
    {3, {9, 244, 72, 267}, {786, 788, 787, 787, 786}},
};
// Indexed by page number, not by row of kTabs. The third row of kTabs holds page 5, for example,
// so its button gets the name "Sound".
constexpr const char* kTabNames[kPageCount] = {"Parameter", "Geometry", "Animation", "Behaviour",
                                               "Text",      "Sound",    "Attribute"};

// Takes the result of AddGraphicItem or GetControl as it comes. A null pointer or an item of
// another kind fails the cast and nothing is loaded, so callers can nest the creating call without
// a test of their own.
CUIKButton* CheckButton(CUIKObject* made, const UINT (&bitmaps)[5]) {
    auto* b = dynamic_cast<CUIKButton*>(made);
    if (!b) return nullptr;
    b->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
    b->LoadBitmaps(bitmaps[0], bitmaps[1], bitmaps[2], bitmaps[3], bitmaps[4]);
    return b;
}

void ToolbarColors(CUIKGraphicItem* item) {
    if (item) item->SetColors(GetUIColor(7), GetUIColor(0), GetUIColor(7), GetUIColor(7), GetUIColor(0));
}

// One value for the whole program, not one per view, so it outlives the view that set it. It is
// reached through the three accessors below.
DWORD gLastShownLineFlags = 0;

}  // namespace

// The # flag and the precision give a fixed form: 1 becomes "1.0000" and 0.5 becomes "0.5000". The
// largest float has 39 digits before the point, which with sign, point and decimals makes 45
// characters, so 64 are enough.
CUIKString FormatValue(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%#.4f", static_cast<double>(value));
    return text;
}

// A null window, a missing control and a control that is neither edit nor combo box all give the
// empty string, so a caller can't tell these cases from an empty field.
CUIKString GetControlText(CUIKWindow* window, UINT id) {
    CUIKWrapper* control = window ? window->GetControl(id) : nullptr;
    if (auto* edit = dynamic_cast<CUIKEdit*>(control)) {
        CString text;
        edit->GetText(&text);
        return CUIKString(text);
    }
    if (auto* combo = dynamic_cast<CUIKComboBox*>(control)) return combo->GetEditText();
    return "";
}

CUIKSetupAttributePage* GetSetupAttributePage() { return DefaultSetupAttributePage(); }

DWORD SetupView::GetLastShownLineFlags() { return gLastShownLineFlags; }
void SetupView::ResetLastShownLineFlags() { gLastShownLineFlags = 0; }
void SetupView::SetLastShownLineFlags(DWORD flags) { gLastShownLineFlags = flags; }

// Creates no window. The mask is only kept here, and InitializeView turns it into tab buttons. The
// 500 by 200 sizes hold for a page until SetPageSize replaces them.
SetupView::SetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask)
    : CUIKView(editor, window, 0), mask_(subSetupMask) {
    SetClassID(UIK_CLASS_SETUPVIEW);
    for (auto& size : pageSizes_) {
        size[0] = 500;
        size[1] = 200;
    }
}

SetupView::~SetupView() {
    // The pending pick is switched off whoever asked for it. A requester that is another view is
    // handed back as it was, while this view is replaced by null so that the layout isn't left
    // pointing at a destroyed object.
    if (CUIKSetupLayout* layout = GetSetupLayout()) {
        CUIKView* requester = layout->PickRequester();
        layout->SetPickForSetup(0, requester == this ? nullptr : requester);
    }
    DeleteColorBox();
    // The qualified name fixes the call to this class's version, which is also what a virtual call
    // would reach from a destructor. CloseView skips empty slots, so it does no harm if the
    // windows are closed already.
    SetupView::CloseView();
}

// The member is emptied before the box is discarded, so a report that arrives during Discard no
// longer matches colorBox_ in OnCommit. An editedColor_ of -1 means that no swatch is being
// edited.
void SetupView::DeleteColorBox() {
    CUIKColorBox* box = colorBox_;
    colorBox_ = nullptr;
    editedColor_ = -1;
    if (box) box->Discard();
}

SetupEditor* SetupView::GetSetupEditor() const { return dynamic_cast<SetupEditor*>(GetEditor()); }

int SetupView::GetEditedObject(QzObject** out, QZ_CLASSID classId) {
    SetupEditor* e = GetSetupEditor();
    if (!e) {
        if (out) *out = nullptr;
        return 0;
    }
    return e->GetEditedObject(out, classId);
}

// Without a setup editor the output is set to null as well as 0 being returned. HandleViewEvent
// ignores the return value and goes by the pointer alone, so this assignment must stay.
int SetupView::GetViewedObject(QzObject** out, QZ_CLASSID classId) {
    SetupEditor* e = GetSetupEditor();
    if (!e) {
        if (out) *out = nullptr;
        return 0;
    }
    return e->GetViewedObject(out, classId);
}

// The cached angles are in radians: CommitEntityValue stores a typed 90 as about 1.5708. Null
// outputs are skipped.
void SetupView::GetCachedAngles(float* x, float* y, float* z) const {
    if (x) *x = angles_[0];
    if (y) *y = angles_[1];
    if (z) *z = angles_[2];
}

// Changes the cache and not the entity. CommitEntityValue replaces one of these angles and builds
// the whole orientation from the three, so they must match the object shown before an angle is
// typed.
void SetupView::SetCachedAngles(float x, float y, float z) {
    angles_[0] = x;
    angles_[1] = y;
    angles_[2] = z;
}

// A page number out of range leaves the outputs as they were, so callers should initialise them
// first.
void SetupView::GetPageSize(int page, int* width, int* height) const {
    if (page < 0 || page >= kPageCount) return;
    if (width) *width = pageSizes_[page][0];
    if (height) *height = pageSizes_[page][1];
}

// Builds the toolbar, the tab column and the page parent, but no page: that waits for
// SelectSubSetup. Each path returns 0, so a null pageParent_ is what tells the other methods that
// there is nowhere to put a page.
int SetupView::InitializeView() {
    CUIKWindow* w = GetWindow();
    if (!w) return 0;
    RECT c{0, 0, 0, 0};
    w->GetClientRect(&c);
    const COLORREF p1 = GetUIColor(1), p2 = GetUIColor(2), p3 = GetUIColor(3), p6 = GetUIColor(6), p7 = GetUIColor(7);
    // Item ids 3, 16 and 48 are plain numbers here, and LayoutLines finds the items again by the
    // same numbers when the window changes size.
    if (auto* i = dynamic_cast<CUIKGraphicItem*>(
            w->AddGraphicItem("Free Space", CUIK_GRAPHICITEM_FRAME, RECT{0, c.top + 21, 6, c.bottom}, p6, 3, nullptr)))
        i->SetDrawBorder(0);
    if (auto* i = dynamic_cast<CUIKGraphicItem*>(w->AddGraphicItem(
            "TOOLBARBITMAP", CUIK_GRAPHICITEM_FRAME, RECT{c.left, c.top, c.right, c.top + 21}, p7, 16, nullptr))) {
        i->SetColors(p7, 0, p7, p7, 0);
        i->SetDrawBorder(1);
        i->SetBackColor(p3);
    }
    if (auto* i = dynamic_cast<CUIKGraphicItem*>(
            w->AddGraphicItem("", CUIK_GRAPHICITEM_BITMAP, RECT{1, 1, 7, 20}, p2, 24, nullptr)))
        i->SetBitmap(834);
    CheckButton(w->AddGraphicItem("Syncro OnePix", CUIK_GRAPHICITEM_BUTTON, RECT{7, 1, 8, 20}, p2, 27, nullptr),
                {705, 705, 705, 705, 705});
    if (auto* i = dynamic_cast<CUIKGraphicItem*>(
            w->AddGraphicItem("Context", CUIK_GRAPHICITEM_TEXT, RECT{11, 1, 136, 20}, p7, kIdContext, nullptr))) {
        ToolbarColors(i);
        i->SetFontProperties(1);
    }
    CheckButton(w->AddGraphicItem("Picker", CUIK_GRAPHICITEM_BUTTON, RECT{150, 1, 169, 20}, p2, kIdPicker,
                                  "Pick an entity of the same type"),
                {719, 721, 720, 720, 719});
    w->AddGraphicItem("Name:", CUIK_GRAPHICITEM_TEXT, RECT{171, 1, 216, 20}, p7, 13, nullptr);
    if (CUIKGraphicItem* i = w->GetGraphicItem("Name:", 13)) {
        ToolbarColors(i);
        i->SetFontProperties(1);
    }
    if (auto* e = dynamic_cast<CUIKWrapper*>(
            w->AddGraphicItem("", CUIK_GRAPHICITEM_EDIT, RECT{216, 6, 356, 20}, p7, kIdName, nullptr)))
        e->SetColors(p7, GetUIColor(0), p7, p7, GetUIColor(0));
    if (auto* i = dynamic_cast<CUIKGraphicItem*>(
            w->AddGraphicItem("OnePix", CUIK_GRAPHICITEM_BITMAP, RECT{357, 1, 358, 20}, p2, 25, nullptr)))
        i->SetBitmap(705);
    // Placed from the right edge of the client area. LayoutLines repeats these four offsets to
    // keep the button there after a resize, so both places must agree.
    CheckButton(w->AddGraphicItem("Close Setup", CUIK_GRAPHICITEM_BUTTON, RECT{c.right - 25, 4, c.right - 9, 17}, p2,
                                  kIdClose, nullptr),
                {613, 613, 614, 614, 613});
    if (auto* i = dynamic_cast<CUIKGraphicItem*>(w->AddGraphicItem("Background", CUIK_GRAPHICITEM_FRAME,
                                                                   RECT{6, c.top + 21, kColumnRight, c.bottom}, p3,
                                                                   kIdBackground, nullptr)))
        i->SetDrawBorder(0);
    w->AddGraphicItem("", CUIK_GRAPHICITEM_FRAME, RECT{75, c.top + 21, kColumnRight, c.bottom}, p3, 48, nullptr);
    // Starts as a 52 by 40 area with bitmap 835, the picture OnMenuCommand puts back after a
    // removal. OnDrop resizes the item to the bitmap it receives.
    if (auto* i = dynamic_cast<CUIKGraphicItem*>(w->AddGraphicItem(
            "Snapshot", CUIK_GRAPHICITEM_BITMAP, RECT{15, c.top + 26, 67, c.top + 66}, p1, kIdSnapshot, nullptr)))
        i->SetBitmap(835);
    // Bit n of the mask offers page n. The rectangles are fixed, so tabs left out leave gaps: mask
    // 0x41 shows Parameter at y 76 and Attribute at y 216 with nothing between them.
    for (const Tab& tab : kTabs)
        if (mask_ & (1u << tab.page))
            CheckButton(w->AddGraphicItem(kTabNames[tab.page], CUIK_GRAPHICITEM_BUTTON, tab.rect, p2,
                                          kIdFirstTab + static_cast<UINT>(tab.page), nullptr),
                        tab.bitmaps);
    // This child window is the frame through which a page is seen. It carries the scroll bars, and
    // the page window inside it is moved to scroll. WS_CLIPCHILDREN keeps the parent's background
    // from being painted over the page.
    auto* parent = new CUIKWindow;
    if (parent->Create("Parent of Edit SubSetup", RECT{kColumnRight, kToolbarHeight, c.right, c.bottom}, w,
                       WS_CHILD | WS_CLIPCHILDREN, 0, kClassDoubleClicks) != 0) {
        // Create returns nonzero on failure. The object isn't stored in pageParent_ yet, so it has
        // to be given up here.
        parent->Release();
        return 0;
    }
    pageParent_ = parent;
    parent->SetDrawFrame(0);
    // From here on the window's messages come to this view. The hook must be taken off before the
    // window closes, as CloseView does.
    parent->SetMessageHook(this);
    parent->Show();
    RECT pc{0, 0, 0, 0};
    parent->GetClientRect(&pc);
    if (auto* i = dynamic_cast<CUIKGraphicItem*>(
            parent->AddGraphicItem("Parent's Background", CUIK_GRAPHICITEM_FRAME, pc, p1, kIdBackground, nullptr)))
        i->SetDrawBorder(0);
    return 0;
}

int SetupView::CloseView() {
    // The page window goes first because it is a child of the page parent. Each slot is emptied
    // and its hook removed before Close, so messages sent during closing neither reach this view
    // nor find a half-closed window in the members.
    for (CUIKWindow** slot : {&pageWindow_, &pageParent_}) {
        CUIKWindow* w = *slot;
        *slot = nullptr;
        if (!w) continue;
        w->SetMessageHook(nullptr);
        w->Close();
    }
    return 0;
}

int SetupView::RedrawSelection() { return CUIKView::RedrawSelection(); }

int SetupView::Redraw() {
    UpdateContextTitle();
    return CUIKView::Redraw();
}

void SetupView::UpdateContextTitle() {
    QzLevel* level = QzGetCurrentLevel();
    QzScene* scene = QzGetCurrentScene();
    CUIKWindow* w = GetWindow();
    if (!level || !scene || !w) return;
    CUIKGraphicItem* item = w->GetGraphicItem(kIdContext);
    if (!item) return;
    // The title shows the level's name while the level's own scene is current, and the scene's
    // name otherwise.
    QzObject* named = scene == level->GetLevelScene() ? static_cast<QzObject*>(level) : static_cast<QzObject*>(scene);
    item->SetText(GetObjectDisplayName(named));
    CWnd* wnd = w->GetWnd();
    // The item is drawn at once through the window's own device context instead of waiting for a
    // paint message. Each successful GetDC needs its ReleaseDC.
    CDC* dc = wnd && wnd->GetSafeHwnd() ? wnd->GetDC() : nullptr;
    if (!dc) return;
    item->Draw(dc);
    wnd->ReleaseDC(dc);
}

void SetupView::RefreshSnapshot() {
    QzObject* object = nullptr;
    if (!GetEditedObject(&object, kSetupClassBeObject)) return;
    CBitmap* preview = GetPreviewBitmap(object->GetID());
    CUIKWindow* w = GetWindow();
    CUIKGraphicItem* item = w ? w->GetGraphicItem(kIdSnapshot) : nullptr;
    // An object without a preview leaves the picture as it is; this method doesn't put the
    // placeholder back.
    if (!preview || !item) return;
    // The 0 leaves the bitmap with the preview table, which goes on holding it under the object's
    // id. OnMenuCommand passes 1 where the item is to take the bitmap over.
    item->SetBitmap(preview, 0);
    CWnd* wnd = w->GetWnd();
    CDC* dc = wnd && wnd->GetSafeHwnd() ? wnd->GetDC() : nullptr;
    if (!dc) {
        PrintStatus(kResourcesLow, 1);
        return;
    }
    item->Draw(dc);
    wnd->ReleaseDC(dc);
}

namespace {

// Gives both bars the range 0 to the page's full size with the thumb at 0. The visible part is
// first set equal to the range, and LayoutLines then narrows it, so this has to run before
// LayoutLines.
void SetBars(CUIKWindow* parent, int width, int height) {
    CWnd* wnd = parent ? parent->GetWnd() : nullptr;
    if (!wnd || !wnd->GetSafeHwnd()) return;
    for (int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO si{sizeof(SCROLLINFO),
                      SIF_ALL,
                      0,
                      bar == SB_HORZ ? width : height,
                      static_cast<UINT>(bar == SB_HORZ ? width : height),
                      0,
                      0};
        ::SetScrollInfo(wnd->GetSafeHwnd(), bar, &si, TRUE);
    }
}

}  // namespace

void SetupView::SetPageSize(int page, int width, int height) {
    if (page < 0 || page >= kPageCount) return;
    pageSizes_[page][0] = width;
    pageSizes_[page][1] = height;
    if (pageParent_) {
        SetBars(pageParent_, width, height);
        // SetBars has put both thumbs at 0. The offsets must follow, or LayoutLines would place
        // the page somewhere the bars don't show.
        hOffset_ = vOffset_ = 0;
    }
    LayoutLines();
}

// Without a window the mask is just stored for InitializeView. With one, only the differences are
// applied, so a tab that stays offered keeps its button and its pressed state.
void SetupView::SetSubSetupMask(DWORD mask) {
    mask_ = mask;
    CUIKWindow* w = GetWindow();
    if (!w) return;
    for (const Tab& tab : kTabs) {
        const UINT id = kIdFirstTab + static_cast<UINT>(tab.page);
        const bool offered = (mask & (1u << tab.page)) != 0;
        // Presence is read from the window and not from the old mask, so repeating a call adds no
        // second button with the same id.
        const bool present = w->GetControl(id) != nullptr;
        if (offered && !present)
            CheckButton(
                w->AddGraphicItem(kTabNames[tab.page], CUIK_GRAPHICITEM_BUTTON, tab.rect, GetUIColor(2), id, nullptr),
                tab.bitmaps);
        else if (!offered && present)
            w->RemoveGraphicItem(id);
    }
}

// Replaces the page window by a new, empty one; ShowSubSetup fills it afterwards. The page already
// shown and numbers out of range are ignored, so a call for the current page does not rebuild it.
int SetupView::SelectSubSetup(int page) {
    if (page == page_ || page < 0 || page >= kPageCount) return 0;
    if (pageWindow_) {
        CUIKWindow* old = pageWindow_;
        // Emptied before Hide and Close, since the event handlers take a non-null pageWindow_ to
        // be a usable page.
        pageWindow_ = nullptr;
        old->SetMessageHook(nullptr);
        old->Hide();
        old->Close();
    }
    CUIKWindow* w = GetWindow();
    if (w && page_ >= 0 && page_ < kPageCount)
        if (auto* tab = dynamic_cast<CUIKButton*>(w->GetControl(kIdFirstTab + static_cast<UINT>(page_))))
            tab->SetCheck(0);
    // Must come before LayoutLines, which reads the size under page_. The number changes even if
    // no page window can be made, so code that touches the page tests pageWindow_ as well.
    page_ = page;
    if (!pageParent_) return 0;
    auto* pw = new CUIKWindow;
    // The page's boxes and lines are drawn whenever values change; they must
    // not cover the edit fields that lie on them.
    if (pw->Create("Edit SubSetup", RECT{0, 0, pageSizes_[page][0], pageSizes_[page][1]}, pageParent_,
                   WS_CHILD | WS_CLIPCHILDREN, 0, kClassDoubleClicks) != 0) {
        pw->Release();
        return 0;
    }
    pageWindow_ = pw;
    pw->SetDrawFrame(0);
    pw->SetMessageHook(this);
    pw->Show();
    RECT pc{0, 0, 0, 0};
    pw->GetClientRect(&pc);
    if (auto* i = dynamic_cast<CUIKGraphicItem*>(
            pw->AddGraphicItem("Second Background", CUIK_GRAPHICITEM_FRAME, pc, GetUIColor(1), kIdBackground, nullptr)))
        i->SetDrawBorder(0);
    if (w)
        if (auto* tab = dynamic_cast<CUIKButton*>(w->GetControl(kIdFirstTab + static_cast<UINT>(page))))
            tab->SetCheck(1);
    // The full range has to be set here because LayoutLines updates just the visible extent or the
    // position of a bar.
    SetBars(pageParent_, pageSizes_[page][0], pageSizes_[page][1]);
    hOffset_ = vOffset_ = 0;
    LayoutLines();
    return 0;
}

// Needs a page parent and a valid page_. It measures the outer window rectangle, which includes
// the bars, so the answer doesn't depend on which bars are showing. Example with 17 pixel bars: a
// 500 by 200 page in a 505 by 190 parent needs the vertical bar, which leaves 488 of width, so the
// horizontal one is needed too and 488 by 173 remains.
void SetupView::NeededBars(bool* horizontal, bool* vertical, int* width, int* height) {
    RECT r{0, 0, 0, 0};
    pageParent_->GetWindowRect(&r);
    int w = r.right - r.left, h = r.bottom - r.top;
    const int pw = pageSizes_[page_][0], ph = pageSizes_[page_][1];
    bool hb = w < pw;
    if (hb) h -= ::GetSystemMetrics(SM_CYHSCROLL);
    bool vb = h < ph;
    if (vb) {
        w -= ::GetSystemMetrics(SM_CXVSCROLL);
        // The vertical bar can take away the width that made the horizontal one unnecessary. No
        // third check is needed, as both bars are then on.
        if (!hb && w < pw) {
            hb = true;
            h -= ::GetSystemMetrics(SM_CYHSCROLL);
        }
    }
    *horizontal = hb;
    *vertical = vb;
    *width = w;
    *height = h;
}

int SetupView::LayoutLines() {
    CUIKWindow* w = GetWindow();
    if (!w) return 0;
    CWnd* wnd = w->GetWnd();
    RECT c{0, 0, 0, 0};
    w->GetClientRect(&c);
    CDC* dc = wnd && wnd->GetSafeHwnd() ? wnd->GetDC() : nullptr;
    if (!dc) {
        PrintStatus(kResourcesLow, 1);
        return 0;
    }
    w->SetGraphicItemRect(16, c.left, c.top, c.right, c.top + kToolbarHeight);
    w->SetGraphicItemRect(kIdClose, c.right - 25, 4, c.right - 9, 17);
    for (UINT id : {3u, 5u, 48u}) {
        const int left = id == 3 ? 0 : (id == 5 ? 6 : 75);
        const int right = id == 3 ? 6 : kColumnRight;
        w->SetGraphicItemRect(id, left, c.top + kToolbarHeight, right, c.bottom);
        if (CUIKGraphicItem* i = w->GetGraphicItem(id)) i->Draw(dc);
    }
    if (CUIKGraphicItem* i = w->GetGraphicItem(kIdSnapshot)) i->Draw(dc);
    // The column background has just been painted over the snapshot and the tabs, so they are
    // drawn again after it. The ids are the page numbers of kTabs, in its order, plus 6; a tab
    // that isn't offered fails the cast.
    for (UINT id : {6u, 7u, 11u, 8u, 10u, 12u, 9u})
        if (auto* tab = dynamic_cast<CUIKButton*>(w->GetControl(id))) tab->Draw();
    wnd->ReleaseDC(dc);
    if (pageParent_) {
        pageParent_->MoveWindow(RECT{kColumnRight, kToolbarHeight, c.right, c.bottom});
        RECT pc{0, 0, 0, 0};
        pageParent_->GetClientRect(&pc);
        pageParent_->SetGraphicItemRect(kIdBackground, pc.left, pc.top, pc.right, pc.bottom);
    }
    if (pageWindow_ && pageParent_) {
        CWnd* parentWnd = pageParent_->GetWnd();
        // The attribute page and pages with kLineNoScrollBars fill the parent's client area and
        // show no bars. Other pages keep their own size and are shifted by the scroll offsets.
        if (!(lineFlags_ & kLineNoScrollBars) && page_ != kPageAttribute) {
            bool hb = false, vb = false;
            int width = 0, height = 0;
            NeededBars(&hb, &vb, &width, &height);
            HWND ph = parentWnd->GetSafeHwnd();
            for (int bar : {SB_HORZ, SB_VERT}) {
                const bool needed = bar == SB_HORZ ? hb : vb;
                SCROLLINFO si{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
                // Once the whole page fits along this axis, an offset left from a smaller window
                // must go, or part of the page would stay out of sight with no bar to bring it
                // back. SIF_POS writes the 0 already in nPos.
                if (!needed) {
                    (bar == SB_HORZ ? hOffset_ : vOffset_) = 0;
                    si.fMask = SIF_POS;
                } else {
                    si.fMask = SIF_PAGE;
                    si.nPage = static_cast<UINT>(bar == SB_HORZ ? width : height);
                }
                ::SetScrollInfo(ph, bar, &si, TRUE);
                parentWnd->EnableScrollBarCtrl(bar, needed ? TRUE : FALSE);
            }
            // Scrolling moves the page window to negative coordinates inside its parent: with an
            // offset of 120, a page 500 wide runs from -120 to 380.
            pageWindow_->MoveWindow(
                RECT{-hOffset_, -vOffset_, pageSizes_[page_][0] - hOffset_, pageSizes_[page_][1] - vOffset_});
        } else {
            parentWnd->EnableScrollBarCtrl(SB_HORZ, FALSE);
            parentWnd->EnableScrollBarCtrl(SB_VERT, FALSE);
            RECT pc{0, 0, 0, 0};
            pageParent_->GetClientRect(&pc);
            pageWindow_->MoveWindow(RECT{0, 0, pc.right - pc.left, pc.bottom - pc.top});
        }
        RECT wc{0, 0, 0, 0};
        pageWindow_->GetClientRect(&wc);
        pageWindow_->SetGraphicItemRect(kIdBackground, wc.left, wc.top, wc.right, wc.bottom);
    }
    // Comes last because the attribute page arranges itself in a page window that has to have its
    // final size by then.
    if (page_ == kPageAttribute) GetSetupAttributePage()->Layout(this);
    return 0;
}

// Sets the thumb, the stored offset and the page window together so that they agree. The position
// isn't limited here: OnScroll and OnMouseDrag bring it into range first.
void SetupView::ScrollTo(int bar, int position) {
    CWnd* parentWnd = pageParent_ ? pageParent_->GetWnd() : nullptr;
    if (!parentWnd || !pageWindow_) return;
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, position, 0};
    ::SetScrollInfo(parentWnd->GetSafeHwnd(), bar, &si, TRUE);
    (bar == SB_HORZ ? hOffset_ : vOffset_) = position;
    pageWindow_->MoveWindow(
        RECT{-hOffset_, -vOffset_, pageSizes_[page_][0] - hOffset_, pageSizes_[page_][1] - vOffset_});
}

// ---------------------------------------------------------------- snapshot

int SetupView::OnLeftButtonUp(UINT) {
    CUIKMainWindow* main = GetHost()->GetMainWindow();
    if (!main) return 0;
    CUIKEntitySet* set = nullptr;
    CUIKObject* source = nullptr;
    if (!main->EndDrag(&set, &source, nullptr)) return 0;
    // OnDrop releases the set, so it must not be used after this call.
    return OnDrop(set);
}

int SetupView::OnDrop(CUIKEntitySet* set) {
    if (!GetEditor()) return 0;
    // Whatever was dragged out of this view is not taken back by it. After the editor test above,
    // each path through this method releases the set.
    if (set && set->GetSource() != this) {
        for (set->Rewind(); !set->IsAtEnd(); set->Next()) {
            CUIKEntity* entity = set->GetCurrent();
            if (!entity || entity->GetInfoText() != "Bitmap" || !entity->GetBitmap()) continue;
            QzObject* object = nullptr;
            CUIKWindow* w = GetWindow();
            CUIKGraphicItem* item = w ? w->GetGraphicItem(kIdSnapshot) : nullptr;
            // Without an edited object or a snapshot item no later entity could be used either, so
            // the loop ends here; the set is still released below.
            if (!GetEditedObject(&object, kSetupClassBeObject) || !item) break;
            RECT c{0, 0, 0, 0};
            w->GetClientRect(&c);
            CBitmap* bitmap = entity->GetBitmap();
            BITMAP info{};
            bitmap->GetBitmap(&info);
            // The item takes the bitmap's own size, with its top left corner kept at 15 and 26
            // below the client top.
            w->SetGraphicItemRect(kIdSnapshot, 15, c.top + 26, 15 + info.bmWidth, c.top + 26 + info.bmHeight);
            item->SetBitmap(bitmap, 0);
            SetPreviewBitmap(object->GetID(), bitmap);
            // The bitmap now belongs to the preview table, so the entity must let go of it before
            // the set is released. If the set holds several bitmaps, each replaces the one before
            // and the last stays.
            entity->SetBitmap(nullptr);
            CWnd* wnd = w->GetWnd();
            CDC* dc = wnd && wnd->GetSafeHwnd() ? wnd->GetDC() : nullptr;
            if (!dc) {
                PrintStatus(kResourcesLow, 1);
                set->Release();
                return 0;
            }
            item->Draw(dc);
            wnd->ReleaseDC(dc);
        }
    }
    if (set) set->Release();
    return 0;
}

int SetupView::OnRightButtonUp(UINT) {
    CUIKWindow* w = GetWindow();
    CWnd* wnd = w ? w->GetWnd() : nullptr;
    CUIKGraphicItem* item = w ? w->GetGraphicItem(kIdSnapshot) : nullptr;
    if (!wnd || !wnd->GetSafeHwnd() || !item) return 0;
    POINT p{0, 0};
    ::GetCursorPos(&p);
    // Two forms of the same point are needed: client coordinates for the hit test, and the screen
    // coordinates in p for placing the menu.
    POINT client = p;
    wnd->ScreenToClient(&client);
    if (!::PtInRect(&item->GetRect(), client) || !item->GetBitmapObject()) return 0;
    CUIKPopupMenu menu;
    menu.AddItem("Remove Snapshot", kIdRemoveSnapshot, FALSE, FALSE, FALSE);
    menu.SetOwner(wnd);
    menu.Track(p.x, p.y);
    return 0;
}

int SetupView::OnMenuCommand(UINT command) {
    if (command != kIdRemoveSnapshot) return 0;
    CUIKWindow* w = GetWindow();
    if (CUIKGraphicItem* item = w ? w->GetGraphicItem(kIdSnapshot) : nullptr) {
        // The item owns the bitmap for the moment of its removal.
        if (CBitmap* shown = item->GetBitmapObject()) {
            QzObject* object = nullptr;
            // If the picture shown is the one in the preview table, its entry is taken out first.
            // The item takes the bitmap over in the next step, and it must not have two owners
            // then.
            if (GetEditedObject(&object, kSetupClassBeObject) && GetPreviewBitmap(object->GetID()) == shown)
                RemovePreviewBitmapEntry(object->GetID());
            item->SetBitmap(shown, 1);
        }
        item->SetBitmap(835);
        CWnd* wnd = w->GetWnd();
        CDC* dc = wnd && wnd->GetSafeHwnd() ? wnd->GetDC() : nullptr;
        if (!dc) {
            PrintStatus(kResourcesLow, 1);
            return 0;
        }
        item->Draw(dc);
        wnd->ReleaseDC(dc);
    }
    QzObject* object = nullptr;
    // Clears an entry that is still there, as when the table held another bitmap than the one
    // shown.
    if (GetEditedObject(&object, kSetupClassBeObject)) SetPreviewBitmap(object->GetID(), nullptr);
    return 0;
}

// A swatch without a window counts as success, because there is nothing to draw. False means that
// no device context could be had, which DrawColourKeySwatch reports as low resources.
bool FillSwatch(CWnd& swatch, COLORREF colour, COLORREF frame) {
    if (!swatch.GetSafeHwnd()) return true;
    RECT r;
    swatch.GetClientRect(&r);
    CDC* dc = swatch.GetDC();
    if (!dc) return false;
    dc->FillSolidRect(&r, colour);
    if (CBrush* brush = GetUIBrush(frame)) dc->FrameRect(&r, brush);
    swatch.ReleaseDC(dc);
    return true;
}

void SetupView::DrawColourKeySwatch(CWnd& button, std::uint32_t key) {
    if (!FillSwatch(button, ColourKeyToColorRef(key), 0x000000)) PrintStatus(kResourcesLow, 1);
}
