// The mesh setup: its editor and the notifications that keep its lists
// current, the page's items, the dispatch of the view's messages, the display
// options and the refresh of the page.
#include "setups/mesh/MeshSetup.h"

#include <cstdio>
#include <cstdlib>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObject.h"
#include "host/EntityRows.h"
#include "host/Layout3DShortcuts.h"
#include "host/Notifications.h"
#include "setups/base/SetupItems.h"
#include "host/SetupLayout.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"

namespace {

CUIKEditor* MakeMeshEditor() { return new MeshEditor; }
// A static object: constructing it registers the factory under the name by which the editor is
// later asked for.
CUIKEditorRegistration gRegistration("MeshEditor", MakeMeshEditor);

constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF, kLight = 0xC8C8C8, kMid = 0xB0B0B0, kDark = 0x808080;
// Many labels share kLabel, so they are looked up by name and id together. The information boxes
// are found elsewhere by the literal 138, which must change along with kEraser.
constexpr UINT kLabel = 129, kSeparator = 128, kEraser = 138;
// The end of a drag reported by a control of the page.
constexpr UINT kPassedButtonUp = 0x46A;

// The class id passed to GetEditedObject is what allows the static_cast. Callers get null when
// there is no editor or it holds no mesh, and have to check for it.
QzMesh* EditedMesh(SetupEditor* e) {
    QzObject* o = nullptr;
    return e && e->GetEditedObject(&o, kSetupClassMesh) ? static_cast<QzMesh*>(o) : nullptr;
}

// Labels pass false for the last argument and stay at the left; the values of the information
// boxes pass true. Null comes back when the item is not of the expected type, and the calls in
// BuildLines ignore it.
CUIKGraphicItem* Text(CUIKWindow* w, const char* name, const RECT& r, UINT id, int font, bool right) {
    auto* i = dynamic_cast<CUIKGraphicItem*>(w->AddGraphicItem(name, CUIK_GRAPHICITEM_TEXT, r, kBlack, id, nullptr));
    if (!i) return nullptr;
    i->SetBackColor(kLight);
    i->SetFontProperties(font);
    if (right) i->SetXAlign(2);
    return i;
}

// Serves two purposes: a shown frame is a separator line, and a hidden one only marks the area
// that a later wipe clears.
CUIKGraphicItem* Plain(CUIKWindow* w, const char* name, const RECT& r, UINT id, COLORREF color, bool hidden) {
    auto* i = dynamic_cast<CUIKGraphicItem*>(w->AddGraphicItem(name, CUIK_GRAPHICITEM_FRAME, r, color, id, nullptr));
    if (!i) return nullptr;
    i->SetBackColor(color);
    if (hidden) i->Hide();
    return i;
}

// The order of the rows is the meaning of the rows: PageCommand writes the selected index to the
// mesh as the mode, and RefreshValues selects by the mode.
CUIKComboBox* Combo(CUIKWindow* w, const char* name, const RECT& r, UINT id, std::initializer_list<const char*> rows) {
    auto* c = dynamic_cast<CUIKComboBox*>(w->AddGraphicItem(name, CUIK_GRAPHICITEM_COMBOBOX, r, kBlack, id, nullptr));
    if (!c) return nullptr;
    c->SetColors(kLight, kBlack, kLight, kLight, kBlack);
    if (CUIKWinComboBox* cw = c->GetWinComboBox())
        if (CUIKWinEdit* field = cw->GetWinEdit()) {
            // The edit field is made read-only so that a mode can be picked but not typed.
            field->SendMessage(EM_SETREADONLY, 1, 0);
            field->SetColors(kLight, kBlack, kLight, kLight, kBlack);
        }
    for (const char* row : rows) c->AddString(row);
    return c;
}

void UsageList(CUIKWindow* w, const char* name, const RECT& r, UINT id, CWnd* page) {
    auto* list =
        dynamic_cast<CUIKListCtrl*>(w->AddGraphicItem(name, CUIK_GRAPHICITEM_LISTCTRL, r, kBlack, id, nullptr));
    if (!list) return;
    list->SetColors(kMid, kBlack, kMid, kWhite, kDark);
    // The back colour and border belong to the page's graphic item, not to the list control, so
    // the same id is looked up a second time for them.
    if (CUIKGraphicItem* item = w->GetGraphicItem(id)) {
        item->SetBackColor(kBlack);
        item->SetDrawBorder(1);
    }
    if (CWnd* lw = list->GetCWnd()) {
        lw->SetFont(GetUIFont(0), TRUE);
        if (page) lw->SetOwner(page);
    }
    list->SetImageLists(GetMediumImageList(), GetSmallImageList());
}

template <class Action>
void EachView(MeshEditor* editor, Action&& action) {
    // Views of another type fail the cast and are passed over, so an action gets mesh views only.
    for (int i = 0; i < editor->GetSetupViewCount(); ++i)
        if (auto* view = dynamic_cast<MeshSetupView*>(editor->GetSetupView(i))) action(view);
}

// Null while the view has no page, or when the id names something other than a list; the deletion
// handlers rely on this to pass over such views.
CUIKListCtrl* PageList(MeshSetupView* view, UINT id) {
    CUIKWindow* w = view->GetPageWindow();
    return w ? dynamic_cast<CUIKListCtrl*>(w->GetControl(id)) : nullptr;
}

}  // namespace

