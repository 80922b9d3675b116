// The 3D object setup: the title rule, the editor's upkeep of names and
// deletions, the page with its object list and current mesh panel, the
// list's commands and context menu, and mesh drops.
#include "setups/object3d/Object3DSetup.h"

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzMesh.h"
#include "host/Host.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "host/Layout3DShortcuts.h"
#include "host/Notifications.h"
#include "setups/base/SetupItems.h"
#include "host/SetupLayout.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKWindow.h"

using namespace setupitems;

namespace {

// Factory handed to the registration below. Both constructor arguments default to null, so the
// editor starts without an edited set or a frame.
CUIKEditor* MakeObject3DEditor() { return new Object3DEditor; }
// Constructed during static initialisation, which registers the factory under the same name the
// editor's constructor gives itself.
CUIKEditorRegistration gRegistration("3DObjectEditor", MakeObject3DEditor);

constexpr std::uint32_t kHelperObject = 0x400;
// Entity flag that turns a plain 3D entity's title into "Frame Setup"; Object3DTitleOf tests it
// only on the exact entity class.
constexpr std::uint32_t kFrameFlag = 0x2;
constexpr UINT kPassedButtonUp = 0x46A;
constexpr const char* kResourcesLow = "Resources low, you should save your level & quit";

// Shared by all 3D object views and written at the end of RefreshValues. It starts at 0, so the
// first refresh finds no previous character and asks for no repaint.
QZ_CLASSID gLastShownClass = 0;

// The class test must come before the cast, since the flags are read from a QzBeObject. A null
// object counts as no helper, so callers that care about null test it themselves.
bool IsHelper(QzObject* o) {
    return o && QzIsChildClassOf(o, QZCID_BEOBJECT) &&
           (static_cast<QzBeObject*>(o)->GetBeObjectFlags() & kHelperObject);
}

// Null-tolerant class test: a null object derives from nothing. The static casts in this file lean
// on it or on the class filter of GetEditedObject.
bool Derives(QzObject* o, QZ_CLASSID c) { return o && QzIsChildClassOf(o, c); }

CUIKString RowText(QzObject* o) {
    CUIKString text;
    text.Format("%s (%s)", GetObjectDisplayName(o), GetObjectClassDisplayName(o));
    return text;
}

// The objects of the selected items that still exist, in selection order.
std::vector<QzObject*> SelectedObjects(CUIKListCtrl* list) {
    std::vector<QzObject*> objects;
    const int n = list ? list->GetSelectedCount() : 0;
    if (n <= 0) return objects;
    // Slots start at -1, so one that the list does not fill is skipped below instead of being read
    // as item 0.
    std::vector<int> items(static_cast<size_t>(n), -1);
    list->GetSelectedItems(items.data());
    // Items carry object ids, not pointers. Looking the id up again lets an item whose object is
    // gone yield null and drop out, so the result can be shorter than the selection, even empty.
    for (int i : items)
        if (QzObject* o = i >= 0 ? QzGetObject(static_cast<QZ_ID>(list->GetItemData(i))) : nullptr)
            objects.push_back(o);
    return objects;
}

// Sets an item's visibility and draws it at once on the caller's device context. A missing item is
// ignored, so callers pass lookup results straight in.
void ShowItem(CUIKGraphicItem* item, bool show, CDC* dc) {
    if (!item) return;
    if (show)
        item->Show();
    else
        item->Hide();
    item->Draw(dc);
}

}  // namespace

// Decides by exact class first, so a class derived from character or grid keeps the general title.
// The mesh test afterwards can only turn meshShown off: a frame without meshes gives "Frame Setup"
// and false, and a character stays false even if it holds a mesh.
Object3DTitle Object3DTitleOf(QzObject* object) {
    if (!object) return {"3D Object Setup", false};
    const QZ_CLASSID cls = object->GetClassID();
    Object3DTitle t{"3D Object Setup", true};
    if (cls == kSetupClass3dEntity && (static_cast<Qz3dEntity*>(object)->GetFlags() & kFrameFlag))
        t = {"Frame Setup", true};
    else if (cls == kSetupClassCharacter)
        t = {"Character Setup", false};
    else if (cls == kSetupClassBodyPart)
        t = {"Bodypart Setup", true};
    else if (cls == kSetupClassGrid)
        t = {"Grid Setup", false};
    if (Derives(object, kSetupClass3dEntity)) {
        auto* e = static_cast<Qz3dEntity*>(object);
        // Both conditions matter: an entity with three meshes but no current one still counts as
        // showing none.
        if (e->GetMeshCount() == 0 || !e->GetCurrentMesh()) t.meshShown = false;
    }
    return t;
}

