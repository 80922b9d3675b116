// The mesh setup's material channel list: its rows, the eye cells that switch
// a channel, the blend combo over a blend cell, the menu and the Delete key
// that remove channels, and the drops that add channels or a preview.
//
// A row holds its material's id and the channel it stands for is looked up by
// that material, never by the row's position: positions change when the
// author sorts the list by a header.
#include <cstdio>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "host/Host.h"
#include "host/GlobalHelpers.h"
#include "host/PreviewBitmaps.h"
#include "host/Layout3DShortcuts.h"
#include "setups/mesh/MeshSetup.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"

namespace {

// A cell carries one of these two bits at a time: AddChannelRow sets the one that matches the
// channel's state, and OnChannelClick clears one whenever it sets the other.
constexpr std::uint32_t kEyeOpen = 0x80000, kEyeClosed = 0x20000;
// Erases the background and paints before RedrawWindow returns, so the list shows a change at once
// instead of at the next paint message.
constexpr UINT kRedraw = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;
// DropSet adds no channel once the mesh has this many. FillChannelList does not apply the limit
// and walks whatever count the mesh reports.
constexpr int kMaxChannels = 10;

// Resolves the row's id anew on each call instead of keeping a pointer, so a row whose object
// cannot be found, or is not a material, gives null. A null row is accepted too, which lets
// callers pass a hit test result straight in.
QzMaterial* MaterialOf(CUIKListRow* row) {
    QzObject* o = row ? QzGetObject(row->object) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_MATERIAL) ? static_cast<QzMaterial*>(o) : nullptr;
}

void RedrawList(CUIKEntityListCtrl* list) {
    if (list) list->RedrawWindow(nullptr, nullptr, kRedraw);
}

}  // namespace

// Rebuilds the rows from the mesh in channel order. The blend combo goes first because it lies
// over a cell of a row that is about to be deleted. AddChannelRow does not repaint, so one redraw
// at the end covers all rows.
void MeshSetupView::FillChannelList() {
    QzMesh* mesh = Edited();
    CUIKEntityListCtrl* list = GetChannelList();
    if (!mesh || !list) return;
    CloseBlendCombo();
    list->DeleteAllRows(FALSE);
    for (int i = 0; i < mesh->GetChannelCount(); ++i) AddChannelRow(i);
    RedrawList(list);
}

// Appends the row of one channel; the caller passes a valid index, as only an empty mesh is caught
// here.
void MeshSetupView::AddChannelRow(int index) {
    CUIKEntityListCtrl* list = GetChannelList();
    QzMesh* mesh = Edited();
    if (!list || !mesh || mesh->GetChannelCount() == 0) return;
    QzMaterial* material = mesh->GetChannelMaterial(index);
    // Such a channel gets no row, so the list can be shorter than the channel count. If channel 1
    // of 0, 1 and 2 is skipped, the second row stands for channel 2, another reason to look
    // channels up by material.
    if (!material || (material->GetBeObjectFlags() & 0x400)) return;
    const int source = mesh->GetChannelSourceBlend(index), dest = mesh->GetChannelDestBlend(index);
    CUIKListRow* row = list->InsertObjectRow(material->GetID(), nullptr, 1);
    if (!row) return;
    // The list takes the cells it is given.
    auto* eye = new CUIKListCell;
    eye->flags |= UIK_CELL_IMAGE | (mesh->IsChannelActive(index) ? kEyeOpen : kEyeClosed);
    eye->image = 1;
    eye->image2 = 0;
    eye->image3 = 0;
    list->SetCell(row, 0, eye);
    // A factor the engine cannot name shows an empty cell.
    auto name = [](int blend) { return blend >= 1 && blend <= 13 ? kMeshBlendNames[blend - 1] : ""; };
    // Cell 1 holds the source factor and cell 2 the destination factor, the numbering that
    // OnChannelDoubleClick and ApplyBlendCombo rely on. Factor 5, for example, shows
    // kMeshBlendNames[4].
    for (int cell : {1, 2}) {
        auto* text = new CUIKListCell;
        text->flags |= 0x22;
        text->SetText(name(cell == 1 ? source : dest));
        list->SetCell(row, cell, text);
    }
}

