// The grid editor and its "Grid Setup" view: the toolbar (context, grids,
// hovered square, size), the layer panel below it, the colour box's result
// and the editor's answers to the application's notifications.
#include <cstdio>

#include "GridColors.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzGridManager.h"
#include "Qz2/QzLayer.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzScene.h"
#include "host/Notifications.h"
#include "setups/grid/GridSetup.h"
#include "setups/colourbox/UIKColorBox.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"

namespace {

// Registers an editor for grids and runs its view. The registration object hands the framework a
// factory, and CreateView then answers the view name with a GridSetupView, whose InitializeView
// builds the toolbar and a GridLayerPanel below it. Data flows in a loop: notifications and the
// grid combo call the panel's FillFromGrid, which calls back into the view's RefreshInfo for the
// toolbar readouts and the combo. The view works on panel_ only after testing it, since the panel
// exists only between InitializeView and CloseView. A colour box reports back to the view through
// a window message and is held in colorBox_ until it closes.
CUIKEditor* MakeGridEditor() { return new GridEditor; }
CUIKEditorRegistration gRegistration("GridEditor", MakeGridEditor);

// The trailing blanks matter: an SS_SIMPLE static does not clear the area that a shorter text
// leaves uncovered, so the padding paints over the digits of a longer number shown before.
constexpr const char* kNoValue = "#       ";

struct StaticText {
    const char* text;
    RECT rect;
};
// Captions sit at even indexes and their values at the odd index that follows: X is 1, Y is 3,
// Value is 5, Width is 7 and Length is 9. RefreshInfo and GetInfoText rely on these positions, so
// a new pair in the middle would shift them.
constexpr StaticText kStatics[10] = {
    {"X :", {300, 3, 315, 20}},      {"#", {318, 3, 345, 20}}, {"Y :", {350, 3, 365, 20}},     {"#", {368, 3, 395, 20}},
    {"Value :", {400, 3, 435, 20}},  {"#", {441, 3, 468, 20}}, {"Width :", {488, 3, 528, 20}}, {"#", {531, 3, 558, 20}},
    {"Length :", {563, 3, 611, 20}}, {"#", {614, 3, 643, 20}},
};

// The cast gives null both for a null argument and for an object of another class, so callers can
// create an item and test it in one if.
CUIKGraphicItem* Item(CUIKObject* made) { return dynamic_cast<CUIKGraphicItem*>(made); }

// Does nothing until the control has a window. RDW_UPDATENOW paints before returning, so the
// readout changes at once instead of waiting for the next paint message.
void SetText(CStatic& s, const char* text) {
    if (!s.GetSafeHwnd()) return;
    s.SetWindowText(text);
    s.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Pads with blanks for the same reason as kNoValue. The longest int takes 11 characters, so with 6
// blanks and the terminator it needs 18 of the 32 bytes.
CString Number(int value) {
    char text[32];
    std::snprintf(text, sizeof text, "%d      ", value);
    return text;
}

}  // namespace

// ---------------------------------------------------------------- editor

GridEditor::GridEditor(CUIKEntitySet* edited, CUIKWindow* window) : CUIKEditor(kGridEditorGuid, edited, window) {
    SetClassID(UIK_CLASS_GRIDEDITOR);
    SetUnique(1);
    SetName("GridEditor");
    // These ids match the cases in HandleNotification. A case added there needs its id added here
    // too, or this constructor does not subscribe to it.
    if (CUIKNotificationCenter* center = GetHost()->GetNotificationCenter())
        for (UINT id : {UINotify::CurrentSceneChanged, UINotify::CompositionLoaded, UINotify::ClearEnd,
                        UINotify::ObjectsDeleted, UINotify::ObjectChanged, UINotify::ObjectCreated})
            center->AddObserver(this, id);
}

// Answers null to a name that does not match. The new view goes into the editor's view list and
// also into view_, which HandleNotification uses when the current view is not a GridSetupView.
CUIKView* GridEditor::CreateView(CUIKString name) {
    if (!name.MatchesPrefix("Grid Setup")) return nullptr;
    view_ = new GridSetupView(this, nullptr, 0);
    GetViews()->AddTail(view_);
    return view_;
}

int GridEditor::HandleNotification(CUIKNotification* n) {
    if (!n) return 0;
    auto* view = dynamic_cast<GridSetupView*>(GetCurrentView());
    if (!view) view = view_;
    GridLayerPanel* panel = view ? view->GetPanel() : nullptr;
    switch (n->GetNotificationID()) {
    case UINotify::ObjectCreated:
    case UINotify::ObjectChanged:
        // The panel keeps its grid and only the combo is refilled, which is enough to show a new
        // or renamed grid in the list.
        if (panel) panel->FillFromGrid(panel->GetGrid(), kGridPartGrids);
        break;
    case UINotify::ClearEnd:
    case UINotify::ObjectsDeleted:
    case UINotify::CompositionLoaded: {
        QzGridManager* gm = QzGetGridManager();
        QzObjectArray* grids = gm ? gm->GetGridArray(0) : nullptr;
        QzGrid* first = nullptr;
        if (grids && grids->GetCount() > 0) {
            // The array is read through a cursor. Reset moves it to the start so that GetData
            // yields the first entry, whose class is checked before the static_cast.
            grids->Reset();
            QzObject* o = grids->GetData();
            if (o && o->GetClassID() == QZCID_GRID) first = static_cast<QzGrid*>(o);
        }
        if (!panel) break;
        // The callback is renewed before the fill, because FillFromGrid repaints the square view
        // immediately.
        if (GridSquareView* squares = panel->GetSquareView()) squares->RenewCallback();
        // With no grid left, first is null and the panel shows its empty state. As a bit mask -1
        // has each part bit set, so the whole panel is refreshed.
        panel->FillFromGrid(first, -1);
        break;
    }
    case UINotify::CurrentSceneChanged:
        if (view_) view_->RefreshContext();
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------- view

GridSetupView::GridSetupView(CUIKEditor* editor, CUIKWindow* window, unsigned word) : CUIKView(editor, window, word) {
    SetClassID(UIK_CLASS_GRIDSETUPVIEW);
    SetName("Grid Setup");
    // HandleViewEvent returns this brush to Windows as the background of the controls, so it has
    // to live as long as they can be painted.
    brush_.CreateSolidBrush(kMid);
}

GridSetupView::~GridSetupView() {
    brush_.DeleteObject();
    if (CUIKColorBox* box = colorBox_) {
        // The member is cleared before Discard, so a closing report that arrives during the call
        // fails the colorBox_ test in HandleViewEvent and is ignored.
        colorBox_ = nullptr;
        box->Discard();
    }
    // A destructor never dispatches to a derived override, and the qualified name makes that
    // plain. If the view was closed earlier, panel_ is already null and the panel is not deleted
    // twice.
    GridSetupView::CloseView();
}

int GridSetupView::RedrawSelection() { return CUIKView::RedrawSelection(); }
int GridSetupView::Redraw() { return CUIKView::Redraw(); }

// Needs a framework window that already has a handle, otherwise nothing is built. The order counts
// at the end: RefreshContext looks up the context label by its id, so it must follow the creation
// of the toolbar items.
int GridSetupView::InitializeView() {
    CUIKWindow* w = GetWindow();
    CWnd* wnd = w ? w->GetWnd() : nullptr;
    if (!wnd || !wnd->GetSafeHwnd()) return 0;
    RECT c{0, 0, 0, 0};
    w->GetClientRect(&c);
    // The toolbar takes the top 21 pixels and starts 6 to the right; the free-space strip fills
    // those 6 pixels below it. LayoutItems computes the same two rectangles again, so a change of
    // size belongs in both places.
    if (CUIKGraphicItem* bar =
            Item(w->AddGraphicItem("TOOLBARBITMAP", CUIK_GRAPHICITEM_FRAME,
                                   RECT{c.left + 6, c.top, c.right, c.top + 21}, kBlack, kIdGridToolbar, nullptr))) {
        bar->SetColors(kBlack, kBlack, kBlack, kBlack, kWhite);
        bar->SetBackColor(kMid);
        bar->SetDrawBorder(1);
    }
    if (CUIKGraphicItem* strip =
            Item(w->AddGraphicItem("Free Space", CUIK_GRAPHICITEM_FRAME, RECT{0, c.top + 21, 6, c.bottom}, 0x202020,
                                   kIdGridFreeSpace, nullptr)))
        strip->SetDrawBorder(0);
    if (CUIKGraphicItem* grip =
            Item(w->AddGraphicItem("", CUIK_GRAPHICITEM_BITMAP, RECT{1, 1, 7, 20}, kMid, 0x14, nullptr)))
        grip->SetBitmap(834);
    if (CUIKGraphicItem* line =
            Item(w->AddGraphicItem("", CUIK_GRAPHICITEM_BITMAP, RECT{7, 1, 8, 20}, kMid, 0x15, nullptr)))
        line->SetBitmap(705);
    if (CUIKGraphicItem* context = Item(w->AddGraphicItem("Context", CUIK_GRAPHICITEM_TEXT, RECT{11, 1, 136, 16},
                                                          kBlack, kIdGridContext, nullptr))) {
        context->SetColors(kBlack, kWhite, kBlack, kBlack, kWhite);
        context->SetFontProperties(1);
    }
    if (CUIKGraphicItem* line =
            Item(w->AddGraphicItem("", CUIK_GRAPHICITEM_BITMAP, RECT{146, 1, 147, 20}, kMid, 0x16, nullptr)))
        line->SetBitmap(705);
    // Placed from the right edge: a client area 800 wide puts the button at x 775 to 791. Its
    // click comes back to HandleViewEvent as a WM_COMMAND with kIdGridClose.
    if (auto* close = dynamic_cast<CUIKButton*>(w->AddGraphicItem("Close Setup", CUIK_GRAPHICITEM_BUTTON,
                                                                  RECT{c.right - 25, 4, c.right - 9, 17}, kMid,
                                                                  kIdGridClose, nullptr))) {
        close->SetButtonStyle(4);
        close->LoadBitmaps(613, 613, 614, 614, 613);
    }
    if (auto* combo = dynamic_cast<CUIKComboBox*>(w->AddGraphicItem(
            "Grids", CUIK_GRAPHICITEM_COMBOBOX, RECT{150, 2, 282, 12}, kDark, kIdGridCombo, nullptr))) {
        combo->SetColors(kBlack, kWhite, kBlack, kBlack, kWhite);
        if (CUIKWinComboBox* winCombo = combo->GetWinComboBox())
            if (CUIKWinEdit* edit = winCombo->GetWinEdit()) edit->SetColors(kBlack, kWhite, kBlack, kBlack, kWhite);
    }
    if (CUIKGraphicItem* line =
            Item(w->AddGraphicItem("", CUIK_GRAPHICITEM_BITMAP, RECT{286, 1, 296, 21}, kMid, 0x19, nullptr)))
        line->SetBitmap(705);
    if (CUIKGraphicItem* line =
            Item(w->AddGraphicItem("", CUIK_GRAPHICITEM_BITMAP, RECT{473, 1, 483, 21}, kMid, 0x1A, nullptr)))
        line->SetBitmap(705);
    for (int i = 0; i < 10; ++i) {
        // A static that already has a window is kept, because Create must not be called on a CWnd
        // that is attached to one.
        if (statics_[i].GetSafeHwnd()) continue;
        statics_[i].Create(kStatics[i].text, WS_CHILD | WS_VISIBLE | SS_SIMPLE, kStatics[i].rect, wnd, 0xFFFF);
        statics_[i].SetFont(GetUIFont(1), FALSE);
    }
    panel_ = new GridLayerPanel(this);
    // Its children are left out of its own painting.
    if (!panel_->Create(nullptr, "", WS_CHILD | WS_CLIPCHILDREN, RECT{0, 0, 0, 0}, wnd, kIdGridPanel)) {
        delete panel_;
        panel_ = nullptr;
        return 0;
    }
    RECT wr{0, 0, 0, 0};
    wnd->GetWindowRect(&wr);
    // The panel was created hidden with an empty rectangle and is shown here once it has its
    // place. It takes the size of the whole window, and what reaches past the parent's client area
    // is clipped.
    panel_->SetWindowPos(nullptr, c.left + 6, c.top + 21, wr.right - wr.left, wr.bottom - wr.top, SWP_SHOWWINDOW);
    RefreshContext();
    return 0;
}

int GridSetupView::CloseView() {
    CUIKView::CloseView();
    if (GridLayerPanel* panel = panel_) {
        // Clearing the member first keeps code that runs during the destruction from reaching the
        // panel through the view. The window is destroyed before the object is deleted, so its
        // message handlers still find their members intact.
        panel_ = nullptr;
        if (panel->GetSafeHwnd()) panel->DestroyWindow();
        delete panel;
    }
    return 0;
}

// Runs on each WM_SIZE, so it tolerates a window without a handle and a panel that has not been
// created.
void GridSetupView::LayoutItems() {
    CUIKWindow* w = GetWindow();
    CWnd* wnd = w ? w->GetWnd() : nullptr;
    if (!wnd || !wnd->GetSafeHwnd()) return;
    RECT c{0, 0, 0, 0};
    w->GetClientRect(&c);
    w->SetGraphicItemRect(kIdGridToolbar, c.left + 6, c.top, c.right, c.top + 21);
    w->SetGraphicItemRect(kIdGridFreeSpace, 0, c.top + 21, 6, c.bottom);
    if (panel_ && panel_->GetSafeHwnd()) {
        RECT wr{0, 0, 0, 0};
        wnd->GetWindowRect(&wr);
        panel_->SetWindowPos(nullptr, c.left + 6, c.top + 21, wr.right - wr.left, wr.bottom - wr.top, SWP_SHOWWINDOW);
    }
}

void GridSetupView::RefreshContext() {
    QzScene* scene = QzGetCurrentScene();
    QzLevel* level = QzGetCurrentLevel();
    CUIKWindow* w = GetWindow();
    if (!scene || !level || !w) return;
    CUIKGraphicItem* label = w->GetGraphicItem(kIdGridContext);
    if (!label) return;
    // While the level's own scene is current the label shows the level's name; for another scene
    // it shows that scene's name.
    QzObject* named = scene == level->GetLevelScene() ? static_cast<QzObject*>(level) : static_cast<QzObject*>(scene);
    label->SetText(named->GetName() ? named->GetName() : "");
    CWnd* wnd = w->GetWnd();
    // The label is drawn straight away on the window's own device context, without waiting for a
    // paint message. ReleaseDC has to pair with this GetDC.
    CDC* dc = wnd && wnd->GetSafeHwnd() ? wnd->GetDC() : nullptr;
    if (!dc) return;
    label->Draw(dc);
    wnd->ReleaseDC(dc);
}

// Maps 0 to 4 to the value statics: which 2 gives index 5, the hovered value. An argument out of
// range or a static without a window gives an empty string, and the text returned still carries
// its padding blanks.
CString GridSetupView::GetInfoText(int which) const {
    CString text;
    const int index = 1 + 2 * which;
    if (which >= 0 && which < 5 && statics_[index].GetSafeHwnd()) statics_[index].GetWindowText(text);
    return text;
}

// Each bit in parts refreshes one group of the toolbar and leaves the others alone. FillFromGrid
// passes its grid straight in, so this does not depend on the panel's stored grid.
void GridSetupView::RefreshInfo(QzGrid* grid, int parts) {
    if (parts & kGridPartSize) {
        SetText(statics_[7], grid ? Number(grid->GetWidth()) : CString(kNoValue));
        SetText(statics_[9], grid ? Number(grid->GetLength()) : CString(kNoValue));
    }
    GridSquareView* squares = panel_ ? panel_->GetSquareView() : nullptr;
    if ((parts & kGridPartHover) && squares) {
        if (!squares->IsInside()) {
            for (int i : {3, 1, 5}) SetText(statics_[i], kNoValue);
        } else if (grid) {
            const int x = squares->GetHoverColumn();
            // Hover rows count from the top and layer rows from the bottom. In a grid of length
            // 10, hover row 0 becomes y 9 and row 9 becomes y 0.
            const int y = grid->GetLength() - 1 - squares->GetHoverRow();
            CString value = kNoValue;
            QzLayer* layer = nullptr;
            CUIKEntityListCtrl* layers = panel_->GetLayerList();
            // The value comes from the first selected layer, or from the grid's first layer when
            // the selection gives none. Rows hold object ids, so the object is looked up and its
            // class checked first.
            if (layers->GetSafeHwnd() && !layers->GetSelection().empty()) {
                QzObject* o = QzGetObject(layers->GetFirstSelectedRow()->object);
                if (o && o->GetClassID() == QZCID_LAYER) layer = static_cast<QzLayer*>(o);
            }
            if (!layer && grid->GetLayerCount() > 0 && grid->GetLayers()) {
                QzObjectArray* all = grid->GetLayers();
                all->Reset();
                QzObject* o = all->GetData();
                if (o && o->GetClassID() == QZCID_LAYER) layer = static_cast<QzLayer*>(o);
            }
            // The range test keeps GetValue within the grid. If it fails or there is no layer, X
            // and Y are still shown but the value stays at the placeholder.
            if (layer && x >= 0 && x < grid->GetWidth() && y >= 0 && y < grid->GetLength()) {
                int v = 0;
                layer->GetValue(x, y, &v);
                value = Number(v);
            }
            SetText(statics_[1], Number(x));
            SetText(statics_[3], Number(y));
            SetText(statics_[5], value);
        }
    }
    if (parts & kGridPartGrids) {
        CUIKWindow* w = GetWindow();
        auto* combo = w ? dynamic_cast<CUIKComboBox*>(w->GetControl(kIdGridCombo)) : nullptr;
        QzGridManager* gm = QzGetGridManager();
        if (combo && gm) {
            combo->ResetContent();
            // Names are added in the manager's order, because HandleViewEvent later passes the
            // combo's index back to GetGridObject.
            for (int i = 0; i < gm->GetGridObjectCount(0); ++i)
                if (QzGrid* g = gm->GetGridObject(i, 0)) combo->AddString(g->GetName() ? g->GetName() : "");
            if (grid)
                combo->SetEditText(grid->GetName() ? grid->GetName() : "");
            else
                combo->SetCurSel(0);
        }
    }
}

LRESULT GridSetupView::HandleViewEvent(CUIKView*, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_CTLCOLOR:
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, kWhite);
        ::SetBkColor(dc, kBlack);
        // Windows paints the control's background with the returned brush and does not delete it;
        // the view keeps ownership.
        return reinterpret_cast<LRESULT>(brush_.GetSafeHandle());
    }
    case WM_SIZE:
        LayoutItems();
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kIdGridClose) {
            Close();
        } else if (LOWORD(wParam) == kIdGridCombo && HIWORD(wParam) == CBN_SELCHANGE) {
            CUIKWindow* w = GetWindow();
            auto* combo = w ? dynamic_cast<CUIKComboBox*>(w->GetControl(kIdGridCombo)) : nullptr;
            // An index of -1 stands for a missing combo and is rejected below together with
            // negative results from GetCurSel.
            const int index = combo ? combo->GetCurSel() : -1;
            QzGridManager* gm = QzGetGridManager();
            // The mask -2 has each bit set except the lowest, so the fill refreshes every part but
            // the one at bit 0.
            if (index >= 0 && panel_ && gm) panel_->FillFromGrid(gm->GetGridObject(index, 0), -2);
        }
        return 0;
    case 0x473:
        // Only the box's closing reports: 1 after OK, 2 at the end of a
        // Cancel; the changes on the way (0) wait for them.
        if (colorBox_ && window == colorBox_ && (wParam == 1 || wParam == 2)) {
            CUIKColorBox* box = colorBox_;
            if (panel_) panel_->SetTypeColor(box->GetRed(), box->GetGreen(), box->GetBlue());
            // Once the box has reported its closing it is forgotten, so the destructor does not
            // discard it again.
            colorBox_ = nullptr;
        }
        return 0;
    default:
        return 0;
    }
}
