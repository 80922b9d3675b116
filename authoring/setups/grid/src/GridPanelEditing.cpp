// What the author does with the layer panel: picks the layers to paint
// into, shows and hides them, deletes layers and classifications, registers
// and renames layer types and classifications, drags types and
// classifications onto the grid, colours a type in the colour box, and sets
// the grid's orientation mode and priority.
#include <cstdlib>
#include <cstring>
#include <string>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzGridManager.h"
#include "Qz2/QzLayer.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "WyColor.h"
#include "host/GlobalHelpers.h"
#include "setups/grid/GridSetup.h"
#include "setups/base/SetupChanges.h"
#include "setups/colourbox/UIKColorBox.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKWindow.h"

namespace {

constexpr std::uint32_t kSelectAlone = 1;
// A layer type name typed into the label editor is cut to this many characters before it reaches
// SetTypeName.
constexpr UINT kLabelEditLimit = 127;

// Rows hold an object ID rather than a pointer, so the layer is looked up anew at each use. The
// result is null for a null row, for an ID that yields no object and for an object of another
// class, and callers must test for it.
QzLayer* LayerOfRow(const CUIKListRow* row) {
    QzObject* o = row ? QzGetObject(row->object) : nullptr;
    return o && o->GetClassID() == QZCID_LAYER ? static_cast<QzLayer*>(o) : nullptr;
}

// RDW_UPDATENOW makes the window paint before the call returns. A control that has no window yet
// is skipped.
void Redraw(CWnd& w) {
    if (w.GetSafeHwnd()) w.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Rebuilds the flags a mouse message would carry, because a list notification brings none.
// GetKeyState returns a negative number while a key is down, and a right click (code -5) is turned
// into MK_RBUTTON.
int KeyFlags(UINT notification) {
    int flags = 0;
    if (::GetKeyState(VK_SHIFT) < 0) flags |= MK_SHIFT;
    if (::GetKeyState(VK_CONTROL) < 0) flags |= MK_CONTROL;
    if (notification == static_cast<UINT>(-5)) flags |= MK_RBUTTON;
    return flags;
}

}  // namespace

// Apart from the colour messages, which return a brush at once, every message goes on to
// CWnd::WindowProc after its handling here. The watch object lives until the function returns, so
// it also spans that base call.
LRESULT GridLayerPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The panel, its lists and the painted squares change the grid outside
    // any setup view: the change is watched here.
    const ObjectChangeWatch watch(message, wParam, grid_);
    switch (message) {
    case WM_CTLCOLOR:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, 0x000000);
        ::SetBkColor(dc, 0xB0B0B0);
        // Windows fills the control's background with the returned brush. Passing the message on
        // would replace this result with the base class's own.
        return reinterpret_cast<LRESULT>(brush_.GetSafeHandle());
    }
    case WM_NOTIFY:
        OnListNotify(reinterpret_cast<NMHDR*>(lParam));
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kIdGridOrientation && HIWORD(wParam) == CBN_SELCHANGE) {
            // The index of the chosen combo entry is cast straight to the enum, so the entries
            // must stand in the order of the QZ_GRIDORIENTATION values.
            if (QzGrid* grid = GetGrid())
                grid->SetOrientationMode(static_cast<QZ_GRIDORIENTATION>(orientation_.GetCurSel()));
        } else if (LOWORD(wParam) == kIdGridNewLayerType && HIWORD(wParam) == 0) {
            // A menu command carries zero in the high word. This is where the item offered by
            // TrackMenu comes back to the panel.
            NewLayerType();
        } else if (LOWORD(wParam) == kIdGridNewClassification && HIWORD(wParam) == 0) {
            NewClassification();
        }
        break;
    case 0x473:
        if (LOWORD(wParam) == kIdGridPriority)
            if (QzGrid* grid = GetGrid()) {
                // The buffer is zero-filled and one byte longer than the ten characters requested,
                // so the text stays terminated for atoi. Text that doesn't start with a number
                // gives priority 0.
                char text[11] = {};
                priority_.GetLine(0, text, 10);
                grid->SetPriority(std::atoi(text));
            }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Turns list notifications into the panel's own actions. Clicks join the common mouse path in