// Gives -1 when there is no mesh, no row or no material behind the row; callers test for a
// negative index before they touch the mesh.
int MeshSetupView::ChannelOfRow(CUIKListRow* row) {
    QzMesh* mesh = Edited();
    QzMaterial* material = MaterialOf(row);
    return mesh && material ? mesh->GetChannelByMaterial(material) : -1;
}

// Leaves -2 in the cell when no row is hit, a value distinct from -1 for the row's own column and
// from 0 upward for the added cells.
CUIKListRow* MeshSetupView::RowAtCursor(int* cell) {
    CUIKEntityListCtrl* list = GetChannelList();
    *cell = -2;
    if (!list) return nullptr;
    POINT p{0, 0};
    ::GetCursorPos(&p);
    // The cursor position comes in screen coordinates, while the hit test is given the list's
    // client coordinates.
    list->ScreenToClient(&p);
    int column = -1;
    std::uint32_t flags = 0;
    CUIKListRow* row = list->HitTest(p.x, p.y, &column, &flags);
    if (!row) return nullptr;
    // The hit test answers the cell: -1 for the row's own column.
    *cell = column;
    return row;
}

// Toggles the channel when the click hits its eye cell. The result is true only if a channel was
// switched.
bool MeshSetupView::OnChannelClick() {
    QzMesh* mesh = Edited();
    CUIKEntityListCtrl* list = GetChannelList();
    if (!mesh || !list) return false;
    int cell = -2;
    CUIKListRow* row = RowAtCursor(&cell);
    const int index = ChannelOfRow(row);
    if (!row || index < 0 || cell != 0) return false;
    // Starts from the cell's present flags so that the other bits, such as the image flag, survive
    // the switch.
    std::uint32_t flags = list->GetCellFlags(row, 0);
    if (mesh->IsChannelActive(index))
        flags = (flags | kEyeClosed) & ~kEyeOpen;
    else
        flags = (flags | kEyeOpen) & ~kEyeClosed;
    list->SetCellFlags(row, 0, flags);
    RedrawList(list);
    // The eye flags above were chosen from the state before this call: an active channel got the
    // closed eye and is switched off here. Toggling first would turn the picture round.
    mesh->ActivateChannel(index, mesh->IsChannelActive(index) ? 0 : 1);
    return true;
}

// On the row's own column this opens the material's setup; on a blend cell it lays a combo over
// the cell. The result is 0 if no channel row was hit and 1 otherwise, even for the eye cell,
// where nothing is done.
LRESULT MeshSetupView::OnChannelDoubleClick() {
    QzMesh* mesh = Edited();
    CUIKEntityListCtrl* list = GetChannelList();
    if (!mesh || !list) return 0;
    int cell = -2;
    CUIKListRow* row = RowAtCursor(&cell);
    const int index = ChannelOfRow(row);
    if (!row || index < 0) return 0;
    QzMaterial* material = MaterialOf(row);
    if (cell == -1) {
        CUIK3DEditorShortcuts* layout = GetLive3DLayout();
        if (material && layout) layout->OpenSetupForObject(material);
    } else if (cell == 1 || cell == 2) {
        RECT r{0, 0, 0, 0};
        // The list's columns count the row's own column as 0, so cell 1 is column 2.
        list->GetCellRect(row, cell + 1, &r, FALSE);
        auto* combo = new CUIKWinComboBox;
        if (!combo->Create(WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, r, list, kMeshBlendCombo)) {
            delete combo;
            return 1;
        }
        blendCombo_ = combo;
        combo->CComboBox::SetFont(GetUIFont(0), TRUE);
        combo->CUIKControl::SetColors(0x808080, 0xFFFFFF, 0x808080, 0xFFFFFF, 0x808080);
        // The height of a drop-down combo includes its opened list. A cell 18 pixels high gives
        // 180 pixels in all, most of it for the names.
        combo->MoveWindow(r.left, r.top, r.right - r.left, 10 * (r.bottom - r.top));
        combo->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        for (const CUIKString& name : blendNames_) combo->AddString(name);
        combo->ShowWindow(SW_SHOW);
        const int blend = cell == 1 ? mesh->GetChannelSourceBlend(index) : mesh->GetChannelDestBlend(index);
        // Factors start at 1 and entries at 0, so factor 5 selects entry 4. A factor of 0 gives
        // -1, which leaves the combo without a selection.
        combo->SetCurSel(blend - 1);
        combo->RedrawWindow(nullptr, nullptr, kRedraw);
        combo->SetFocus();
        blendColumn_ = cell;
        blendChannel_ = index;
        // ApplyBlendCombo finds the channel again through this id, since the index stored above
        // can go stale while the combo is open.
        blendMaterial_ = material ? material->GetID() : 0;
    }
    return 1;
}

