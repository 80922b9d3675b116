// The grid setup's layer panel: its children, their places and frames, the
// colour swatches of the layer lists, and FillFromGrid, which shows a grid
// and refreshes the parts of the panel a change touched.
#include <cstdio>

#include "GridColors.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzGridManager.h"
#include "Qz2/QzLayer.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameterManager.h"
#include "WyColor.h"
#include "setups/grid/GridSetup.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKGDIManager.h"

namespace {

// Builds the layer panel's child controls, paints its frames and swatches, and shows one grid in
// them. OnCreate makes the controls while the panel's window is being created, and FillFromGrid
// later writes the grid's state into them, part by part, as its bit mask asks. The panel remembers
// the grid by id, and list rows refer to layers by id as well, so objects are looked up again when
// needed. Swatches are not stored: the lists ask for them through OnDrawItem, which fetches the
// colour from the grid manager. The opacity slider runs opposite to the opacity shown, a rule that
// RebuildTexture and FillFromGrid share.
constexpr QzGUID kIntegerParameterType{0x5A5716FD, 0x44E276D7};

struct FrameLine {
    int x, y, width, height;
};
// Each entry is a filled bar one pixel thick. They follow the child rectangles in OnCreate: the
// layer list spans x 283 to 503 and y 22 to 167, and the first three bars lie at x 282, y 167 and
// x 503. Moving a child means moving its bars.
constexpr FrameLine kFrames[] = {
    {282, 22, 1, 145},  {283, 167, 220, 1}, {503, 22, 1, 145},  {511, 22, 1, 145},
    {512, 167, 300, 1}, {812, 22, 1, 145},  {511, 172, 1, 106}, {512, 278, 300, 1},
    {812, 172, 1, 106}, {351, 172, 1, 106}, {352, 278, 151, 1}, {503, 172, 1, 106},
    {283, 213, 61, 1},  {282, 214, 1, 61},  {283, 275, 61, 1},  {344, 214, 1, 61},
};

// The control is created hidden and shown after its font is set, so its first painting already
// uses that font.
void MakeStatic(CStatic& s, const char* text, DWORD style, const RECT& r, CWnd* parent) {
    s.Create(text, WS_CHILD | style, r, parent, 0xFFFF);
    s.SetFont(GetUIFont(0), FALSE);
    s.ShowWindow(SW_SHOW);
}

void MakeList(CUIKEntityListCtrl& list, const RECT& r, CWnd* parent, UINT id) {
    list.Create(WS_CHILD | WS_VISIBLE, r, parent, id);
    list.SetColors(kMid, kBlack, kMid, kWhite, kDark, kLight);
    list.SetFont(GetUIFont(0), FALSE);
}

void Repaint(CWnd& w) {
    if (w.GetSafeHwnd()) w.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

}  // namespace

GridLayerPanel::GridLayerPanel(GridSetupView* owner) : owner_(owner) {
    brush_.CreateSolidBrush(kMid);
    // Only the C++ object is made here; its window follows in OnCreate. That is why other methods
    // test both the pointer and the handle.
    squares_ = new GridSquareView(this);
}

GridLayerPanel::~GridLayerPanel() {
    brush_.DeleteObject();
    GridSquareView* squares = squares_;
    // The member is cleared before the delete, so code reached while the square view is being
    // destroyed does not find a half-destroyed object.
    squares_ = nullptr;
    delete squares;
    delete dragImage_;
    dragImage_ = nullptr;
    // GridSetupView::CloseView destroys the window before deleting the panel; this covers a panel
    // deleted while its window still exists.
    if (GetSafeHwnd()) DestroyWindow();
}

// Looks the id up on each call instead of keeping a pointer. Id 0 means no grid, and an id that
// leads to no object or to one of another class gives null, so callers must test the result.
QzGrid* GridLayerPanel::GetGrid() {
    QzObject* o = grid_ ? QzGetObject(grid_) : nullptr;
    return o && o->GetClassID() == QZCID_GRID ? static_cast<QzGrid*>(o) : nullptr;
}

int GridLayerPanel::OnCreate(LPCREATESTRUCT cs) {
    // Returning -1 makes Windows abandon the creation. Create then fails in InitializeView, which
    // deletes the panel.
    if (CWnd::OnCreate(cs) == -1) return -1;
    valueSlider_.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{21, 10, 279, 18}, this, kIdGridValueSlider);
    // The slider is 258 pixels wide for 256 values, close to one pixel a step. FillFromGrid relies
    // on that when it moves the number along with the value.
    valueSlider_.SetRange(0, 255, kWhite);
    MakeStatic(valueText_, "###", SS_SIMPLE, RECT{72, 1, 92, 10}, this);
    MakeStatic(zeroText_, "0", SS_SIMPLE, RECT{12, 10, 21, 22}, this);
    MakeStatic(maxText_, "255", SS_SIMPLE, RECT{282, 10, 303, 22}, this);
    opacitySlider_.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{5, 22, 17, 278}, this, kIdGridOpacitySlider);
    // The slider's value is 100 minus the opacity: 0 stands for fully opaque and 100 for fully
    // transparent.
    opacitySlider_.SetRange(0, 100);
    MakeStatic(opacityLabel_, "Opacity :", SS_SIMPLE, RECT{1, 281, 45, 291}, this);
    MakeStatic(opacityText_, "####%", SS_SIMPLE, RECT{50, 281, 83, 291}, this);
    MakeStatic(orientationLabel_, "Orientation Mode :", 0, RECT{85, 281, 175, 291}, this);
    orientation_.Create(WS_CHILD | CBS_DROPDOWN, RECT{175, 278, 220, 361}, this, kIdGridOrientation);
    orientation_.SetColors(kMid, kBlack, kMid, kMid, kBlack);
    const char* modes[] = {"Free", "XZ", "XY", "YZ"};
    // The order of the names is significant, because FillFromGrid selects an entry by using the
    // grid's orientation mode as its index. The item data repeats that number.
    for (int i = 0; i < 4; ++i) orientation_.SetItemData(orientation_.AddString(modes[i]), static_cast<DWORD_PTR>(i));
    orientation_.SetCurSel(0);
    orientation_.ShowWindow(SW_SHOW);
    MakeStatic(priorityLabel_, "Priority :", SS_SIMPLE, RECT{235, 281, 275, 291}, this);
    priority_.Create(WS_CHILD, RECT{277, 281, 308, 291}, this, kIdGridPriority);
    priority_.SetColors(kMid, kBlack, kMid, kMid, kBlack);
    // The qualified call selects CWnd's own SetFont even if the control's class declares one of
    // the same name.
    priority_.CWnd::SetFont(GetUIFont(0), FALSE);
    priority_.SetWindowText("#");
    priority_.ShowWindow(SW_SHOW);
    // The square view gets 256 by 256 pixels, from 22 to 278 both ways.
    if (squares_) squares_->Create("", WS_CHILD | WS_VISIBLE, RECT{22, 22, 278, 278}, this, 0xFFFF);
    MakeList(layers_, RECT{283, 22, 503, 167}, this, kIdGridLayerList);
    layers_.SetColumnCount(3);
    layers_.SetColumn(0, "Layer Name", 0, 150);
    layers_.SetColumn(1, "Color", 0, 30);
    layers_.SetColumn(2, "V", 0, 20);
    MakeList(types_, RECT{512, 22, 812, 167}, this, kIdGridTypeList);
    types_.SetColumnCount(3);
    types_.SetColumn(0, "Layer Type Name", 0, 150);
    types_.SetColumn(1, "Color", 0, 30);
    types_.SetColumn(2, "Param Type", 0, 100);
    // Swaps the first two columns on screen, so the colour stands to the left of the name and the
    // third column stays where it is. The indexes given to SetColumn are not changed by this.
    int order[3] = {1, 0, 2};
    layers_.SetColumnOrderArray(order);
    types_.SetColumnOrderArray(order);
    pad_.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{282, 213, 348, 279}, this, kIdGridResizePad);
    MakeList(gridClasses_, RECT{352, 172, 503, 278}, this, kIdGridClassOfList);
    gridClasses_.SetColumnCount(1);
    gridClasses_.SetColumn(0, "Grid is Class of ...", 0, 140);
    MakeList(classes_, RECT{512, 172, 812, 278}, this, kIdGridClassList);
    classes_.SetColumnCount(1);
    classes_.SetColumn(0, "Classifications", 0, 250);
    // The list owns its second image list.
    auto* eyes = new CImageList;
    eyes->Create(11, 11, ILC_MASK | ILC_COLOR4, 5, 1);
    // The loading order sets the image indexes: when both icons load, 535 becomes image 0 and 534
    // image 1. The eye cells in FillFromGrid use these numbers.
    if (CUIKGDIManager* gdi = GetHost()->GetGDIManager())
        for (UINT icon : {535u, 534u}) {
            HMODULE module = gdi->GetResourceModule();
            HICON h = module ? static_cast<HICON>(::LoadImage(module, MAKEINTRESOURCE(icon), IMAGE_ICON, 11, 11, 0))
                             : nullptr;
            eyes->Add(h);
            // The image list keeps its own copy of the picture, and an icon loaded without
            // LR_SHARED belongs to the caller, so it is destroyed here.
            if (h) ::DestroyIcon(h);
        }
    layers_.SetImageList2(eyes);
    return 0;
}