// HandleMouse, Delete and F2 act on the list named by idFrom, and the remaining codes start a drag
// or finish a label edit.
void GridLayerPanel::OnListNotify(NMHDR* nm) {
    if (!nm) return;
    const int code = static_cast<int>(nm->code);
    QzGrid* grid = GetGrid();
    QzGridManager* gm = QzGetGridManager();
    switch (code) {
    case -2:
    case -5:
    case -7: {
        // The pointer position is read from the system and converted to panel coordinates, which
        // is what HandleMouse expects whichever list sent the click.
        POINT p{0, 0};
        ::GetCursorPos(&p);
        ScreenToClient(&p);
        HandleMouse(KeyFlags(nm->code), p.x, p.y);
        break;
    }
    case -15: {
        const UINT key = reinterpret_cast<NMKEY*>(nm)->nVKey;
        if (key == static_cast<UINT>(VK_DELETE) && grid) {
            if (nm->idFrom == kIdGridLayerList) DeleteSelectedLayers(grid);
            if (nm->idFrom == kIdGridClassOfList) DeleteSelectedClassifications(grid);
        } else if (key == static_cast<UINT>(VK_F2) && gm) {
            if (nm->idFrom == kIdGridTypeList && !types_.GetSelection().empty()) {
                CUIKListRow* row = types_.GetFirstSelectedRow();
                // Renaming works on currentType_ or currentClass_, and the other one is set to -1.
                // EndLabelEdit relies on this to tell which kind of name was typed.
                currentType_ = gm->GetTypeFromName(static_cast<const char*>(row->text));
                currentClass_ = -1;
                // Type 1 can become the current type, but its label can't be edited.
                if (currentType_ != 1) EditRowLabel(&types_, row);
            } else if (nm->idFrom == kIdGridClassList && !classes_.GetSelection().empty()) {
                CUIKListRow* row = classes_.GetFirstSelectedRow();
                currentClass_ = gm->GetClassificationFromName(static_cast<const char*>(row->text));
                currentType_ = -1;
                EditRowLabel(&classes_, row);
            }
        }
        break;
    }
    case -109:
        // Drags start only from the lists of registered types and classifications. The two lists
        // that show the grid's own content are drop targets instead.
        if (nm->idFrom != kIdGridLayerList && nm->idFrom != kIdGridClassOfList) BeginDrag(static_cast<int>(nm->idFrom));
        break;
    case -106:
        EndLabelEdit();
        break;
    default:
        break;
    }
}

// Removes the layer behind each selected row, going through the layer's type name because
// RemoveLayer takes a name. The loop runs over a copy of the selection, so it doesn't depend on
// the list's own vector staying unchanged. The list, the squares, the texture and the 3D views are
// refreshed once, after the last removal.
void GridLayerPanel::DeleteSelectedLayers(QzGrid* grid) {
    QzGridManager* gm = QzGetGridManager();
    for (CUIKListRow* row : std::vector<CUIKListRow*>(layers_.GetSelection()))
        if (QzLayer* layer = LayerOfRow(row); layer && gm) grid->RemoveLayer(gm->GetTypeName(layer->GetType()));
    FillFromGrid(grid, kGridPartLayers | kGridPartSquares);
    RebuildTexture(grid);
    Invalidate3DViews();
}

// Works like DeleteSelectedLayers, but the row text itself is the key, and only the grid's
// classification list is refilled afterwards.
void GridLayerPanel::DeleteSelectedClassifications(QzGrid* grid) {
    for (CUIKListRow* row : std::vector<CUIKListRow*>(gridClasses_.GetSelection()))
        grid->RemoveClassification(static_cast<const char*>(row->text));
    FillFromGrid(grid, kGridPartGridClasses);
}

// Opens the label editor and remembers the edit box, row and list for EndLabelEdit, which runs
// later from a notification. If no edit box was created, labelEdit_ stays null and EndLabelEdit
// returns without renaming anything. The old name starts fully selected, so typing replaces it.
void GridLayerPanel::EditRowLabel(CUIKEntityListCtrl* list, CUIKListRow* row) {
    labelEdit_ = list->EditLabel(row);
    labelRow_ = row;
    labelList_ = list;
    if (!labelEdit_) return;
    labelEdit_->SetWindowText(row->text);
    labelEdit_->SetFocus();
    labelEdit_->SetSel(0, -1);
}