void MeshSetupView::CloseBlendCombo() {
    if (!blendCombo_) return;
    CUIKWinComboBox* combo = blendCombo_;
    // Forgotten before the window is destroyed, because destroying it can send messages back into
    // the page. A nested call then finds no combo and returns, instead of deleting it twice.
    blendCombo_ = nullptr;
    if (combo->GetSafeHwnd() && ::IsWindow(combo->GetSafeHwnd())) combo->DestroyWindow();
    delete combo;
}

// Writes the combo's choice to the mesh and to the row's cell, and leaves the combo open; closing
// it is up to the caller.
void MeshSetupView::ApplyBlendCombo() {
    QzMesh* mesh = Edited();
    CUIKEntityListCtrl* list = GetChannelList();
    if (!mesh || !list || !blendCombo_ || !blendCombo_->GetSafeHwnd()) return;
    const int sel = static_cast<int>(blendCombo_->SendMessage(CB_GETCURSEL, 0, 0));
    // The channel and row of the edited material: a sort or a removal since
    // the combo opened moves neither.
    QzMaterial* material = static_cast<QzMaterial*>(QzGetObject(blendMaterial_));
    const int channel =
        material && QzIsChildClassOf(material, QZCID_MATERIAL) ? mesh->GetChannelByMaterial(material) : -1;
    CUIKListRow* row = channel >= 0 ? list->FindObjectRow(blendMaterial_, nullptr) : nullptr;
    // Without a selection the combo answers -1. The row is also missing if the material is gone or
    // no longer has a channel, and then nothing is written.
    if (sel < 0 || sel >= 13 || !row) return;
    blendChannel_ = channel;
    if (blendColumn_ == 2) {
        // Entry 4 stores factor 5, the reverse of the step that preselected the entry.
        mesh->SetChannelDestBlend(channel, sel + 1);
        list->SetCellText(row, 2, blendNames_[sel]);
    } else if (blendColumn_ == 1) {
        mesh->SetChannelSourceBlend(channel, sel + 1);
        list->SetCellText(row, 1, blendNames_[sel]);
    }
    RedrawList(list);
}

// The menu is rebuilt each time, since its wording and item states follow the selection: the setup
// entry is meant for exactly one row, the removal for one or more.
void MeshSetupView::ChannelMenu() {
    CUIKEntityListCtrl* list = GetChannelList();
    if (!list || !menu_) return;
    const int n = list->GetSelectedCount();
    CUIKString remove("Remove Channel");
    if (n > 1) remove += "s";
    menu_->RemoveAllItems();
    menu_->AddItem("Show Material Setup", kMeshShowChannelMaterial, FALSE, FALSE, n != 1);
    menu_->AddSeparator();
    menu_->AddItem(remove, kMeshRemoveChannels, FALSE, FALSE, n == 0);
    POINT p{0, 0};
    ::GetCursorPos(&p);
    menu_->Track(p.x, p.y);
}

void MeshSetupView::RemoveSelectedChannels() {
    QzMesh* mesh = Edited();
    CUIKEntityListCtrl* list = GetChannelList();
    if (!mesh || !list) return;
    CloseBlendCombo();
    // The selection shrinks as rows go: walk a copy.
    const std::vector<CUIKListRow*> selected = list->GetSelection();
    for (CUIKListRow* row : selected) {
        QzMaterial* material = MaterialOf(row);
        if (!material) continue;
        // Removal goes by material, so it does not matter that the remaining channels may be
        // renumbered after each pass.
        mesh->RemoveChannel(material);
        list->DeleteRow(row, TRUE);
    }
    RedrawList(list);
    ShowMeshInfo();
}

// Acts on a single selected row only; with none or several selected the key does nothing.
void MeshSetupView::RemoveChannelByKey() {
    QzMesh* mesh = Edited();
    CUIKEntityListCtrl* list = GetChannelList();
    if (!mesh || !list || list->GetSelectedCount() != 1) return;
    CUIKListRow* row = list->GetFirstSelectedRow();
    QzMaterial* material = MaterialOf(row);
    if (!material) return;
    CloseBlendCombo();
    mesh->RemoveChannel(material);
    list->DeleteRow(row, TRUE);
    RedrawList(list);
}