BOOL GridLayerPanel::OnEraseBkgnd(CDC* dc) {
    CRect c;
    GetClientRect(&c);
    CBrush grey(kMid);
    dc->FillRect(&c, &grey);
    // TRUE tells Windows that the background is done, so it does not erase again. The panel's
    // WS_CLIPCHILDREN style keeps this fill off the child windows.
    return TRUE;
}

void GridLayerPanel::OnPaint() {
    // CPaintDC also validates the update region; without it Windows would go on sending WM_PAINT.
    CPaintDC dc(this);
    CBrush line(0x606060);
    for (const FrameLine& f : kFrames) {
        CRect r(f.x, f.y, f.x + f.width, f.y + f.height);
        dc.FillRect(&r, &line);
    }
}

// Serves the owner-drawn colour cells of both the layer list and the type list, told apart by the
// control id. The item data carries the row, from which the layer type is worked out, and the type
// gives the colour.
void GridLayerPanel::OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
    QzGridManager* gm = QzGetGridManager();
    if (!dis || !gm) return;
    auto* row = reinterpret_cast<CUIKListRow*>(dis->itemData);
    if (!row) return;
    int type = -1;
    if (id == kIdGridLayerList) {
        // The list names the owner-drawn cell by its index: the swatch is cell 0.
        if (dis->itemID != 0) return;
        QzObject* o = QzGetObject(row->object);
        if (!o || o->GetClassID() != QZCID_LAYER) return;
        type = static_cast<QzLayer*>(o)->GetType();
    } else if (id == kIdGridTypeList) {
        // A type row holds no object, so its text is the key back to the type. The swatch
        // therefore depends on the row's text being a name the manager knows.
        type = gm->GetTypeFromName(static_cast<const char*>(row->text));
    } else {
        return;
    }
    WyColor colour;
    // A nonzero result means there is no colour for this type, and the cell is left unpainted.
    if (gm->GetAssociatedColor(type, &colour) != 0) return;
    // Components from 0 to 1 are scaled to bytes and cut off, not rounded: 0.5 gives 127.5 and so
    // 127, while 1.0 gives 255.
    const COLORREF swatch = RGB(static_cast<std::uint8_t>(static_cast<int>(colour.r * 255.0f)),
                                static_cast<std::uint8_t>(static_cast<int>(colour.g * 255.0f)),
                                static_cast<std::uint8_t>(static_cast<int>(colour.b * 255.0f)));
    HBRUSH brush = ::CreateSolidBrush(swatch);
    // A square of 15 by 15 pixels, set 3 pixels in from the cell's top left corner.
    RECT r{dis->rcItem.left + 3, dis->rcItem.top + 3, dis->rcItem.left + 18, dis->rcItem.top + 18};
    ::FillRect(dis->hDC, &r, brush);
    ::DeleteObject(brush);
}