// Commits the name typed into the editor opened by EditRowLabel. Whether it renames a type or a
// classification depends on which of currentType_ and currentClass_ isn't -1, with the type tested
// first.
void GridLayerPanel::EndLabelEdit() {
    CEdit* edit = labelEdit_;
    CUIKListRow* row = labelRow_;
    // The fields are cleared before any work, so a second end notification finds no edit box and
    // does nothing. labelList_ is kept, as it is still compared below.
    labelEdit_ = nullptr;
    labelRow_ = nullptr;
    QzGridManager* gm = QzGetGridManager();
    QzAttributeManager* am = QzGetAttributeManager();
    if (!edit || !edit->GetSafeHwnd() || !gm) return;
    CString typed;
    edit->GetWindowText(typed);
    std::string text(static_cast<const char*>(typed));
    QzGrid* grid = GetGrid();
    if (currentType_ != -1) {
        if (text.size() > kLabelEditLimit) text.resize(kLabelEditLimit);
        // An empty name, or one the manager answers with a nonzero result, leaves the old name in
        // place everywhere.
        if (text.empty() || gm->SetTypeName(currentType_, text.c_str()) != 0) return;
        // The stored row pointer may be outdated by now, so FindRow must confirm that the row is
        // still in the list before it is written to.
        if (row && labelList_ == &types_ && types_.FindRow(row) >= 0) row->text = text.c_str();
        bool shown = false;
        // Layers carry their own copy of the type's name, so the layer of this type is renamed in
        // each grid of the manager, not just in the shown one. The layer list is refilled only if
        // the shown grid was among them.
        if (QzObjectArray* grids = gm->GetGridArray(1))
            for (grids->Reset(); !grids->EndOfList(); grids->Next()) {
                QzObject* o = grids->GetData();
                if (!o || o->GetClassID() != QZCID_GRID) continue;
                auto* g = static_cast<QzGrid*>(o);
                if (QzLayer* layer = g->GetLayer(currentType_)) {
                    layer->SetName(const_cast<char*>(text.c_str()));
                    if (g == grid) shown = true;
                }
            }
        if (shown) FillFromGrid(grid, kGridPartLayers);
        Redraw(types_);
    } else if (currentClass_ != -1 && am) {
        // An attribute type's name holds 63 characters.
        if (text.size() > 63) text.resize(63);
        // The rename is skipped for an empty name or a number that has no registered attribute
        // name. The list is refilled either way, so it shows the name actually in force.
        if (!text.empty() && am->GetAttributeNameByType(currentClass_))
            am->SetAttributeNameByType(currentClass_, text.c_str());
        FillFromGrid(grid, kGridPartClasses);
        // The grid's own classification list shows the name too, but needs refilling only if the
        // grid carries this classification.
        if (grid && QzObjectAttributes::HasAttribute(grid, currentClass_)) FillFromGrid(grid, kGridPartGridClasses);
    }
}

// Registers a type under a placeholder name and opens its label for editing at once. The type list
// has to be refilled first, because the new row is found by its text.
void GridLayerPanel::NewLayerType() {
    QzGridManager* gm = QzGetGridManager();
    if (!gm) return;
    currentType_ = gm->RegisterType("NewType");
    currentClass_ = -1;
    if (QzGrid* grid = GetGrid()) FillFromGrid(grid, kGridPartLayerTypes);
    // The search runs from the bottom up, so if several rows read "NewType" the lowest one is
    // edited.
    for (int i = types_.GetRowCount() - 1; i >= 0; --i) {
        CUIKListRow* row = types_.GetRow(i);
        if (row->text != "NewType") continue;
        types_.SelectRow(row, kSelectAlone, FALSE);
        EditRowLabel(&types_, row);
        break;
    }
}

// The same sequence as NewLayerType for classifications: register, make current, refill, then edit
// the lowest row with the placeholder name.
void GridLayerPanel::NewClassification() {
    QzGridManager* gm = QzGetGridManager();
    if (!gm) return;
    currentClass_ = gm->RegisterClassification("NewClass");
    currentType_ = -1;
    if (QzGrid* grid = GetGrid()) FillFromGrid(grid, kGridPartClasses);
    for (int i = classes_.GetRowCount() - 1; i >= 0; --i) {
        CUIKListRow* row = classes_.GetRow(i);
        if (row->text != "NewClass") continue;
        classes_.SelectRow(row, kSelectAlone, FALSE);
        EditRowLabel(&classes_, row);
        break;
    }
}