// The page and list are checked before the drag is ended, so a page that cannot take the set
// leaves the drag alone. The control id is not used, as DropSet decides by the cursor position.
// DropSet also takes over the release of the set.
int MeshSetupView::OnDrop(UINT) {
    if (!Edited() || !GetChannelList()) return 0;
    CUIKMainWindow* main = GetHost()->GetMainWindow();
    CUIKEntitySet* set = nullptr;
    if (!main || !main->EndDrag(&set, nullptr, nullptr) || !set) return 0;
    return DropSet(set);
}

int MeshSetupView::DropSet(CUIKEntitySet* set) {
    QzMesh* mesh = Edited();
    CUIKEntityListCtrl* list = GetChannelList();
    if (!mesh || !list) {
        if (set) set->Release();
        return 0;
    }
    if (!set) return 0;
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    RECT listRect{0, 0, 0, 0};
    list->GetWindowRect(&listRect);
    const bool overList = ::PtInRect(&listRect, cursor) != 0;
    bool added = false, tookBitmap = false;
    // A set dragged from this very view is released without any change.
    if (set->GetSource() != this) {
        for (set->Rewind(); !set->IsAtEnd(); set->Next()) {
            SetLevelModified(1);
            CUIKEntity* entity = set->GetCurrent();
            if (!entity) continue;
            // A bitmap is taken wherever on the page it is dropped; only materials have to land on
            // the list.
            if (entity->GetInfoText() == "Bitmap" && entity->GetBitmap()) {
                CUIKWindow* frame = GetWindow();
                CUIKGraphicItem* item = frame ? frame->GetGraphicItem(kIdSnapshot) : nullptr;
                if (!item) {
                    set->Release();
                    return 0;
                }
                RECT c{0, 0, 0, 0};
                frame->GetClientRect(&c);
                CBitmap* bitmap = entity->GetBitmap();
                BITMAP info{};
                bitmap->GetBitmap(&info);
                // The snapshot takes the bitmap's own size with its corner at 15, 26 in the client
                // area: a 64 by 64 bitmap spans 15 to 79 across and 26 to 90 down.
                frame->SetGraphicItemRect(kIdSnapshot, 15, c.top + 26, 15 + info.bmWidth, c.top + 26 + info.bmHeight);
                item->SetBitmap(bitmap, 0);
                SetPreviewBitmap(mesh->GetID(), bitmap);
                // The snapshot item and the preview have been handed this bitmap, so the entity
                // lets go of it before the set is released.
                entity->SetBitmap(nullptr);
                CWnd* wnd = frame->GetWnd();
                CDC* dc = wnd && wnd->GetSafeHwnd() ? wnd->GetDC() : nullptr;
                if (!dc) {
                    PrintStatus("Resources low, you should save your level & quit", 1);
                    set->Release();
                    return 0;
                }
                item->Draw(dc);
                wnd->ReleaseDC(dc);
                tookBitmap = true;
                continue;
            }
            QzObject* o = entity->GetQzObject();
            // A full mesh skips the entry rather than ending the loop, so a later bitmap in the
            // set is still taken. With 9 channels and three new materials dropped, the first
            // becomes the tenth and the other two are passed over.
            if (!QzIsChildClassOf(entity->GetQzClassID(), QZCID_MATERIAL) || !overList || !o ||
                !QzIsChildClassOf(o, QZCID_MATERIAL) || mesh->GetChannelCount() == kMaxChannels)
                continue;
            auto* material = static_cast<QzMaterial*>(o);
            bool present = false;
            for (int i = 0; i < mesh->GetChannelCount(); ++i)
                if (mesh->GetChannelMaterial(i) == material) present = true;
            // A material gets at most one channel through a drop. Rows find their channel by
            // material, so a second channel with the same one could not be told apart.
            if (present) continue;
            const int index = mesh->AddChannel(material, 1);
            // The channel must exist first, because the row reads its blend factors and active
            // state from the mesh.
            AddChannelRow(index);
            RedrawList(list);
            ActivateTab();
            added = true;
        }
    }
    set->Release();
    // The info box is refreshed once for the whole set; a bitmap alone does not need it.
    if (added) {
        ShowMeshInfo();
        return 1;
    }
    return tookBitmap ? 1 : 0;
}