void GridLayerPanel::RebuildTexture(QzGrid* grid) {
    if (!grid) return;
    grid->DestroyMeshTexture();
    // Turns the slider back into an opacity fraction: a slider value of 25 gives 75 times 0.01, or
    // 0.75. The old texture is destroyed first, so the mesh gets one built with the new opacity.
    grid->ConstructMeshTexture(static_cast<float>(100 - opacitySlider_.GetValue()) * 0.01f);
}

// Makes grid the panel's current grid whatever parts says, then refreshes just the controls whose
// bits are set. The low four bits also send the call on to the view's toolbar. A null grid is
// allowed: it resets the stored id to 0 and, where their bits are set, empties the layer list and
// the list of the grid's own classes.
void GridLayerPanel::FillFromGrid(QzGrid* grid, int parts) {
    if ((parts & 0xF) && owner_) owner_->RefreshInfo(grid, parts);
    grid_ = grid ? grid->GetID() : 0;
    QzGridManager* gm = QzGetGridManager();
    QzAttributeManager* am = QzGetAttributeManager();
    if ((parts & kGridPartPriority) && grid && priority_.GetSafeHwnd()) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", grid->GetPriority());
        priority_.SetWindowText(text);
    }
    if ((parts & kGridPartValueText) && valueText_.GetSafeHwnd()) {
        char text[16];
        std::snprintf(text, sizeof text, "%d    ", paintValue_);
        valueText_.SetWindowText(text);
        RECT slider{0, 0, 0, 0};
        if (valueSlider_.GetSafeHwnd()) valueSlider_.GetClientRect(&slider);
        // The number travels with the slider: value 0 puts it at x 20 and value 255 at x 275. Its
        // top and height come from the slider's client area.
        valueText_.MoveWindow(paintValue_ + 20, slider.top, 20, slider.bottom - slider.top, TRUE);
        // The slider bit counts only together with the text bit, so a caller can refresh the
        // number without setting the slider.
        if (parts & kGridPartValueSlider) valueSlider_.SetValue(paintValue_);
    }
    QzMesh* mesh = grid ? grid->GetCurrentMesh() : nullptr;
    if ((parts & kGridPartOpacityText) && mesh && opacityText_.GetSafeHwnd()) {
        // Opacity is read from the top byte of the first vertex's colour, which is taken to stand
        // for the whole mesh.
        const std::uint32_t alpha = mesh->GetVertexColor(0) >> 24;
        // Adding 0.5 rounds to the nearest percent: alpha 191 is 74.9 percent and shows as 75,
        // where plain truncation would give 74.
        const int percent = static_cast<int>(static_cast<float>(alpha) * 100.0f / 255.0f + 0.5f);
        char text[16];
        std::snprintf(text, sizeof text, "%d%%     ", percent);
        opacityText_.SetWindowText(text);
        Repaint(opacityText_);
        // Converts to the slider's reversed scale, so 75 percent sets it to 25.
        if (parts & kGridPartOpacitySlider) opacitySlider_.SetValue(100 - percent);
    }
    if ((parts & kGridPartOrientation) && grid && orientation_.GetSafeHwnd())
        orientation_.SetCurSel(static_cast<int>(grid->GetOrientationMode()));
    if ((parts & kGridPartLayers) && layers_.GetSafeHwnd()) {
        layers_.DeleteAllRows(TRUE);
        QzObjectArray* all = grid ? grid->GetLayers() : nullptr;
        if (all) {
            for (all->Reset(); !all->EndOfList(); all->Next()) {
                QzObject* o = all->GetData();
                if (!o || o->GetClassID() != QZCID_LAYER) break;
                auto* layer = static_cast<QzLayer*>(o);
                CUIKListRow* row = layers_.InsertObjectRow(layer->GetID(), nullptr);
                if (!row) continue;
                auto* swatch = new CUIKListCell;
                swatch->flags = UIK_CELL_OWNERDRAW;
                // Cells count the columns after the name, which the row itself supplies: cell 0 is
                // the colour and cell 1 the eye under "V". OnDrawItem depends on the swatch being
                // cell 0.
                layers_.SetCell(row, 0, swatch);
                auto* eye = new CUIKListCell;
                // Both image indexes are filled in for either state; it is the flags that differ
                // between a visible and a hidden layer.
                eye->flags = UIK_CELL_IMAGE | (layer->IsVisible() ? 0x20000u : UIK_CELL_IMAGE3);
                eye->image = 1;
                eye->image3 = 0;
                layers_.SetCell(row, 1, eye);
            }
            QzLayer* standard = grid->GetLayer("- default -");
            // When the default layer is the grid's only one, its row is selected at once, so
            // RefreshInfo finds a selected layer without a click. Comparing ids confirms that row
            // 0 really is that layer.
            if (grid->GetLayerCount() == 1 && standard && layers_.GetRow(0) &&
                layers_.GetRow(0)->object == standard->GetID())
                layers_.SelectRow(layers_.GetRow(0), 1, FALSE);
        }
        Repaint(layers_);
    }
    if ((parts & kGridPartGridClasses) && gridClasses_.GetSafeHwnd()) {
        gridClasses_.DeleteAllRows(TRUE);
        if (grid && gm && am)
            for (int i = 0; i < QzObjectAttributes::GetAttributeCount(grid); ++i) {
                const int type = QzObjectAttributes::GetAttributeType(grid, i);
                // A grid can carry attributes of other kinds; those outside the grid
                // classification category are passed over.
                if (am->GetAttributeCategoryIndex(type) != gm->GetGridClassificationCatego()) continue;
                gridClasses_.InsertRow(am->GetAttributeNameByType(type), 0, nullptr);
            }
        Repaint(gridClasses_);
    }
    if ((parts & kGridPartSquares) && squares_ && squares_->GetSafeHwnd()) Repaint(*squares_);
    if ((parts & kGridPartLayerTypes) && types_.GetSafeHwnd() && gm) {
        types_.DeleteAllRows(TRUE);
        QzParameterManager* pm = QzGetParameterManager();
        const char* integer = pm ? pm->ParameterGuidToName(kIntegerParameterType) : nullptr;
        // Starts at 1, so type 0 gets no row in this list.
        for (int type = 1; type < gm->GetLayerTypeCount(); ++type) {
            CUIKListRow* row = types_.InsertRow(gm->GetTypeName(type), 0, nullptr);
            if (!row) continue;
            // The new flags are added to those the row already has, so none that InsertRow set is
            // lost.
            types_.SetRowFlags(row, types_.GetRowFlags(row) | UIK_ROW_EDITABLE | UIK_ROW_DRAGGABLE);
            auto* swatch = new CUIKListCell;
            swatch->flags = UIK_CELL_OWNERDRAW;
            types_.SetCell(row, 0, swatch);
            auto* name = new CUIKListCell;
            name->flags = UIK_CELL_TEXT;
            name->SetText(integer);
            types_.SetCell(row, 1, name);
        }
        Repaint(types_);
    }
    if ((parts & kGridPartClasses) && classes_.GetSafeHwnd() && gm && am) {
        classes_.DeleteAllRows(TRUE);
        // Walks the attribute manager's whole range of types, so this list offers each grid
        // classification there is, whereas gridClasses_ shows those the current grid carries. It
        // does not depend on the grid and is filled even when that is null.
        for (int type = 0; type < am->GetAttributeCount(); ++type) {
            if (am->GetAttributeCategoryIndex(type) != gm->GetGridClassificationCatego()) continue;
            CUIKListRow* row = classes_.InsertRow(am->GetAttributeNameByType(type), 0, nullptr);
            if (row) classes_.SetRowFlags(row, classes_.GetRowFlags(row) | UIK_ROW_EDITABLE | UIK_ROW_DRAGGABLE);
        }
        Repaint(classes_);
    }
}