// Shows a menu with a single item. The point arrives in panel coordinates and is converted on a
// local copy, since the menu is placed on the screen. The panel is the owner, so the chosen
// command arrives in its WindowProc.
void GridLayerPanel::TrackMenu(const char* text, UINT command, POINT client) {
    CUIKPopupMenu menu;
    menu.SetOwner(this);
    menu.AddItem(text, command, FALSE, FALSE, FALSE);
    ClientToScreen(&client);
    menu.Track(client.x, client.y);
}

// The common path for mouse messages, list clicks and drops. x and y are panel coordinates, and
// the child window under them decides what happens. kGridMouseDragging marks a move during a drag,
// and kGridMouseDrop marks the release that ends it.
void GridLayerPanel::HandleMouse(int flags, int x, int y) {
    QzGrid* grid = GetGrid();
    QzGridManager* gm = QzGetGridManager();
    if (!grid || !gm) return;
    const POINT panelPoint{x, y};
    CWnd* child = ChildWindowFromPoint(CPoint(x, y));
    POINT p{x, y};
    // ChildWindowFromPoint returns the panel itself where no child lies, and then no conversion is
    // needed. From here p is relative to the child, while panelPoint keeps the panel position for
    // the menus.
    if (child && child != this) MapWindowPoints(child, &p, 1);
    if (squares_ && child == squares_) {
        squares_->HandleMouse(flags, p.x, p.y);
        return;
    }
    // Once the pointer is off the squares, the hover mark is cleared and the mouse capture given
    // up. A running drag is excluded because it needs the capture until the button is released.
    if (!(flags & kGridMouseDragging) && squares_) {
        squares_->ShowHover(0, -1, -1);
        squares_->SetInside(0);
        if (::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
        Invalidate3DViews();
    }
    const bool drop = (flags & kGridMouseDrop) != 0;
    if (child == &layers_) {
        if (drop && currentType_ != -1) {
            // Each nonzero number becomes a layer of the shown grid with all its squares set to 0;
            // on a grid of 4 by 3 that clears 12 entries.
            for (int number : dragged_) {
                if (!number) continue;
                QzLayer* layer = grid->AddLayer(number, 0);
                if (layer && layer->GetSquareArray())
                    for (int i = 0; i < grid->GetWidth() * grid->GetLength(); ++i) layer->GetSquareArray()[i] = 0;
            }
            FillFromGrid(grid, kGridPartLayers);
            FreeDragged();
        }
        if (!(flags & kGridMouseDragging)) {
            int column = -1;
            std::uint32_t kind = 0;
            CUIKListRow* row = layers_.HitTest(p.x, p.y, &column, &kind);
            if (QzLayer* layer = LayerOfRow(row)) {
                // In column 0 the left button selects the row, while the right button opens the
                // colour box for the layer's type. currentType_ must be set before that call,
                // because OpenColorBox reads it.
                if (column == 0) {
                    if (flags & MK_RBUTTON) {
                        currentType_ = layer->GetType();
                        currentClass_ = -1;
                        OpenColorBox();
                    } else {
                        layers_.SelectRow(row, kSelectAlone, FALSE);
                    }
                } else if (column == 1) {
                    // A click in column 1 flips the layer's visibility. The cell is left with
                    // exactly one of two flags: 0x20000 for a visible layer, UIK_CELL_IMAGE3 for a
                    // hidden one.
                    const int visible = layer->IsVisible() ? 0 : 1;
                    layer->SetVisible(visible);
                    CUIKListCell* eye = layers_.GetCell(row, 1);
                    if (eye) {
                        if (visible)
                            eye->flags = (eye->flags | 0x20000u) & ~UIK_CELL_IMAGE3;
                        else
                            eye->flags = (eye->flags | UIK_CELL_IMAGE3) & ~0x20000u;
                    }
                    // Visibility affects the painted squares, the grid's texture and the 3D views,
                    // so all three are brought up to date.
                    if (squares_) Redraw(*squares_);
                    RebuildTexture(grid);
                    Invalidate3DViews();
                }
            }
            if (row) Redraw(layers_);
        }
    } else if (child == &types_) {
        int column = -1;
        std::uint32_t kind = 0;
        CUIKListRow* row = types_.HitTest(p.x, p.y, &column, &kind);
        if (row) {
            currentType_ = gm->GetTypeFromName(static_cast<const char*>(row->text));
            currentClass_ = -1;
            if (column == 0) {
                // The selection is left alone during a drag, otherwise passing over the list would
                // reduce a multiple selection to one row.
                if (!dragging_) types_.SelectRow(row, kSelectAlone, FALSE);
                if (flags & MK_RBUTTON) OpenColorBox();
            } else if (column == 1 && !dragging_) {
                types_.SelectRow(row, kSelectAlone, FALSE);
            }
            Redraw(types_);
        }
        // The menu opens for a right click on column 1 or on empty space, where column stays -1.
        // Column 0 is left out because a right click there opens the colour box.
        if ((column == -1 || column == 1) && (flags & MK_RBUTTON))
            TrackMenu("New Layer Type", kIdGridNewLayerType, panelPoint);
    } else if (child == &classes_) {
        int column = -1;
        std::uint32_t kind = 0;
        CUIKListRow* row = classes_.HitTest(p.x, p.y, &column, &kind);
        if (row) {
            currentClass_ = gm->GetClassificationFromName(static_cast<const char*>(row->text));
            currentType_ = -1;
        }
        if (flags & MK_RBUTTON) TrackMenu("New Classification", kIdGridNewClassification, panelPoint);
        Redraw(classes_);
    } else if (child == &gridClasses_ && drop && currentClass_ != -1) {
        for (int number : dragged_)
            if (number) grid->AddClassification(number);
        FillFromGrid(grid, kGridPartGridClasses);
        FreeDragged();
    }
    if (drop) FreeDragged();
}

// Starts a drag from the type or classification list; another list ID does nothing. The numbers of
// the selected rows are recorded now, so the drop in HandleMouse needs only dragged_ and not the
// rows.
void GridLayerPanel::BeginDrag(int listId) {
    CUIKEntityListCtrl* list = listId == kIdGridTypeList ? &types_ : (listId == kIdGridClassList ? &classes_ : nullptr);
    QzGridManager* gm = QzGetGridManager();
    if (!list || !gm) return;
    dragging_ = 1;
    const std::vector<CUIKListRow*>& selection = list->GetSelection();
    delete dragImage_;
    dragImage_ = nullptr;
    // A single selected row is passed as the source of the image, while several rows are signalled
    // with null.
    if (!selection.empty()) dragImage_ = list->CreateDragImage(selection.size() > 1 ? nullptr : selection.front());
    dragged_.assign(selection.size(), 0);
    for (std::size_t i = 0; i < selection.size(); ++i) {
        const char* name = static_cast<const char*>(selection[i]->text);
        dragged_[i] = list == &types_ ? gm->GetTypeFromName(name) : gm->GetClassificationFromName(name);
    }
    // The first dragged number becomes the current type or classification and the other one is set
    // to -1. HandleMouse checks these two before it accepts a drop.
    if (list == &types_) {
        currentType_ = dragged_.empty() ? currentType_ : dragged_.front();
        currentClass_ = -1;
    } else {
        currentClass_ = dragged_.empty() ? currentClass_ : dragged_.front();
        currentType_ = -1;
    }
    if (dragImage_) {
        dragImage_->SetDragCursorImage(0, CPoint(0, 0));
        dragImage_->BeginDrag(0, CPoint(0, 0));
        POINT p{0, 0};
        ::GetCursorPos(&p);
        ScreenToClient(&p);
        CImageList::DragEnter(this, CPoint(p.x, p.y));
    }
    // With the capture held, moves and the button release reach the panel even while the pointer
    // is over a child list.
    SetCapture();
}

void GridLayerPanel::OnMouseMove(UINT flags, CPoint point) {
    int f = static_cast<int>(flags);
    if (dragging_) {
        f |= kGridMouseDragging;
        CImageList::DragMove(point);
    }
    HandleMouse(f, point.x, point.y);
}

void GridLayerPanel::OnLButtonDown(UINT flags, CPoint point) { HandleMouse(static_cast<int>(flags), point.x, point.y); }
void GridLayerPanel::OnLButtonDblClk(UINT flags, CPoint point) {
    HandleMouse(static_cast<int>(flags), point.x, point.y);
}

// Ends a drag and passes the release on as a drop. dragging_ is cleared and the capture released
// before HandleMouse runs, so the call carries kGridMouseDrop without kGridMouseDragging.
void GridLayerPanel::OnLButtonUp(UINT flags, CPoint point) {
    int f = static_cast<int>(flags);
    if (dragging_) {
        if (dragImage_) dragImage_->DeleteImageList();
        dragging_ = 0;
        if (::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
        f |= kGridMouseDrop;
        // The drag image leaves the screen, then the drag ends.
        CImageList::DragLeave(nullptr);
        // The drag has to end before its image list is deleted.
        CImageList::EndDrag();
        delete dragImage_;
        dragImage_ = nullptr;
    }
    if (squares_) squares_->SetFocusShown(0);
    HandleMouse(f, point.x, point.y);
}

void GridLayerPanel::OnRButtonDown(UINT flags, CPoint point) {
    if (squares_) {
        squares_->SetFocusShown(0);
        // Erase mode must be on before HandleMouse forwards the press to the squares. It stays on
        // until OnRButtonUp.
        squares_->SetEraseMode(1);
    }
    HandleMouse(static_cast<int>(flags), point.x, point.y);
}

void GridLayerPanel::OnRButtonUp(UINT, CPoint) {
    if (squares_) squares_->SetEraseMode(0);
}

// Shows the colour of currentType_ in the colour box. Nothing opens if the manager reports no
// colour for the type, which is a nonzero result. An open box is reused and merely given new
// colours; otherwise a new one is created and registered with the owner, so the next call finds
// it.
void GridLayerPanel::OpenColorBox() {
    QzGridManager* gm = QzGetGridManager();
    if (!gm || !owner_) return;
    WyColor colour;
    if (gm->GetAssociatedColor(currentType_, &colour) != 0) return;
    if (CUIKColorBox* box = owner_->GetColorBox()) {
        box->SetColor(colour.r, colour.g, colour.b);
        box->SetOriginalColor(colour.r, colour.g, colour.b);
        return;
    }
    auto* box = new CUIKColorBox(owner_->GetWindow());
    owner_->SetColorBox(box);
    box->SetMessageHook(owner_);
    box->SetColor(colour.r, colour.g, colour.b);
    box->SetOriginalColor(colour.r, colour.g, colour.b);
    box->Show();
}

// Stores the colour for currentType_ and refreshes what depends on it. The colour belongs to the
// type, not to a layer, so each grid with a layer of that type gets a new texture, even if it
// isn't shown. Without a shown grid only the colour is stored.
void GridLayerPanel::SetTypeColor(float red, float green, float blue) {
    QzGridManager* gm = QzGetGridManager();
    if (!gm) return;
    WyColor colour(red, green, blue, 1.0f);
    gm->SetAssociatedColor(currentType_, &colour);
    QzGrid* grid = GetGrid();
    if (!grid) return;
    Redraw(types_);
    if (grid->GetLayer(currentType_)) {
        Redraw(layers_);
        FillFromGrid(grid, kGridPartSquares);
    }
    if (QzObjectArray* grids = gm->GetGridArray(1))
        for (grids->Reset(); !grids->EndOfList(); grids->Next()) {
            QzObject* o = grids->GetData();
            if (!o || o->GetClassID() != QZCID_GRID) continue;
            auto* g = static_cast<QzGrid*>(o);
            if (!g->GetLayer(currentType_)) continue;
            QzMesh* mesh = g->GetCurrentMesh();
            // The opacity in use is recovered from the top byte of the first vertex colour, so
            // recolouring doesn't reset it: 0x80 gives 128 / 255, about 0.5. A grid without a mesh
            // gets 0.3.
            const float alpha = mesh ? static_cast<float>(mesh->GetVertexColor(0) >> 24) / 255.0f : 0.3f;
            g->DestroyMeshTexture();
            g->ConstructMeshTexture(alpha);
        }
    Invalidate3DViews();
}