// ---------------------------------------------------------------- editor

Object3DEditor::Object3DEditor(CUIKEntitySet* edited, CUIKWindow* frame)
    : SetupEditor(edited, frame, kObject3DEditorGuid) {
    SetClassID(UIK_CLASS_OBJECT3DEDITOR);
    SetName("3DObjectEditor");
}

// Answers only names that match the "3D Object Setup" prefix, and null tells the caller that this
// editor has no such view. The new view starts without a window and is appended to the editor's
// view list before it is returned.
CUIKView* Object3DEditor::CreateView(CUIKString name) {
    if (!name.MatchesPrefix("3D Object Setup")) return nullptr;
    auto* view = new Object3DSetupView(this, nullptr, 0x41);
    GetViews()->AddTail(view);
    return view;
}

// Replays a notification to the base class as a SetupRefresh about the edited object. It works on
// a copy, so the caller's notification keeps its id and data, and the qualified call goes to the
// base directly without re-entering the switch in HandleNotification.
void Object3DEditor::RefreshAll(CUIKNotification* n, QzObject* edited) {
    CUIKNotification copy(*n);
    copy.SetNotificationID(UINotify::SetupRefresh);
    copy.SetData(edited);
    SetupEditor::HandleNotification(&copy);
}

// The base class handles the notification first, then the switch adds what the object list, mesh
// panel and title need. Deletion takes two passes that share pendingEntry_ and pendingCharacter_:
// ObjectDeleting stores an id, ObjectsDeleted compares against it and clears it. The result is 0
// in all cases.
int Object3DEditor::HandleNotification(CUIKNotification* n) {
    if (!n) return 0;
    SetupEditor::HandleNotification(n);
    QzObject* edited = nullptr;
    // Without an edited 3D entity there is nothing to keep in step, and the casts of the edited
    // object further down rely on this filter.
    if (!GetEditedObject(&edited, kSetupClass3dEntity)) return 0;
    // Runs a step on this editor's 3D object views; the dynamic_cast passes over null entries and
    // views of another kind.
    auto eachView = [this](auto step) {
        for (int i = 0; i < GetSetupViewCount(); ++i)
            if (auto* view = dynamic_cast<Object3DSetupView*>(GetSetupView(i))) step(view);
    };
    const bool character = Derives(edited, kSetupClassCharacter);
    const bool bodyPart = Derives(edited, kSetupClassBodyPart);
    switch (n->GetNotificationID()) {
    case UINotify::SetupOpened: {
        // An opening that concerns some other object must not change the title here.
        if (NotificationObject(n) != edited) break;
        const Object3DTitle t = Object3DTitleOf(edited);
        eachView([&t](Object3DSetupView* v) {
            const DWORD flags = v->GetLineFlags();
            // The flag is negative: set, it suppresses "Set as Unit". A plain entity with a
            // current mesh has meshShown true, so the bit is cleared and the other line flags
            // stay; a grid gets the bit set. The button update has to follow, since it works from
            // the new flags.
            v->SetLineFlags(t.meshShown ? (flags & ~static_cast<DWORD>(kLineNoSetAsUnit)) : (flags | kLineNoSetAsUnit));
            v->UpdateSetAsUnitButton();
            v->SetName(t.title);
        });
        break;
    }
    case UINotify::ObjectDeleting: {
        const QZ_ID doomed = NotificationId(n);
        QzObject* o = QzGetObject(doomed);
        if (!o) break;
        // A character that goes away matters to a body part only if it is its own. The break also
        // keeps characters out of the list search below.
        if (bodyPart && Derives(o, kSetupClassCharacter)) {
            if (static_cast<QzBodyPart*>(edited)->GetCharacter() == o) pendingCharacter_ = doomed;
            break;
        }
        // Narrows the search to what the list can hold: body parts for a character, meshes for
        // other entities. For a body part the test is wider, and FindItem on the id has the last
        // word.
        const bool search = (character && Derives(o, kSetupClassBodyPart)) ||
                            (bodyPart && !Derives(o, kSetupClassCharacter)) ||
                            (!character && !bodyPart && Derives(o, QZCID_MESH));
        if (!search) break;
        // One view listing the object is enough, so the loop stops once the id is stored; the
        // entry is later removed from each view.
        for (int i = 0; i < GetSetupViewCount() && pendingEntry_ != doomed; ++i)
            if (auto* v = dynamic_cast<Object3DSetupView*>(GetSetupView(i)))
                if (CUIKListCtrl* list = v->GetObjectList())
                    if (list->FindItem(doomed) >= 0) pendingEntry_ = doomed;
        break;
    }
    case UINotify::ObjectsDeleted: {
        const QZ_ID gone = NotificationId(n);
        // The test for a nonzero id is needed because 0 also means that nothing is pending;
        // without it a notification without an id would match.
        if (gone && gone == pendingEntry_) {
            eachView([gone, character](Object3DSetupView* v) {
                if (CUIKListCtrl* list = v->GetObjectList()) {
                    // Removal goes by the stored id because the object itself may no longer be
                    // reachable. A character has no mesh panel, so only the others update theirs.
                    list->DeleteItemByData(gone);
                    if (!character) v->UpdateCurrentMeshPanel();
                }
            });
            pendingEntry_ = 0;
        }
        if (gone && gone == pendingCharacter_) {
            // The body part's page shows its character's name, so losing the character calls for a
            // full refresh rather than a list update.
            RefreshAll(n, edited);
            pendingCharacter_ = 0;
        }
        break;
    }
    case UINotify::ObjectChanged: {
        QzObject* o = QzGetObject(NotificationId(n));
        if (!o) break;
        // The branches run from the narrowest case to the widest and the first match wins. A
        // changed character refreshes the whole page of its body part, since its name stands
        // outside the list; a changed mesh or part only needs the list refilled, and for meshes
        // the panel too.
        if (bodyPart && Derives(o, kSetupClassCharacter)) {
            RefreshAll(n, edited);
        } else if (bodyPart && Derives(o, QZCID_MESH)) {
            eachView([](Object3DSetupView* v) {
                v->FillObjectList();
                v->UpdateCurrentMeshPanel();
            });
        } else if (character && Derives(o, kSetupClass3dEntity)) {
            eachView([](Object3DSetupView* v) { v->FillObjectList(); });
        } else if (Derives(o, QZCID_MESH)) {
            eachView([](Object3DSetupView* v) {
                v->FillObjectList();
                v->UpdateCurrentMeshPanel();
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

Object3DSetupView::Object3DSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask)
    : SetupView(editor, window, subSetupMask), menu_(new CUIKPopupMenu()) {
    SetClassID(UIK_CLASS_OBJECT3DSETUPVIEW);
    SetName("3D Object Setup");
    // "Set as Unit" starts suppressed; the editor lifts that at SetupOpened once it knows that a
    // mesh shows.
    SetLineFlags(kLinePosition | kLineOrientation | kLineScale | kLineNoSetAsUnit);
    // The lowest items built in BuildLines end at 260, so a height of 270 leaves a margin of 10.
    SetPageSize(0, 800, 270);
}

// Closes through the base class by qualified name, then gives up what this view owns. The menu
// exists from construction on; the list is present only if BuildLines had to make one.
Object3DSetupView::~Object3DSetupView() {
    SetupView::CloseView();
    if (ownList_) ownList_->Release();
    ownList_ = nullptr;
    if (menu_) menu_->Release();
    menu_ = nullptr;
}

int Object3DSetupView::InitializeView() {
    SetupView::InitializeView();
    return 0;
}

int Object3DSetupView::CloseView() {
    SetupView::CloseView();
    return 0;
}

// Prefers the control the page window made for the item and falls back to the view's own list,
// which counts only while its window handle exists. A null result therefore also covers a page
// that is not built, and callers must expect it.
CUIKListCtrl* Object3DSetupView::GetObjectList() const {
    CUIKWindow* w = GetPageWindow();
    if (!w) return nullptr;
    if (auto* made = dynamic_cast<CUIKListCtrl*>(w->GetControl(kObjList))) return made;
    return ownList_ && ownList_->GetWindow() && ownList_->GetWindow()->GetSafeHwnd() ? ownList_ : nullptr;
}

QZ_CLASSID Object3DSetupView::GetLastShownClass() { return gLastShownClass; }

// Creates the page's items once with placeholder texts; RefreshValues and the methods it calls
// fill, show or hide them later. Without an edited entity or a page window only the transform
// lines are built.
int Object3DSetupView::BuildLines() {
    BuildTransformLines();
    QzObject* entity = nullptr;
    CUIKWindow* w = GetPageWindow();
    if (!GetEditedObject(&entity, kSetupClass3dEntity) || !w) return 0;
    const COLORREF p1 = GetUIColor(1), p3 = GetUIColor(3), p7 = GetUIColor(7);
    // Adds a text item and fetches it again by name and id together, because the four captions
    // share kObjCaptions and the id alone would not tell them apart. An align of 0 leaves the
    // item's alignment untouched.
    auto label = [&](const char* name, const RECT& r, UINT id, int font, int align) {
        w->AddGraphicItem(name, CUIK_GRAPHICITEM_TEXT, r, p7, id, nullptr);
        if (CUIKGraphicItem* i = w->GetGraphicItem(name, id)) {
            i->SetBackColor(p1);
            i->SetFontProperties(font);
            if (align) i->SetXAlign(align);
        }
    };
    // The two boxes and the separating line share kObjListArea, so later lookups need the name as
    // well. The hidden boxes are not meant to be seen: the refresh code passes them to Wipe to
    // mark the region to clear.
    auto area = [&](const char* name, const RECT& r, COLORREF c, bool hidden) {
        w->AddGraphicItem(name, CUIK_GRAPHICITEM_FRAME, r, c, kObjListArea, nullptr);
        if (CUIKGraphicItem* i = w->GetGraphicItem(name, kObjListArea)) {
            i->SetBackColor(c);
            if (hidden) i->Hide();
        }
    };
    area("3D Entity Box", RECT{20, 110, 410, 260}, p1, true);
    label("Object Meshes", RECT{20, 110, 200, 130}, kObjListLabel, 1, 0);
    // A list kept from an earlier build belongs to this view and must be released before its
    // pointer is replaced.
    if (ownList_) ownList_->Release();
    ownList_ = nullptr;
    auto* list = dynamic_cast<CUIKListCtrl*>(
        w->AddGraphicItem("Current Meshes", CUIK_GRAPHICITEM_LISTCTRL, RECT{20, 130, 210, 260}, p7, kObjList, nullptr));
    // Used only when the framework returned no list control. The view then holds the list in
    // ownList_, which is what GetObjectList falls back to and what the destructor releases.
    if (!list) list = ownList_ = new CUIKListCtrl(RECT{20, 130, 210, 260}, p7, w, kObjList);
    if (list) {
        // Items stand at the index of their object.
        list->SetUnsorted();
        list->SetColors(GetUIColor(2), p7, GetUIColor(2), GetUIColor(0), p3);
        if (CUIKGraphicItem* item = w->GetGraphicItem(kObjList)) {
            item->SetBackColor(p7);
            item->SetDrawBorder(1);
        }
        // The menu gets the page window as owner; its items use the command ids that
        // HandleViewEvent switches on.
        if (menu_) menu_->SetOwner(w);
        if (CUIKWinListCtrl* lw = list->GetWindow()) {
            if (w->GetWnd()) lw->SetOwner(w->GetWnd());
            lw->CWnd::SetFont(GetUIFont(0), TRUE);
        }
        list->SetImageLists(GetMediumImageList(), GetSmallImageList());
        // Stays hidden until a refresh knows the edited class, since a grid shows no list.
        list->Hide();
    }
    label("Current Mesh", RECT{220, 110, 320, 130}, kObjMeshLabel, 1, 0);
    area("Current Mesh Line", RECT{225, 130, 226, 260}, p3, false);
    area("Current Mesh Box", RECT{230, 130, 410, 260}, p1, true);
    label("None", RECT{240, 130, 400, 150}, kObjMeshName, 3, 1);
    label("Vertices:", RECT{240, 160, 300, 175}, kObjCaptions, 1, 0);
    label("Count", RECT{320, 164, 400, 177}, kObjVertexCount, 0, 2);
    label("Faces:", RECT{240, 175, 300, 190}, kObjCaptions, 1, 0);
    label("Count", RECT{320, 179, 400, 192}, kObjFaceCount, 0, 2);
    label("Channels:", RECT{240, 190, 300, 205}, kObjCaptions, 1, 0);
    label("Count", RECT{320, 194, 400, 207}, kObjChannelCount, 0, 2);
    label("Type:", RECT{240, 205, 300, 230}, kObjCaptions, 1, 0);
    label("Type", RECT{320, 209, 400, 222}, kObjMeshType, 0, 2);
    // The character items are built for each entity, whatever its class. RefreshValues shows them
    // for a body part and hides them otherwise.
    label("Character :", RECT{420, 108, 500, 130}, kObjCharacterLabel, 1, 0);
    w->AddGraphicItem("Show Character Setup", CUIK_GRAPHICITEM_BUTTON, RECT{500, 110, 517, 127}, p7, kObjShowCharacter,
                      "Show Character Setup");
    if (auto* b = dynamic_cast<CUIKButton*>(w->GetControl(kObjShowCharacter))) {
        b->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
        b->LoadBitmaps(1145, 1141, 1142, 1142, 1145);
    }
    w->AddGraphicItem("Character Name Box", CUIK_GRAPHICITEM_FRAME, RECT{420, 108, 620, 135}, p1, kObjCharacterBox,
                      nullptr);
    if (CUIKGraphicItem* i = w->GetGraphicItem("Character Name Box", kObjCharacterBox)) {
        i->SetBackColor(p1);
        i->Hide();
    }
    label("Character Name", RECT{520, 111, 620, 132}, kObjCharacterName, 0, 0);
    return 0;
}

// Refills the list from the entity's meshes. The cast is unchecked, so the caller must pass a 3D
// entity. Each row stores the mesh id, which SelectedObjects and the editor's deletion handling
// use to find it again.
void Object3DSetupView::ListMeshes(QzObject* edited, bool skipHelpers) {
    CUIKListCtrl* list = GetObjectList();
    if (!list) return;
    list->Clear();
    auto* e = static_cast<Qz3dEntity*>(edited);
    for (int i = 0; i < e->GetMeshCount(); ++i) {
        QzMesh* m = e->GetMesh(i);
        if (m && !(skipHelpers && IsHelper(m))) list->InsertItem(i, RowText(m), 0, m->GetID());
    }
}

// Rebuilds the list for the edited class: nothing for a grid, body parts for a character, meshes
// for the rest. It also sets the visibility of the list and its label, so it must run after code
// that shows them unconditionally.
void Object3DSetupView::FillObjectList() {
    QzObject* edited = nullptr;
    CUIKWindow* w = GetPageWindow();
    CUIKListCtrl* list = GetObjectList();
    // A list implies a page window, because GetObjectList returns null without one; w needs no
    // test of its own.
    if (!GetEditedObject(&edited, kSetupClass3dEntity) || !list) return;
    list->Clear();
    CUIKGraphicItem* item = w->GetGraphicItem(kObjList);
    CUIKGraphicItem* label = w->GetGraphicItem(kObjListLabel);
    if (Derives(edited, kSetupClassGrid)) {
        list->Hide();
        if (item) item->Hide();
        if (label) label->Hide();
        return;
    }
    list->Show();
    if (item) item->Show();
    if (label) label->Show();
    if (Derives(edited, kSetupClassCharacter)) {
        auto* c = static_cast<QzCharacter*>(edited);
        for (int i = 0; i < c->GetBodyPartCount(); ++i) {
            QzObject* part = c->GetBodyPart(i);
            if (part && !IsHelper(part)) list->InsertItem(i, RowText(part), 0, part->GetID());
        }
        return;
    }
    ListMeshes(edited, true);
}

// Clears the panel's region and redraws it item by item on one device context. Characters and
// grids have the whole panel hidden; an entity without a usable current mesh keeps the heading and
// line, with "None" as name and no counts.
void Object3DSetupView::UpdateCurrentMeshPanel() {
    QzObject* edited = nullptr;
    CUIKWindow* w = GetPageWindow();
    if (!GetEditedObject(&edited, kSetupClass3dEntity) || !w) return;
    WindowDC dc(w);
    if (!dc) return;
    Wipe(w->GetGraphicItem("Current Mesh Box", kObjListArea), dc.get());
    // Looked up by name, since all four captions have the same id; the values have ids of their
    // own.
    CUIKGraphicItem* captions[4] = {
        w->GetGraphicItem("Vertices:", kObjCaptions), w->GetGraphicItem("Faces:", kObjCaptions),
        w->GetGraphicItem("Channels:", kObjCaptions), w->GetGraphicItem("Type:", kObjCaptions)};
    const UINT values[4] = {kObjVertexCount, kObjFaceCount, kObjChannelCount, kObjMeshType};
    auto showCounts = [&](bool show) {
        for (CUIKGraphicItem* c : captions) ShowItem(c, show, dc.get());
        for (UINT id : values) ShowItem(w->GetGraphicItem(id), show, dc.get());
    };
    CUIKGraphicItem* line = w->GetGraphicItem("Current Mesh Line", kObjListArea);
    if (Derives(edited, kSetupClassCharacter) || Derives(edited, kSetupClassGrid)) {
        ShowItem(line, false, dc.get());
        ShowItem(w->GetGraphicItem(kObjMeshLabel), false, dc.get());
        ShowItem(w->GetGraphicItem(kObjMeshName), false, dc.get());
        showCounts(false);
        return;
    }
    ShowItem(line, true, dc.get());
    ShowItem(w->GetGraphicItem(kObjMeshLabel), true, dc.get());
    QzMesh* mesh = static_cast<Qz3dEntity*>(edited)->GetCurrentMesh();
    // A helper may be the current mesh, but it is treated as none here so that the panel agrees
    // with the list, which leaves helpers out.
    if (IsHelper(mesh)) mesh = nullptr;
    if (CUIKGraphicItem* name = w->GetGraphicItem(kObjMeshName)) {
        name->SetText(mesh ? GetObjectDisplayName(mesh) : "None");
        ShowItem(name, true, dc.get());
    }
    if (!mesh) {
        showCounts(false);
        return;
    }
    // The texts are set before showCounts draws the items, so that the new values are what
    // appears.
    w->SetGraphicItemText(kObjVertexCount, FormatInt("%d", mesh->GetVertexCount()));
    w->SetGraphicItemText(kObjFaceCount, FormatInt("%d", mesh->GetFaceCount()));
    w->SetGraphicItemText(kObjChannelCount, FormatInt("%d", mesh->GetChannelCount()));
    w->SetGraphicItemText(kObjMeshType, mesh->GetLineMode() ? "Line Mode" : "Triangle Mode");
    showCounts(true);
}

// Refreshes in a fixed order: the list area, then its contents and the mesh panel, then the
// character line, and at last a full repaint if needed. The class shown is recorded only at the
// end, because the repaint decision compares against the previous refresh.
int Object3DSetupView::RefreshValues() {
    SetupView::RefreshValues();
    QzObject* edited = nullptr;
    CUIKWindow* w = GetPageWindow();
    if (!GetEditedObject(&edited, kSetupClass3dEntity) || !w) return 0;
    bool repaint = false;
    {
        WindowDC dc(w);
        if (!dc) return 0;
        Wipe(w->GetGraphicItem("3D Entity Box", kObjListArea), dc.get());
        if (CUIKListCtrl* list = GetObjectList()) {
            list->Show();
            list->Draw();
        }
        CUIKGraphicItem* item = w->GetGraphicItem(kObjList);
        ShowItem(item, true, dc.get());
        CUIKGraphicItem* label = w->GetGraphicItem(kObjListLabel);
        const bool character = Derives(edited, kSetupClassCharacter);
        if (label) {
            label->SetText(character ? "Character Bodyparts" : "Object Meshes");
            label->Draw(dc.get());
        }
        // A character has no mesh panel, so its list may run to 420, across the panel that starts
        // at 220. For other entities it ends at 210 and leaves that space free.
        w->SetGraphicItemRect(kObjList, 20, 130, character ? 420 : 210, 260);
        if (item) item->SetDrawBorder(1);
        // The wide character list leaves a trace the narrow one does not cover.
        if (!character && gLastShownClass == kSetupClassCharacter) repaint = true;
    }
    // Runs after the block above has ended the first device context, as UpdateCurrentMeshPanel
    // opens its own. For a grid, this call also hides the list again that the block has just
    // shown.
    FillObjectList();
    UpdateCurrentMeshPanel();
    {
        WindowDC dc(w);
        if (!dc) return 0;
        Wipe(w->GetGraphicItem("Character Name Box", kObjCharacterBox), dc.get());
        const bool part = Derives(edited, kSetupClassBodyPart);
        if (CUIKWrapper* button = w->GetControl(kObjShowCharacter)) {
            if (part)
                button->Show();
            else
                button->Hide();
            if (auto* b = dynamic_cast<CUIKButton*>(button)) b->Draw();
        }
        ShowItem(w->GetGraphicItem(kObjCharacterLabel), part, dc.get());
        CUIKGraphicItem* name = w->GetGraphicItem(kObjCharacterName);
        if (name && part) name->SetText(GetObjectDisplayName(static_cast<QzBodyPart*>(edited)->GetCharacter()));
        ShowItem(name, part, dc.get());
    }
    // Comes after both device contexts are gone. RDW_UPDATENOW repaints before the call returns.
    if (repaint && w->GetWnd()) w->GetWnd()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    gLastShownClass = edited->GetClassID();
    return 0;
}

// Rebuilds the menu from the present selection, so it has to run before each showing. The last
// argument of AddItem is true when the command does not apply: with two meshes selected, the setup
// and "Set As Current" are off while removal is on in authoring mode. HandleViewEvent checks the
// same conditions again when a command arrives.
void Object3DSetupView::BuildContextMenu() {
    QzObject* edited = nullptr;
    CUIKListCtrl* list = GetObjectList();
    if (!menu_ || !list || !GetEditedObject(&edited, kSetupClass3dEntity)) return;
    const int selected = list->GetSelectedCount();
    menu_->RemoveAllItems();
    if (Derives(edited, kSetupClassCharacter)) {
        menu_->AddItem("Show Bodypart Setup", kObjShowSetup, FALSE, FALSE, selected != 1);
        return;
    }
    CUIKSetupLayout* layout = GetSetupLayout();
    menu_->AddItem("Show Mesh Setup", kObjShowSetup, FALSE, FALSE, selected != 1);
    menu_->AddSeparator();
    menu_->AddItem("Set As Current", kObjSetCurrent, FALSE, FALSE, selected != 1);
    menu_->AddSeparator();
    CUIKString remove("Remove ");
    remove += ClassIDToDisplayName(QZCID_MESH);
    // Two or more selected meshes give the plural, as in "Mesh" to "Meshes"; with none or one the
    // name stays singular.
    if (selected >= 2) remove += "es";
    menu_->AddItem(remove, kObjRemoveMeshes, FALSE, FALSE, !(selected >= 1 && layout && layout->AuthoringMode()));
}

void Object3DSetupView::ShowContextMenu() {
    BuildContextMenu();
    // GetCursorPos gives screen coordinates, and these go to Track unchanged.
    POINT p{0, 0};
    ::GetCursorPos(&p);
    if (menu_) menu_->Track(p.x, p.y);
}

// The early return comes before EndDrag, so without an edited entity or page the drag is left
// alone. A set handed out by EndDrag goes on to DropSet, which sees to its release; a null set
// makes that call do nothing.
int Object3DSetupView::OnLeftButtonUp(UINT) {
    QzObject* edited = nullptr;
    if (!GetEditedObject(&edited, kSetupClass3dEntity) || !GetPageWindow()) return 0;
    CUIKMainWindow* main = GetHost()->GetMainWindow();
    CUIKEntitySet* set = nullptr;
    if (main && main->EndDrag(&set, nullptr, nullptr) && set) return DropSet(set);
    return DropSet(nullptr);
}

int Object3DSetupView::DropSet(CUIKEntitySet* set) {
    QzObject* edited = nullptr;
    CUIKWindow* w = GetPageWindow();
    if (!GetEditedObject(&edited, kSetupClass3dEntity) || !w) {
        // The set is this method's to release on each way out, so the early return has to do it as
        // well.
        if (set) set->Release();
        return 0;
    }
    auto* entity = static_cast<Qz3dEntity*>(edited);
    CUIKListCtrl* list = GetObjectList();
    bool listed = false;
    // A set dragged out of this very view and dropped back changes nothing and is only released.
    if (set && set->GetSource() == this) {
        set->Release();
    } else if (set) {
        for (set->Rewind(); !set->IsAtEnd(); set->Next()) {
            SetLevelModified(1);
            CUIKEntity* dropped = set->GetCurrent();
            if (!dropped) continue;
            QzObject* o = dropped->GetQzObject();
            // A mesh joins only on the parameter page, with a list present and an entity that is
            // not a character. Both the class recorded in the set's entry and the object itself
            // must be a mesh; the second test also rejects a null object before the cast.
            if (GetCurrentPage() != kPageParameter || !list || Derives(edited, kSetupClassCharacter) ||
                !QzIsChildClassOf(dropped->GetQzClassID(), QZCID_MESH) || !Derives(o, QZCID_MESH))
                continue;
            // Asked before AddMesh, while the count still tells that this is the entity's first
            // mesh; the size lines are hidden again when the last one is removed.
            if (entity->GetMeshCount() == 0) ShowWorldSizeLines(1);
            entity->AddMesh(static_cast<QzMesh*>(o));
            // Searching by id keeps a mesh that is already listed from getting a second row. New
            // rows go to the top until the next refill puts them in mesh order.
            if (list->FindItem(o->GetID()) < 0) {
                list->InsertItem(0, RowText(o), 0, o->GetID());
                listed = true;
            }
            ActivateTab();
        }
        // The bitmaps of the set become the object's preview as the base
        // takes them; the base releases the set.
        OnDrop(set);
    }
    if (listed && !entity->GetCurrentMesh() && entity->GetMeshCount() == 1) {
        entity->SetCurrentMesh(entity->GetMesh(0), 0);
        RefreshWorldSizeValues();
        UpdateCurrentMeshPanel();
    }
    return 0;
}

LRESULT Object3DSetupView::HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    // A nonzero result means the base class has dealt with the message, so nothing here runs for
    // it.
    if (LRESULT base = SetupView::HandleViewEvent(hook, window, message, wParam, lParam)) return base;
    CUIKSetupLayout* layout = GetSetupLayout();
    QzObject* edited = nullptr;
    if (!layout || !GetEditedObject(&edited, kSetupClass3dEntity)) return 0;
    auto* entity = static_cast<Qz3dEntity*>(edited);
    CUIKWindow* w = GetPageWindow();
    CUIKListCtrl* list = GetObjectList();
    // Shared by the menu command and the double click. It needs exactly one selected item, and
    // does nothing if that object no longer exists or no 3D layout is live.
    auto showSetup = [&]() {
        if (!list || list->GetSelectedCount() != 1) return;
        std::vector<QzObject*> one = SelectedObjects(list);
        if (!one.empty())
            if (CUIK3DEditorShortcuts* e = GetLive3DLayout()) e->OpenSetupForObject(one.front());
    };
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kObjShowSetup:
            showSetup();
            return 0;
        case kObjRemoveMeshes: {
            if (!layout->AuthoringMode() || !list || list->GetSelectedCount() < 1) return 0;
            // SelectedObjects returns a copied vector, so the loop does not depend on the list
            // while the entity changes. The list is rebuilt only afterwards, which drops the
            // selection.
            for (QzObject* o : SelectedObjects(list))
                if (Derives(o, QZCID_MESH)) entity->RemoveMesh(static_cast<QzMesh*>(o));
            ListMeshes(entity, true);
            // Without meshes there is no size to show, so "Set as Unit" is suppressed and the size
            // lines disappear; otherwise the size is worked out anew from what remains.
            if (entity->GetMeshCount() == 0) {
                SetLineFlags(GetLineFlags() | kLineNoSetAsUnit);
                UpdateSetAsUnitButton();
                ShowWorldSizeLines(0);
            } else {
                RefreshWorldSizeValues();
            }
            UpdateCurrentMeshPanel();
            layout->InvalidateLayoutViews();
            return 0;
        }
        case kObjSetCurrent: {
            if (!list || list->GetSelectedCount() != 1) return 0;
            std::vector<QzObject*> one = SelectedObjects(list);
            if (!one.empty() && Derives(one.front(), QZCID_MESH))
                entity->SetCurrentMesh(static_cast<QzMesh*>(one.front()), 0);
            RefreshWorldSizeValues();
            UpdateCurrentMeshPanel();
            layout->InvalidateLayoutViews();
            return 0;
        }
        case kObjShowCharacter:
            if (Derives(edited, kSetupClassBodyPart))
                if (QzCharacter* c = static_cast<QzBodyPart*>(edited)->GetCharacter()) ShowObjectSetup(c);
            // Unchecks the button whether or not a character was found, so that it does not stay
            // pressed.
            if (auto* b = dynamic_cast<CUIKButton*>(w ? w->GetControl(kObjShowCharacter) : nullptr)) b->SetCheck(0);
            return 0;
        default:
            return 0;
        }
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        // For WM_NOTIFY, wParam is the sending control's id, so notifications from other controls
        // on the page are ignored.
        if (wParam != kObjList || !nm || !list) return 0;
        if (nm->code == NM_RCLICK)
            ShowContextMenu();
        else if (nm->code == NM_DBLCLK)
            showSetup();
        return 0;
    }
    case WM_KEYDOWN: {
        if (wParam != VK_DELETE || !layout->AuthoringMode() || !list || list->GetSelectedCount() < 1) return 0;
        CUIKWinListCtrl* lw = list->GetWindow();
        // Delete counts only while the list's own window has the focus; the same key pressed in
        // another control must not remove anything.
        if (!lw || ::GetFocus() != lw->GetSafeHwnd()) return 0;
        const std::vector<QzObject*> chosen = SelectedObjects(list);
        // The context menu offers no removal for a character, so this key is how body parts are
        // taken off in this view. The chosen objects were collected beforehand, so clearing the
        // list does not affect them.
        if (Derives(edited, kSetupClassCharacter)) {
            auto* c = static_cast<QzCharacter*>(edited);
            for (QzObject* o : chosen)
                if (Derives(o, kSetupClassBodyPart)) c->RemoveBodyPart(static_cast<QzBodyPart*>(o));
            list->Clear();
            for (int i = 0; i < c->GetBodyPartCount(); ++i)
                if (QzObject* part = c->GetBodyPart(i)) list->InsertItem(i, RowText(part), 0, part->GetID());
        } else {
            for (QzObject* o : chosen)
                if (Derives(o, QZCID_MESH)) entity->RemoveMesh(static_cast<QzMesh*>(o));
            ListMeshes(entity, true);
            UpdateCurrentMeshPanel();
        }
        layout->InvalidateLayoutViews();
        return 0;
    }
    case kPassedButtonUp:
        // Treated like a left button release on the view itself, with the key flags in the low
        // word, so a drag that ends this way also reaches DropSet.
        OnLeftButtonUp(LOWORD(wParam));
        return 0;
    default:
        return 0;
    }
}