// The position in this table is tied to the engine's blend factors, which count from 1: row 0,
// "Zero", is factor 1, and row 5, "InvSrcAlpha", is factor 6. Reordering the names would set wrong
// factors.
const char* const kMeshBlendNames[13] = {"Zero",        "One",          "SrcColor",       "InvSrcColor", "SrcAlpha",
                                         "InvSrcAlpha", "DestAlpha",    "InvDestAlpha",   "DestColor",   "InvDestColor",
                                         "SrcAlphaSat", "BothSrcAlpha", "BothInvSrcAlpha"};

// ---------------------------------------------------------------- editor

MeshEditor::MeshEditor(CUIKEntitySet* edited, CUIKWindow* frame) : SetupEditor(edited, frame, kMeshEditorGuid) {
    SetClassID(UIK_CLASS_MESHEDITOR);
    SetName("MeshEditor");
}

// Returning null for other names leaves them without a view. A new view is appended to the
// editor's own view list.
CUIKView* MeshEditor::CreateView(CUIKString name) {
    if (!name.MatchesPrefix("Mesh Setup")) return nullptr;
    auto* view = new MeshSetupView(this, nullptr, 0x41);
    GetViews()->AddTail(view);
    return view;
}

// A deletion is handled in two steps. While the object still exists its class can be asked, so its
// id is remembered if the page shows it; once it is gone, only the id is left to remove rows by.
// The editor's own work needs an edited mesh, so without one it ends after the base class has run.
int MeshEditor::HandleNotification(CUIKNotification* n) {
    if (!n || !GetLive3DLayout()) return 0;
    SetupEditor::HandleNotification(n);
    QzMesh* mesh = EditedMesh(this);
    if (!mesh) return 0;
    const QZ_ID id = NotificationId(n);
    switch (n->GetNotificationID()) {
    case UINotify::ObjectDeleting: {
        QzObject* o = QzGetObject(id);
        if (!o) break;
        // Only the first view holding the list is asked.
        auto firstList = [this](UINT listId) -> CUIKListCtrl* {
            for (int i = 0; i < GetSetupViewCount(); ++i)
                if (auto* v = dynamic_cast<MeshSetupView*>(GetSetupView(i)))
                    if (CUIKListCtrl* list = PageList(v, listId)) return list;
            return nullptr;
        };
        // The lists of all views of this editor are filled from the same mesh, so finding the id
        // in one list is enough to mark it pending.
        if (QzIsChildClassOf(o, kSetupClass3dEntity)) {
            CUIKListCtrl* list = firstList(kMeshUsedBy);
            if (list && list->FindItem(id) >= 0) pendingEntity_ = id;
        } else if (QzIsChildClassOf(o, QZCID_MATERIAL)) {
            CUIKListCtrl* list = firstList(kMeshMaterialsUsed);
            if (!list) break;
            if (list->FindItem(id) >= 0) pendingMaterial_ = id;
            // A material used by a channel alone is missing from "Materials Used", so the mesh
            // itself is asked too; otherwise its channel row would outlive the material.
            if (mesh->GetChannelByMaterial(static_cast<QzMaterial*>(o)) != -1) pendingMaterial_ = id;
        }
        break;
    }
    case UINotify::ObjectsDeleted:
        // Zero means that nothing is pending, so an id of 0 must not count as a match.
        if (id && id == pendingEntity_) {
            EachView(this, [id](MeshSetupView* v) {
                if (CUIKListCtrl* list = PageList(v, kMeshUsedBy)) list->DeleteItemByData(id);
            });
            pendingEntity_ = 0;
        }
        if (id && id == pendingMaterial_) {
            EachView(this, [id](MeshSetupView* v) {
                if (CUIKListCtrl* list = PageList(v, kMeshMaterialsUsed)) {
                    list->DeleteItemByData(id);
                    // The channel rows are read again from the mesh, whereas the usage list only
                    // loses the one row.
                    v->FillChannelList();
                }
            });
            pendingMaterial_ = 0;
        }
        break;
    case UINotify::ObjectChanged: {
        QzObject* o = QzGetObject(id);
        if (!o) break;
        if (QzIsChildClassOf(o, kSetupClass3dEntity)) {
            // The entity may have been renamed, or may have gained or lost the mesh, so the list
            // is filled anew instead of changing one row.
            EachView(this, [](MeshSetupView* v) { v->FillUsedByList(); });
        } else if (QzIsChildClassOf(o, QZCID_MATERIAL)) {
            EachView(this, [](MeshSetupView* v) {
                // A material's name can stand in both lists, so both are refilled.
                v->FillMaterialsUsedList();
                v->FillChannelList();
            });
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------- view

MeshSetupView::MeshSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask)
    : SetupView(editor, window, subSetupMask) {
    SetClassID(UIK_CLASS_MESHSETUPVIEW);
    SetName("Mesh Setup");
    SetPageSize(0, 850, 320);
    for (int i = 0; i < 13; ++i) blendNames_[i] = kMeshBlendNames[i];
    menu_ = new CUIKPopupMenu();
}

// The combo and the channel list go before the page is closed. The list's window may already be
// gone with an earlier page, so it is destroyed only if it still exists, while the C++ object is
// deleted in either case.
MeshSetupView::~MeshSetupView() {
    CloseBlendCombo();
    if (channelList_) {
        if (channelList_->GetSafeHwnd() && ::IsWindow(channelList_->GetSafeHwnd())) channelList_->DestroyWindow();
        delete channelList_;
        channelList_ = nullptr;
    }
    // Named in full because a virtual call made in a destructor does not reach a further derived
    // class anyway.
    MeshSetupView::CloseView();
    if (menu_) menu_->Release();
    menu_ = nullptr;
}

int MeshSetupView::InitializeView() {
    SetupView::InitializeView();
    return 0;
}

int MeshSetupView::CloseView() {
    SetupView::CloseView();
    return 0;
}

QzMesh* MeshSetupView::Edited() { return EditedMesh(GetSetupEditor()); }

// Creates the page's items at fixed page coordinates, then the channel list as a real child
// window. It runs again when the page comes back, so it has to clear away what an earlier build
// left in channelList_.
int MeshSetupView::BuildLines() {
    CUIKWindow* w = GetPageWindow();
    if (!w) return 0;
    RECT client{0, 0, 0, 0};
    w->GetClientRect(&client);
    CWnd* page = w->GetWnd();
    // Done at each build, so that the menu belongs to the current page window; PageCommand is
    // reached only by commands that come from that page.
    if (menu_ && page) menu_->SetOwner(page);
    Plain(w, "Misc Line", RECT{25, 30, 26, 110}, kSeparator, kDark, false);
    // The five pictures belong to check states 0 to 4. State 0 stands for a visible mesh and state
    // 1 for a hidden one.
    setupitems::BitmapButton(w, "Check Visible", RECT{45, 34, 57, 46}, kMid, kMeshVisible, 609, 611, 610, 612, 609);
    Text(w, "Visible", RECT{60, 30, 200, 50}, kLabel, 1, false);
    Text(w, "Texture Wrap", RECT{35, 70, 140, 90}, kLabel, 1, false);
    // The rows stand for wrap modes 0 to 3, so "Both UV" is 3. The item is looked up by kMeshWrap,
    // so the spelling of its name plays no part.
    if (CUIKComboBox* wrap =
            Combo(w, "Warp ComboBox", RECT{140, 70, 205, 80}, kMeshWrap, {"None", "U Only", "V Only", "Both UV"}))
        wrap->SelectString("None");
    Text(w, "Lit Mode", RECT{35, 90, 140, 110}, kLabel, 1, false);
    Combo(w, "Lit ComboBox", RECT{140, 90, 205, 100}, kMeshLit, {"Prelit", "Lit"});
    // The pick-width row lies over the lit-mode row at the same height, from 90 to 110.
    // RefreshPickWidth decides which of the two shows, and this hidden box is the area it wipes.
    Plain(w, "Pick Box", RECT{35, 90, 185, 110}, kEraser, kLight, true);
    Text(w, "Pick Width", RECT{35, 90, 175, 110}, kLabel, 1, false);
    if (auto* edit = dynamic_cast<CUIKEdit*>(w->AddGraphicItem(
            "EditBox", CUIK_GRAPHICITEM_EDIT, RECT{165, 93, 185, 106}, kBlack, kMeshPickWidth, nullptr))) {
        edit->SetColors(kLight, kBlack, kLight, kLight, kBlack);
        edit->SetText("0");
    }
    Text(w, "Mesh Info", RECT{220, 10, 320, 30}, kLabel, 1, false);
    Plain(w, "Mesh Line", RECT{225, 30, 226, 110}, kSeparator, kDark, false);
    Plain(w, "Mesh Info Box", RECT{240, 30, 400, 110}, kEraser, kLight, true);
    Text(w, "Vertices:", RECT{240, 30, 300, 45}, kLabel, 1, false);
    Text(w, "Count", RECT{320, 34, 400, 47}, kMeshVertices, 0, true);
    // "Lines:" and "Faces:" are given the same rectangle, and ShowMeshInfo hides the one that does
    // not fit the mesh's mode.
    Text(w, "Lines:", RECT{240, 45, 300, 60}, kLabel, 1, false);
    Text(w, "Faces:", RECT{240, 45, 300, 60}, kLabel, 1, false);
    Text(w, "Count", RECT{320, 49, 400, 62}, kMeshFaces, 0, true);
    Text(w, "Channels:", RECT{240, 60, 300, 75}, kLabel, 1, false);
    Text(w, "Count", RECT{320, 64, 400, 77}, kMeshChannels, 0, true);
    Text(w, "Type:", RECT{240, 75, 300, 90}, kLabel, 1, false);
    Text(w, "Type", RECT{320, 79, 400, 92}, kMeshType, 0, true);
    Text(w, "Geometry Info (Local)", RECT{420, 10, 620, 30}, kLabel, 1, false);
    Plain(w, "Geometry Line", RECT{425, 30, 426, 110}, kSeparator, kDark, false);
    Plain(w, "Geometry Box", RECT{440, 30, 640, 110}, kEraser, kLight, true);
    Text(w, "Radius:", RECT{440, 30, 500, 45}, kLabel, 1, false);
    Text(w, "Pos", RECT{520, 34, 640, 47}, kMeshRadius, 0, true);
    Text(w, "BBox:", RECT{440, 45, 490, 60}, kLabel, 1, false);
    Text(w, "Min Pos", RECT{490, 49, 640, 62}, kMeshMin, 0, true);
    Text(w, "Max Pos", RECT{490, 64, 640, 77}, kMeshMax, 0, true);
    Text(w, "Barycenter:", RECT{440, 75, 520, 90}, kLabel, 1, false);
    Text(w, "Pos", RECT{520, 79, 640, 92}, kMeshBarycenter, 0, true);
    // Spans the client width measured at the start of this build.
    Plain(w, "Long Line", RECT{0, 120, client.right, 121}, kSeparator, kDark, false);
    Text(w, "Used By", RECT{25, 130, 200, 150}, kLabel, 1, false);
    UsageList(w, "Entities Referenced", RECT{20, 150, 210, 300}, kMeshUsedBy, page);
    Text(w, "Channels", RECT{225, 130, 400, 150}, kLabel, 1, false);
    Text(w, "Materials Used", RECT{655, 130, 830, 150}, kLabel, 1, false);
    UsageList(w, "Current Materials", RECT{650, 150, 840, 300}, kMeshMaterialsUsed, page);

    // The channel list. A list of an earlier build went with its page.
    CloseBlendCombo();
    if (channelList_) {
        if (channelList_->GetSafeHwnd() && ::IsWindow(channelList_->GetSafeHwnd())) channelList_->DestroyWindow();
        delete channelList_;
        channelList_ = nullptr;
    }
    if (!page) return 0;
    auto* list = new CUIKEntityListCtrl;
    // Being a child of the page, the list's window is destroyed with it. If creation fails,
    // channelList_ stays null, and the methods that ask GetChannelList do nothing.
    if (!list->Create(WS_CHILD | WS_BORDER, RECT{225, 150, 633, 300}, page, kMeshChannelList)) {
        delete list;
        return 0;
    }
    list->SetStyle(3);
    list->SetColors(kMid, kBlack, kMid, kWhite, kDark, kLight);
    list->SetColumnCount(4);
    // Column 0 is the row's own name. The cells after it count from 0 again, so "Active" is cell
    // 0, "Src Blend" cell 1 and "Dest Blend" cell 2.
    list->SetColumn(0, "Material Name", 0, 150);
    list->SetColumn(1, "Active", 0, 35);
    list->SetColumn(2, "Src Blend", 0, 110);
    list->SetColumn(3, "Dest Blend", 0, 110);
    list->SetFont(GetUIFont(0), FALSE);
    list->SetColumnCompare(0, CompareEntityRows);
    // This names the column to sort by without sorting yet: rows stand in channel order until a
    // sort is run. After one, a row's index no longer tells its channel.
    list->SetSortColumn(0);
    // The list owns its image list and deletes it with itself.
    auto* eyes = new CImageList;
    eyes->Create(11, 11, ILC_COLOR24 | ILC_MASK, 5, 1);
    CUIKGDIManager* gdi = GetHost()->GetGDIManager();
    if (gdi)
        for (UINT icon : {534u, 535u}) gdi->AddModuleIconOrDefault(*eyes, icon, 11);
    list->SetImageList2(eyes);
    CUIKWindow* frame = GetWindow();
    // The owner is the view's frame, not the page, although the page is the parent.
    if (frame && frame->GetWnd()) list->SetOwner(frame->GetWnd());
    list->ShowWindow(SW_SHOW);
    channelList_ = list;
    return 0;
}

// More than a getter: it drops a list whose window is gone and then returns null. Use it instead
// of channelList_, and do not keep the pointer across a change of page.
CUIKEntityListCtrl* MeshSetupView::GetChannelList() {
    if (!channelList_) return nullptr;
    if (!channelList_->GetSafeHwnd() || !::IsWindow(channelList_->GetSafeHwnd())) {
        // Its window went with the page, and the blend combo's with it: the
        // list is of no further use.
        CloseBlendCombo();
        delete channelList_;
        channelList_ = nullptr;
    }
    return channelList_;
}

// Line meshes have a pick width, other meshes a lit mode, and both rows share one place. The line
// branch hides the lit combo and fills the field; the other hides the field and its label, wipes
// the row and brings the combo back.
void MeshSetupView::RefreshPickWidth() {
    QzMesh* mesh = Edited();
    CUIKWindow* w = GetPageWindow();
    if (!mesh || !w) return;
    auto* edit = dynamic_cast<CUIKEdit*>(w->GetControl(kMeshPickWidth));
    // The lit-mode combo is a window of its own: left shown, it would cover
    // the pick-width row that a line mesh has in its place.
    auto* lit = dynamic_cast<CUIKComboBox*>(w->GetControl(kMeshLit));
    if (mesh->GetLineMode() && edit) {
        if (lit) lit->Hide();
        edit->SetText(setupitems::FormatInt("%d", mesh->GetLinesPickWidth()));
        return;
    }
    CWnd* wnd = w->GetWnd();
    CDC* dc = wnd ? wnd->GetDC() : nullptr;
    if (!dc) return;
    if (CUIKGraphicItem* item = w->GetGraphicItem(kMeshPickWidth)) {
        // Hidden first and drawn afterwards, so that the item is already marked hidden when it is
        // drawn, and later repaints leave it out too.
        item->Hide();
        item->Draw(dc);
    }
    if (edit) {
        edit->Hide();
        edit->Draw();
    }
    if (CUIKGraphicItem* label = w->GetGraphicItem("Pick Width", kLabel)) {
        label->Hide();
        label->Draw(dc);
    }
    setupitems::Wipe(w->GetGraphicItem("Pick Box", kEraser), dc);
    // The wipe takes the row's own "Lit Mode" label with it.
    if (CUIKGraphicItem* label = w->GetGraphicItem("Lit Mode", kLabel)) label->Draw(dc);
    wnd->ReleaseDC(dc);
    // The combo returns last, after the wipe, so that nothing is painted over it. It draws itself
    // and needs no context, which has been released by now.
    if (lit) {
        lit->Show();
        lit->Draw();
    }
}

// Carries the mesh's state to the whole page. It starts with GetChannelList, so a page without a
// living channel list is not refreshed at all.
int MeshSetupView::RefreshValues() {
    if (!GetChannelList()) return 0;
    QzMesh* mesh = Edited();
    CUIKWindow* w = GetPageWindow();
    if (!mesh || !w) return 0;
    setupitems::Mark(w, kMeshVisible, mesh->IsVisible() != 0);
    if (auto* wrap = dynamic_cast<CUIKComboBox*>(w->GetControl(kMeshWrap))) wrap->SetCurSel(mesh->GetWrapMode());
    if (auto* lit = dynamic_cast<CUIKComboBox*>(w->GetControl(kMeshLit))) lit->SetCurSel(mesh->GetLitMode());
    // Comes after the lit combo has been given its mode, since this call may show the combo and
    // draw it.
    RefreshPickWidth();
    ShowMeshInfo();
    ShowGeometryInfo();
    FillUsedByList();
    FillMaterialsUsedList();
    FillChannelList();
    return 0;
}

// ---------------------------------------------------------------- dispatch

void MeshSetupView::PageCommand(UINT id, UINT code, bool* changed) {
    // Takes the commands of the page's controls and those of the popup menus alike. Setting
    // changed makes HandleViewEvent redraw the layout views; opening another setup leaves it
    // alone.
    QzMesh* mesh = Edited();
    CUIKWindow* w = GetPageWindow();
    if (!mesh || !w) return;
    switch (id) {
    case kMeshVisible:
        // The new state is derived from the mesh, not from the box, and the box is then marked
        // from the mesh. If the mesh was hidden elsewhere, the click shows it and the box agrees
        // again.
        mesh->Show(mesh->IsVisible() ? 0 : 1);
        setupitems::Mark(w, kMeshVisible, mesh->IsVisible() != 0);
        *changed = true;
        break;
    case kMeshWrap:
        // A combo sends other codes as well, such as loss of focus; only a new choice may write
        // the mesh.
        if (code == CBN_SELCHANGE) {
            int mode = mesh->GetWrapMode();
            if (auto* combo = dynamic_cast<CUIKComboBox*>(w->GetControl(kMeshWrap))) {
                mode = combo->GetCurSel();
                // GetCurSel gives a negative index when nothing is selected, which is taken as
                // mode 0.
                if (mode < 0) mode = 0;
            }
            mesh->SetWrapMode(static_cast<WYTEXTURE_WRAPMODE>(mode));
            *changed = true;
        }
        break;
    case kMeshLit:
        // Works as for the wrap mode: the selected row is the mode, so "Prelit" is 0 and "Lit" is
        // 1.
        if (code == CBN_SELCHANGE) {
            int mode = mesh->GetLitMode();
            if (auto* combo = dynamic_cast<CUIKComboBox*>(w->GetControl(kMeshLit))) {
                mode = combo->GetCurSel();
                if (mode < 0) mode = 0;
            }
            mesh->SetLitMode(static_cast<WYMESH_LITMODE>(mode));
            *changed = true;
        }
        break;
    case kMeshShowChannelMaterial: {
        CUIKEntityListCtrl* list = GetChannelList();
        // The first selected row is read on the next line, so there has to be one.
        if (!list || list->GetSelectedCount() != 1) break;
        QzObject* material = QzGetObject(list->GetFirstSelectedRow()->object);
        CUIK3DEditorShortcuts* layout = GetLive3DLayout();
        if (material && layout) layout->OpenSetupForObject(material);
        break;
    }
    case kMeshRemoveChannels:
        RemoveSelectedChannels();
        *changed = true;
        break;
    case kMeshShowUsedMaterial:
        OpenUsageSelection(kMeshMaterialsUsed);
        break;
    case kMeshShowEntity:
        OpenUsageSelection(kMeshUsedBy);
        break;
    default:
        break;
    }
}

// The control that sent the notification is told by its id alone, so the window it came through
// does not matter here. Only a double click on the channel list can give a result other than 0.
LRESULT MeshSetupView::OnNotify(NMHDR* nm, bool* changed) {
    const UINT code = nm->code;
    const UINT control = static_cast<UINT>(nm->idFrom);
    switch (code) {
    case static_cast<UINT>(NM_RCLICK):
        if (control == kMeshChannelList) ChannelMenu();
        if (control == kMeshMaterialsUsed || control == kMeshUsedBy) UsageMenu(control);
        return 0;
    case static_cast<UINT>(NM_KEYDOWN):
        if (control == kMeshChannelList && reinterpret_cast<NMKEY*>(nm)->nVKey == VK_DELETE) {
            RemoveChannelByKey();
            *changed = true;
        }
        return 0;
    case static_cast<UINT>(NM_DBLCLK):
        // Closed before anything else, since the double click may open a new combo on another cell
        // or lead away to another setup.
        CloseBlendCombo();
        if (control == kMeshChannelList) return OnChannelDoubleClick();
        if (control == kMeshMaterialsUsed || control == kMeshUsedBy) OpenUsageSelection(control);
        return 0;
    case static_cast<UINT>(NM_CLICK):
        // A click may be the end of a drag. When OnDrop takes it, the click must not also toggle
        // an eye under the cursor.
        if (OnDrop(control) == 1) return 0;
        CloseBlendCombo();
        if (control == kMeshChannelList && OnChannelClick()) *changed = true;
        return 0;
    default:
        return 0;
    }
}

// The base class goes first, and a nonzero answer from it ends the matter. The branches then act
// and record in changed whether the mesh was edited, so that one redraw at the end covers the
// message.
LRESULT MeshSetupView::HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (LRESULT base = SetupView::HandleViewEvent(hook, window, message, wParam, lParam)) return base;
    // From here on both a layout and an edited mesh are assumed.
    if (!GetLive3DLayout() || !Edited()) return 0;
    CUIKWindow* page = GetPageWindow();
    const UINT id = LOWORD(wParam);
    bool changed = false;
    LRESULT result = 0;
    switch (message) {
    case kPassedButtonUp:
        OnDrop(id);
        break;
    case WM_NOTIFY:
        if (auto* nm = reinterpret_cast<NMHDR*>(lParam)) result = OnNotify(nm, &changed);
        break;
    case WM_COMMAND:
        // Commands from the page go to PageCommand, with id 0 ignored. The blend combo's commands
        // are accepted only when they come through another window.
        if (page && window == page) {
            if (id != 0) PageCommand(id, HIWORD(wParam), &changed);
        } else if (id == kMeshBlendCombo && (HIWORD(wParam) == CBN_SELCHANGE || HIWORD(wParam) == CBN_KILLFOCUS)) {
            // Losing focus applies the choice too, and that message can arrive when the combo has
            // been closed already.
            if (blendCombo_) {
                ApplyBlendCombo();
                changed = true;
            }
        }
        break;
    case CUIKWM_VALIDATE:
        if (page && window == page && id == kMeshPickWidth) {
            CString text;
            if (auto* edit = dynamic_cast<CUIKEdit*>(page->GetControl(kMeshPickWidth))) edit->GetText(&text);
            // atoi reads the leading digits and gives 0 for text without any: "12" sets 12, and
            // "wide" sets 0.
            if (QzMesh* mesh = Edited()) mesh->SetLinesPickWidth(std::atoi(static_cast<const char*>(text)));
        }
        break;
    default:
        break;
    }
    // Runs after the mesh has been written, so the views are redrawn with the new values.
    if (changed)
        if (CUIKSetupLayout* layout = GetSetupLayout()) layout->InvalidateLayoutViews();
    return result;
}

// No control is known here, so 0 is passed where HandleViewEvent passes the control's id.
int MeshSetupView::OnLeftButtonUp(UINT) { return OnDrop(0); }
