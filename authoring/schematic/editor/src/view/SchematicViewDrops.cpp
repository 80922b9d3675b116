// Drops and script files on a schematic view, and its script files.
//
// Sections:
//   drops          behaviors of the composition and catalogue building
//                  blocks go into the graph under the mouse, snapshot bitmaps
//                  become a script's snapshot
//   script files   "Save Selection" and "Load Behavior", the search of the
//                  element under a drop point, and the drop of a behavior
//                  file or of a building block (with the offer to replace a
//                  drawn building block)
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/Notifications.h"
#include "host/GlobalHelpers.h"
#include "host/ReplaceBuildingBlockDialog.h"
#include "host/Host.h"
#include "host/LoadFileChecked.h"
#include "mfc/afxdlgs.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VShapes.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/history/SchematicHistory.h"
#include "schematic/editor/edit/SchematicActions.h"
#include "schematic/editor/view/UIKSchematicEditor.h"
#include "schematic/editor/view/UIKSchematicView.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKWindow.h"
#include "win/windows.h"
#include "PauseGuard.h"

// ---------------------------------------------------------------- drops

namespace {
// Class id carried by entities dragged from the catalogue. Such an entity holds a declaration to
// build a block from, while QZCID_BEHAVIOR stands for a behavior or a behavior file.
constexpr std::int32_t kCatalogueClass = QZCID_OBJECTDECLARATION;

CUIKMainWindow* MainWindow() { return GetHost()->GetMainWindow(); }

// Ends the drag without asking for the entity set. The refusals in OnDrop go through here so that
// the main window does not stay in a drag.
void Discard() {
    if (CUIKMainWindow* main = MainWindow()) main->EndDrag(nullptr, nullptr, nullptr);
}
// A new building block made from the prototype of the GUID, named `name`.
QzBehavior* MakeBlock(const QzGUID& guid, const char* name) {
    // The caller receives a behavior that is in no graph yet and must either place it or destroy
    // it. Null means that the engine could not create one.
    QzBehavior* b = CreateQzBehavior(nullptr);
    if (!b) return nullptr;
    b->InitFromGuid(guid);
    b->SetName(const_cast<char*>(name));
    return b;
}

// Every drawn building block made from the same prototype as the target's
// replaced by a new one from the GUID.
void ReplaceAllLike(SchematicReplacer& replacer, CUIKVectorWindow* window, VNode* target, const QzGUID& guid,
                    const char* name) {
    // Works in two passes: the ids of all behaviors are gathered first, then each is looked up
    // again just before use. A behavior that disappears during the replacements is then skipped
    // instead of being reached through a stale pointer, and the blocks made here are not in the
    // list, so they are not replaced in turn.
    QzObjectManager* objects = QzGetObjectManager();
    if (!objects) return;
    QzObjectArray* all8 = CreateQzObjectArray();
    objects->GetObjectListByType(QZCID_BEHAVIOR, all8, 0);
    // The prototype is copied before the loop because the target is itself one of the blocks to be
    // replaced.
    QzBehavior* shown = static_cast<VBehavior*>(target->GetObject())->GetQzBehavior();
    const QzGUID proto = shown ? shown->GetPrototypeGuid() : QzGUID{};
    std::vector<QZ_ID> ids;
    for (int i = 0; i < all8->GetCount(); ++i)
        ids.push_back(all8->PositionFind(i) ? all8->PositionFind(i)->GetID() : 0);
    for (QZ_ID id : ids) {
        auto* b = static_cast<QzBehavior*>(QzGetObject(id));
        if (!b || !(b->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE)) continue;
        VNode* node = GetNodeFromQzObject(b);
        const QzGUID g = b->GetPrototypeGuid();
        // Leaves out behaviors that have no node, and those where either half of the prototype
        // GUID differs from the target's.
        if (!node || g.d1 != proto.d1 || g.d2 != proto.d2) continue;
        // Each replaced node needs a block of its own. One that the replacer refuses is in no
        // graph and is destroyed here, and the loop goes on with the rest.
        QzBehavior* other = MakeBlock(guid, name);
        if (other && !replacer.ReplaceBehavior(window, node, other, 1)) {
            PrintStatus("Behavior replacement has failed", 1);
            QzDestroyObject(other);
        }
    }
    DeleteQzObjectArray(all8);
}

// The drawn graphs of loaded top behaviors that are not scripts: read from
// their geometry chunks, or a bare box for one without.
void DrawLoadedBehaviors(VManager* m, CUIKVectorWindow* window, const std::vector<QzBehavior*>& tops) {
    for (QzBehavior* b : tops) {
        // Scripts are left to DropBehaviorFile, which adds them to the column. A behavior that
        // already has a node is skipped so that it is not drawn twice.
        if ((b->GetType() & QZBEHAVIOR_TYPE_SCRIPT) || GetNodeFromQzObject(b)) continue;
        m->ResetVersionPrompt();
        VNode* top = nullptr;
        if (b->GetInterfaceChunk()) m->LoadBehaviorGeometry(0, 0, b->GetID(), &top);
        // The chunk is detached as soon as its geometry has been read. Whether reading it worked
        // is judged below, by looking for a node.
        b->SetInterfaceChunk(nullptr);
        if (!GetNodeFromQzObject(b)) {
            // Fallback for a behavior without usable geometry. The node and the behavior are
            // linked in both directions before Update, which works on the linked behavior.
            VNode* node = m->CreateObjectInGraph(VT_BEHAVIOR, window);
            auto* vb = static_cast<VBehavior*>(node->GetObject());
            vb->SetQzObject(b);
            SetNodeForQzObject(b, node);
            vb->Update();
        }
    }
}

}  // namespace

// Takes a drop through three stages: refusals judged on the picked node and the control, the
// hand-over of the entity set from the main window, and the treatment of each entity. It returns
// -1 without a window and 0 otherwise, even when the drop was refused.
int CUIKSchematicView::OnDrop(UINT controlId) {
    if (!window_) return -1;
    if (VManager* m = window_->GetManager()) {
        m->ClearHighlight();
        m->SetHighlightedNode(nullptr);
    }
    VNode* picked = window_->GetPickedNode();
    // Prepared before anything changes, so the history has the earlier state when DropEntity and
    // its helpers commit the edit.
    history_.Prepare(HistoryParts(), picked);
    bool onBuildingBlock = false;
    if (picked && IsVNodeKindOf(picked, VT_BEHAVIOR)) {
        auto* vb = static_cast<VBehavior*>(picked->GetObject());
        // A building block is a possible target, but just for another block from the catalogue;
        // that is checked once the class of the entity is known. A minimized behavior with a graph
        // has no visible place to drop into and is refused here.
        if (vb->IsBuildingBlock()) {
            onBuildingBlock = true;
        } else if (vb->IsMinimized()) {
            PrintStatus("Cannot drop anything on minimized behavior", 1);
            Discard();
            return 0;
        }
    }
    if (picked && IsVNodeKindOf(picked, VT_SCRIPT) && static_cast<VScript*>(picked->GetObject())->IsGraphHidden()) {
        PrintStatus("Cannot drop anything on script with hidden graph", 1);
        Discard();
        return 0;
    }
    // Drops are accepted on controls numbered 0xA00 to 0xAFF, both ends included; 0xB00, for
    // instance, is refused.
    if (controlId < 0xA00 || controlId > 0xAFF) {
        Discard();
        return 0;
    }
    int refresh = 0;
    CUIKEntitySet* set = nullptr;
    CUIKObject* source = nullptr;
    // From here on the drag is over and this method holds the set, so the paths below run down to
    // the Release after the loop.
    if (CUIKMainWindow* main = MainWindow()) main->EndDrag(&set, &source, nullptr);
    if (set) {
        // BeginDragOut marks its set with the view it came from, so a behavior dropped back onto
        // its own view is left alone.
        if (set->GetSource() != this) {
            for (int i = 0; i < set->GetCount(); ++i) {
                CUIKEntity* entity = set->GetAt(i);
                if (!entity) continue;
                CUIKString info = entity->GetInfoText();
                if (std::strcmp(static_cast<const char*>(info), "Bitmap") == 0) {
                    // The entity's pointer is cleared before the bitmap is passed on, since
                    // SetScriptSnapshot takes it over and may delete it.
                    if (CBitmap* bitmap = entity->GetBitmap()) {
                        entity->SetBitmap(nullptr);
                        SetScriptSnapshot(bitmap);
                    }
                    continue;
                }
                const std::int32_t cls = entity->GetQzClassID();
                if (cls == QZCID_BEHAVIOR || cls == kCatalogueClass) {
                    VNode* target = nullptr;
                    CUIKList enclosed;
                    // Searched again for each entity, because the previous one may have changed
                    // the graph. With no point given, the pointer's position is used.
                    FindDropContainer(&target, &enclosed, nullptr, nullptr, 0);
                    // In mode 1 a behavior needs a container, so a drop on empty space ends the
                    // loop and the remaining entities are not tried. In other modes a null target
                    // is let through.
                    if (window_->GetMode() == 1 && !target) {
                        char line[512];
                        std::snprintf(line, sizeof line, "%s dropped on nothing", static_cast<const char*>(info));
                        PrintStatus(line, 1);
                        break;
                    }
                    if (cls != kCatalogueClass && onBuildingBlock) {
                        PrintStatus("Cannot drop something other than a Building Block on a Building Block", 1);
                        break;
                    }
                    // Any nonzero answer, including -1, asks for the full refresh at the end; when
                    // all answers are 0 a redraw of the window is enough.
                    refresh |= DropEntity(entity, target, &enclosed);
                    continue;
                }
                PrintStatus("Warning : tried to drop something else than a behavior in Schematic", 1);
            }
        }
        set->Release();
        // Focus moves to the graph window only if it is elsewhere, which spares a needless round
        // of focus messages.
        if (CWnd* wnd = window_->GetWindow())
            if (wnd->GetSafeHwnd() && ::GetFocus() != wnd->GetSafeHwnd()) wnd->SetFocus();
        if (CUIKWindow* window = GetWindow())
            if (CWnd* w = window->GetWnd())
                if (w->GetSafeHwnd() && !IsActive())
                    w->SendMessage(1134, reinterpret_cast<WPARAM>(w->GetSafeHwnd()), 0);
    }
    if (refresh)
        Refresh();
    else
        window_->Draw(nullptr, true, nullptr, false);
    return 0;
}

// Starts a drag of the picked behavior out of the graph. A drag begins only for a top-level
// behavior or script picked in the vector window; other picks return 0 without side effects.
int CUIKSchematicView::BeginDragOut(UINT controlId) {
    if (controlId != kVectorWindowId || !window_) return 0;
    VNode* node = window_->GetPickedNode();
    if (!node) return 0;
    if (!IsVNodeKindOf(node, VT_BEHAVIORCONTAINER)) return 0;
    QzBehavior* b = static_cast<VBehaviorContainer*>(node->GetObject())->GetQzBehavior();
    if (!b || !(b->GetFlags() & QZBEHAVIOR_TOPLEVEL)) return 0;
    // The layout is saved before the entity set goes out, so what is carried away matches what is
    // drawn now.
    VManager::SaveBehaviorGeometry(node, nullptr, 0);
    if (CImageList* images = CreateSchematicImageList()) {
        auto* set = new CUIKEntitySet(QZCID_BEHAVIOR, b->GetName(), "", b);
        // OnDrop compares this source with itself to recognise a drag that ends where it began.
        set->SetSource(this);
        if (CUIKMainWindow* main = MainWindow()) main->BeginDrag(set, images, 0, 0, this, 0);
        // Gives up the reference held here; from now on the drag is responsible for the set.
        set->Release();
    }
    // Cleared even when no image list could be made and no drag began, so the pick is used up
    // either way.
    window_->SetPickedNode(nullptr);
    return 0;
}

// Takes over the bitmap. A picked script receives it; without one it is destroyed here, so the
// caller must not use or delete it afterwards.
int CUIKSchematicView::SetScriptSnapshot(CBitmap* bitmap) {
    VNode* node = window_ ? window_->GetPickedNode() : nullptr;
    if (node && IsVNodeKindOf(node, VT_SCRIPT)) {
        static_cast<VScript*>(node->GetObject())->SetSnapshot(bitmap);
    } else if (bitmap) {
        bitmap->DeleteObject();
        delete bitmap;
    }
    return 0;
}

// ---------------------------------------------------------------- script files

namespace {

// When set, these functions answer in place of the file dialog and the replace dialog. Null, the
// initial value, means that the dialogs are shown.
SchematicFileChooser theFileChooser = nullptr;
SchematicReplaceQuestion theReplaceQuestion = nullptr;

// The last separator is kept and both kinds count: "work\a.qsc" gives "work\", and a bare "a.qsc"
// gives an empty string.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// An empty result means that the author cancelled, and both callers then leave the graph and the
// remembered folder as they are.
std::string ChooseFile(bool save, CWnd* parent) {
    if (theFileChooser) return theFileChooser(save, GetBehaviorDirectory());
    CFileDialog dialog(save ? FALSE : TRUE, "qsc", nullptr, 6, "Zelk Files (*.qsc)|*.qsc||", parent);
    dialog.m_ofn.lpstrInitialDir = GetBehaviorDirectory();
    if (dialog.DoModal() != IDOK) return std::string();
    return static_cast<const char*>(dialog.GetPathName());
}

// DropBuildingBlock reads 1 as replacing the one block and 3 as replacing all blocks alike. Any
// other answer, such as the one from closing the dialog, counts as no.
int AskReplace(const char* message, const char* allText) {
    if (theReplaceQuestion) return theReplaceQuestion(message, allText);
    ReplaceBuildingBlockDialog dialog;
    dialog.SetMessage(message);
    dialog.SetApplyToAllText(allText);
    return static_cast<int>(dialog.DoModal());
}

}  // namespace

// Passing null brings the file dialog back. The previous chooser is returned so that it can be
// restored.
SchematicFileChooser SetSchematicFileChooser(SchematicFileChooser chooser) {
    SchematicFileChooser previous = theFileChooser;
    theFileChooser = chooser;
    return previous;
}

SchematicReplaceQuestion SetSchematicReplaceQuestion(SchematicReplaceQuestion question) {
    SchematicReplaceQuestion previous = theReplaceQuestion;
    theReplaceQuestion = question;
    return previous;
}

int CUIKSchematicView::SaveSelectionCommand() {
    {
        // The composition stays paused through the save too: the behaviors
        // are written as they stood when the file was chosen, and the
        // description dialog the save opens is modal.
        PauseGuard pause;
        const std::string path = ChooseFile(true, nullptr);
        if (!path.empty()) {
            // The folder becomes the starting place of the next dialog, for loading as well as
            // saving, since ChooseFile reads it in both cases.
            SetBehaviorDirectory(FolderOf(path).c_str());
            VManager::SaveSelectionToFile(&selection_.Ids(), path.c_str());
        }
    }
    // Done outside the block, so the pause has ended by the time the graph gets the focus back,
    // whether a file was chosen or not.
    window_->SetFocus();
    return 0;
}

int CUIKSchematicView::LoadBehaviorCommand(bool& modified) {
    VNode* container = nullptr;
    CUIKList enclosed;
    // The container is looked up before the file dialog opens, because it depends on where the
    // pointer is and the pointer moves once the author works in the dialog.
    FindDropContainer(&container, &enclosed, nullptr, nullptr, 0);
    // Mode 1 has to have a container to load into. This refusal and the next one leave modified as
    // the caller passed it.
    if (!container && window_->GetMode() == 1) return 0;
    if (IsVNodeKindOf(container, VT_SCRIPT) && static_cast<VScript*>(container->GetObject())->IsGraphHidden()) {
        PrintStatus("Cannot paste anything on script with hidden graph", 1);
        return 0;
    }
    {
        PauseGuard pause;
        const std::string path = ChooseFile(false, nullptr);
        if (!path.empty()) {
            SetBehaviorDirectory(FolderOf(path).c_str());
            // Wraps the path in an entity without an object. Its class and nonempty info text lead
            // DropEntity to DropBehaviorFile, so the command and a dropped file take the same
            // route. The entity lives on the stack and is gone after this block.
            CUIKEntity entity(QZCID_BEHAVIOR, "", path.c_str(), static_cast<QzObject*>(nullptr));
            DropEntity(&entity, container, &enclosed);
            window_->Draw(nullptr, true, nullptr, false);
        }
    }
    window_->SetFocus();
    modified = true;
    return 0;
}

// Finds which node of the scripts would contain something dropped at a point, and which nodes it
// would enclose. A null point means the pointer's position and a null manager the one of the
// current window.
void CUIKSchematicView::FindDropContainer(VNode** container, CUIKList* enclosed, const VPointF* point,
                                          VManager* manager, int) {
    // This return comes before the container is cleared, so callers set their pointer to null
    // themselves before calling.
    if (!container || !enclosed || !window_) return;
    *container = nullptr;
    VManager* m = manager ? manager : window_->GetManager();
    if (!m) return;
    const VPointF at = point ? *point : GetPointerPoint();
    // The manager searches by node rather than by point, so a temporary rectangle of 1 by 1 is put
    // at the spot. It serves for this one search and is released straight after.
    auto* probe = new VNode;
    probe->SetObject(new VRectangle);
    probe->GetObject()->SetRect(VRectF(0, 0, 1, 1));
    probe->SetPosition(at);
    m->FindContainer(&column_.Scripts(), probe, container, enclosed, window_, 0, 0, -1, 0, 1);
    probe->Release();
}

// Sorts a drop into its three kinds: a behavior file, a catalogue block, or an existing behavior.
// It returns -1 for an entity or view it cannot work with, 0 when the drop is refused early, and 1
// when the drop was dealt with, which includes a file that failed to load.
int CUIKSchematicView::DropEntity(CUIKEntity* entity, VNode* target, CUIKList* enclosed) {
    if (!entity) return -1;
    const int cls = entity->GetQzClassID();
    if (cls != QZCID_BEHAVIOR && cls != QZCID_OBJECTDECLARATION) return -1;
    if (!window_ || !window_->GetManager()) return -1;
    VManager* m = window_->GetManager();
    if (IsVNodeKindOf(target, VT_SCRIPT) && IsOverScriptLeftPart()) {
        PrintStatus("Cannot drop here", 1);
        return 0;
    }
    QzBehavior* containerBehavior = nullptr;
    QzObject* owner = nullptr;
    if (IsVNodeKindOf(target, VT_BEHAVIORCONTAINER)) {
        containerBehavior = static_cast<VBehaviorContainer*>(target->GetObject())->GetQzBehavior();
        // The owner is read from the outermost container, so a drop deep inside nested behaviors
        // is checked against the object that owns the whole script. If the outermost node is no
        // container, the target's own behavior supplies the owner.
        VNode* top = target->GetTopParent(0);
        if (IsVNodeKindOf(top, VT_BEHAVIORCONTAINER)) {
            if (QzBehavior* tb = static_cast<VBehaviorContainer*>(top->GetObject())->GetQzBehavior())
                owner = tb->GetOwner();
        } else if (containerBehavior) {
            owner = containerBehavior->GetOwner();
        }
    }
    VPointF drop = m->ScreenToGraph(mouseEvent_.current, window_);
    // Keeps the drop three grid units clear of the script's left column; a position further left
    // is moved right to this limit and its height is unchanged.
    const float least = 3.0f * VManager::GetUnitX() + kScriptLeftColumn;
    if (drop.x < least) drop.x = least;
    const CUIKString info = entity->GetInfoText();
    // Info text on a behavior entity is a file path, so this test has to precede the one for an
    // existing behavior object, which carries none.
    if (cls == QZCID_BEHAVIOR && info.GetLength() > 0) return DropBehaviorFile(entity, target, enclosed, owner, drop);
    if (cls == QZCID_OBJECTDECLARATION)
        return DropBuildingBlock(entity, target, enclosed, owner, containerBehavior, drop);
    // A behavior of the composition dragged from another editor.
    if (entity->GetQzObject()) {
        VNode* node = creation_.AddDroppedBehavior(window_, entity);
        if (!node) return 1;
        // A behavior that cannot be placed loses the node just made for it. The history is
        // committed further down, so a refused drop leaves no entry.
        if (creation_.PlaceBehavior(node, target, enclosed) != 0) {
            removal_.RemoveNode(window_, node, nullptr, 0);
            return 1;
        }
        if (target && IsVNodeKindOf(target->GetTopParent(0), VT_SCRIPT))
            static_cast<VScript*>(target->GetTopParent(0)->GetObject())->UpdateLayout();
        history_.CommitEdit();
    }
    return 1;
}

// Loads a file and distributes its top-level behaviors: scripts go to the owner object and then to
// the column, other behaviors are drawn and placed in the target around the drop point. It returns
// 1 in every case, so the view is refreshed even after a failed load.
int CUIKSchematicView::DropBehaviorFile(CUIKEntity* entity, VNode* target, CUIKList* enclosed, QzObject* owner,
                                        const VPointF& drop) {
    VManager* m = window_->GetManager();
    QzObjectArray* loaded = CreateQzObjectArray();
    // Holds for the length of the load and is set for windows that are not in mode 1. It is
    // cleared before the error is looked at, so a failure cannot leave it on for the next load.
    edit_.loadIntoDraft = window_->GetMode() != 1;
    const CUIKString path = entity->GetInfoText();
    const QZERROR error = LoadFileChecked(path, nullptr, loaded, 0xFFFFFFFF);
    edit_.loadIntoDraft = 0;
    if (error != 0) {
        char text[128];
        std::snprintf(text, sizeof text, "Schematic View cannot load - file Error : %d", static_cast<int>(error));
        PrintStatus(text, 1);
        DeleteQzObjectArray(loaded);
        return 1;
    }
    std::vector<QzBehavior*> tops;
    bool anyScript = false;
    for (int i = 0; i < loaded->GetCount(); ++i) {
        QzObject* o = loaded->PositionFind(i);
        if (!o || o->GetClassID() != QZCID_BEHAVIOR) continue;
        auto* b = static_cast<QzBehavior*>(o);
        // Behaviors nested inside others come along with their parents, so just the top-level ones
        // are collected.
        if (!(b->GetFlags() & QZBEHAVIOR_TOPLEVEL)) continue;
        tops.push_back(b);
        anyScript = anyScript || (b->GetType() & QZBEHAVIOR_TYPE_SCRIPT);
    }
    // Nodes must exist before the placing loop below, which skips any behavior that has none.
    DrawLoadedBehaviors(m, window_, tops);
    m->CheckLoadedBehaviors();
    m->PostLoadShortcuts(&shortcuts_.Ids());
    int behaviors = 0, placed = 0;
    VPointF first;
    bool firstPlaced = false;
    // Whether the target is minimized. What is placed in such a target has to be hidden again, or
    // it would show outside the closed box.
    const bool closed = IsVNodeKindOf(target, VT_SCRIPT) ? static_cast<VScript*>(target->GetObject())->IsMinimized()
                        : IsVNodeKindOf(target, VT_BEHAVIOR)
                            ? static_cast<VBehavior*>(target->GetObject())->IsMinimized()
                            : 0;
    std::vector<QzBehavior*> scripts;
    for (size_t i = 0; i < tops.size(); ++i) {
        QzBehavior* b = tops[i];
        if (b->GetType() & QZBEHAVIOR_TYPE_SCRIPT) {
            // A script needs an owner that accepts it and that derives from QZCID_BEOBJECT; the
            // class test has to come before the cast below. A script that fails is reported and
            // deleted from the engine, as nothing else would hold it.
            if (owner && target && SchematicReplacer::IsOwnerCompatible(b, owner) &&
                QzIsChildClassOf(owner->GetClassID(), QZCID_BEOBJECT)) {
                static_cast<QzBeObject*>(owner)->AddScript(b);
                scripts.push_back(b);
            } else {
                std::string text = std::string("Incompatible Class, cannot add Script <") +
                                   (b->GetName() ? b->GetName() : "") + "> to Object <" +
                                   (owner && owner->GetName() ? owner->GetName() : "no owner!") + ">";
                PrintStatus(text.c_str(), 1);
                DeleteEngineObject(b, nullptr, 1, 1);
            }
            continue;
        }
        // Counted before placing, so that behaviors can be compared with placed afterwards to tell
        // whether some were left out.
        ++behaviors;
        VNode* node = GetNodeFromQzObject(b);
        if (!node) continue;
        if (creation_.PlaceBehavior(node, target, enclosed) < 0) {
            removal_.RemoveNode(window_, node, nullptr, 0);
            continue;
        }
        // The first behavior is put exactly at the drop point, and its earlier position is kept as
        // the reference for the others.
        if (i == 0) {
            first = node->GetPosition();
            firstPlaced = true;
            node->SetAbsolutePosition(drop);
        } else {
            const VPointF p0 = firstPlaced ? first : VPointF();
            // Moves the rest by the same distance as the first, which keeps their arrangement. If
            // the first stood at (100, 50) and the drop is at (300, 200), one at (160, 90) goes to
            // (360, 240).
            node->SetAbsolutePosition(node->GetAbsolutePosition() + (drop - p0));
        }
        // Comes after the move, so that the local parameters are attached at the pins' final
        // positions.
        static_cast<VBehavior*>(node->GetObject())->AttachLocalToPins(m);
        if (closed && target) {
            node->SetVisible(false, true, nullptr);
            if (IsVNodeKindOf(target, VT_BEHAVIORCONTAINER)) {
                static_cast<VBehaviorContainer*>(target->GetObject())->ShowLocalParameters(false);
                static_cast<VBehaviorContainer*>(target->GetObject())->HideLinks(true);
            }
        }
        ++placed;
    }
    // The layout and the stacking of the column are worked out once, after all behaviors are in
    // place, rather than for each of them.
    if (IsVNodeKindOf(target, VT_SCRIPT) && behaviors > 0) {
        static_cast<VScript*>(target->GetObject())->UpdateLayout();
        column_.RestackScripts();
        column_.UpdateScrollRanges();
    }
    if (IsVNodeKindOf(target, VT_BEHAVIOR)) static_cast<VBehavior*>(target->GetObject())->UpdateDepth(0);
    // The whole file makes one history entry, and none when nothing could be placed.
    if (placed > 0) {
        history_.CommitEdit();
        if (placed < behaviors) PrintStatus("Some incompatible behavior were found and not taken into account", 1);
    }
    // Scripts are looked up again by id, so the notification lists those the engine still knows.
    // The array is deleted right after sending, so a receiver must copy what it wants to keep.
    QzObjectArray* added = CreateQzObjectArray();
    for (QzBehavior* s : scripts)
        if (QzGetObject(s->GetID())) added->InsertRear(s);
    SendUINotification(UINotify::ScriptsLoaded, editor_, added);
    DeleteQzObjectArray(added);
    for (QzBehavior* s : scripts) column_.AddScript(s, 0);
    // Sorting waits until the new scripts are in the column and is left out for files that contain
    // no script.
    if (anyScript) {
        column_.MarkUnsorted();
        column_.SortScripts(1);
    }
    DeleteQzObjectArray(loaded);
    return 1;
}

// Builds a block from the catalogue declaration, then either offers to replace the block under the
// mouse or places the new one in the target. The new behavior belongs to this method until it is
// placed, so each refusal before that has to destroy it.
int CUIKSchematicView::DropBuildingBlock(CUIKEntity* entity, VNode* target, CUIKList* enclosed, QzObject* owner,
                                         QzBehavior* containerBehavior, const VPointF& drop) {
    VManager* m = window_->GetManager();
    auto* declaration = static_cast<QzObjectDeclaration*>(entity->GetQzObject());
    if (!declaration) return 0;
    const QzGUID guid = declaration->GetGuid();
    // A GUID with either half zero names no prototype. It is refused before a behavior is made, so
    // there is nothing to clean up.
    if (!guid.d1 || !guid.d2) return 0;
    QzBehavior* fresh = MakeBlock(guid, declaration->GetName());
    if (!fresh) return 0;
    // Dropping on a drawn building block cannot mean putting one inside the other, so it becomes a
    // question about replacing it, and this branch returns without reaching the placing code.
    if (IsVNodeKindOf(target, VT_BEHAVIOR) && static_cast<VBehavior*>(target->GetObject())->IsBuildingBlock()) {
        const char* targetName = target->GetObject()->GetName() ? target->GetObject()->GetName() : "";
        // Fixed buffers are enough here, since snprintf cuts a long name short instead of writing
        // past the end.
        char message[512], all[256];
        std::snprintf(message, sizeof message, "Do you want to replace behavior <%s> with <%s>?", targetName,
                      fresh->GetName() ? fresh->GetName() : "");
        std::snprintf(all, sizeof all, "Apply to all <%s>", targetName);
        const int answer = AskReplace(message, all);
        if (answer == 1) {
            if (!replacer_.ReplaceBehavior(window_, target, fresh, 0)) {
                PrintStatus("Behavior replacement has failed", 1);
                // The refused behavior is in no graph.
                QzDestroyObject(fresh);
            }
        } else if (answer == 3 && QzGetObjectManager()) {
            // ReplaceAllLike makes a separate block for each node it replaces, the target
            // included, so this one is not needed.
            QzDestroyObject(fresh);
            ReplaceAllLike(replacer_, window_, target, guid, declaration->GetName());
            window_->Draw(nullptr, true, nullptr, false);
        } else {
            QzDestroyObject(fresh);
        }
        history_.CommitEdit();
        return 1;
    }
    bool accepted = true;
    // Three outcomes when there is an owner: a compatible one accepts the block, with an optional
    // question about using a target; an incompatible one still accepts a targetable block, which
    // is then switched to its target; otherwise the block is refused. Without an owner no check is
    // made.
    if (owner) {
        if (SchematicReplacer::IsOwnerCompatible(fresh, owner)) {
            if (fresh->IsTargetable() && theSchematicSettings.askForTargetableBehavior &&
                WarningMessageBox("Use targetable Building Block ?", MB_YESNO) == IDYES)
                fresh->UseTarget(1);
        } else if (fresh->IsTargetable()) {
            fresh->UseTarget(1);
        } else {
            accepted = false;
        }
    }
    if (!accepted) {
        std::string text = std::string("Incompatible Class, cannot add behavior <") +
                           (fresh->GetName() ? fresh->GetName() : "") + "> to Script <" +
                           (containerBehavior && containerBehavior->GetName() ? containerBehavior->GetName() : "") +
                           ">";
        PrintStatus(text.c_str(), 1);
        QzDestroyObject(fresh);
    } else {
        VNode* node = m->CreateObject(VT_BEHAVIOR);
        auto* vb = static_cast<VBehavior*>(node->GetObject());
        // Node and behavior are linked both ways first, because the local parameters for the
        // inputs are made from the linked behavior.
        SetNodeForQzObject(fresh, node);
        vb->SetQzObject(fresh);
        vb->CreateLocalsForInputs();
        if (creation_.PlaceBehavior(node, target, enclosed) != 0) {
            // Undoes the steps in reverse: the locals made for the inputs go before the node they
            // belong to. The answer 0 tells OnDrop that a plain redraw will do.
            vb->DeleteLocalsOfInputs();
            removal_.RemoveNode(window_, node, nullptr, 1);
            return 0;
        }
        // The box is brought up to date with its behavior before it is closed and sized to its
        // pins, as the pins decide the size.
        vb->Update();
        vb->Minimize(1);
        vb->FitToPins(1);
        // A block dropped in mode 1 while the host is not in its reset state gets its main box
        // coloured and is noted by creation_, which sets it apart from blocks added at reset.
        if (window_->GetMode() == 1 && !GetHost()->IsReset()) {
            if (VNode* box = vb->FindChildById(VLID_MAINBOX)) box->GetObject()->SetColor(GetUIColor(1));
            creation_.MarkDroppedWhilePlaying(node);
        }
        vb->UpdateDepth(0);
        node->SetVisible(true, false, nullptr);
        // Positioned after sizing, and the locals are attached after that, in the same order as in
        // DropBehaviorFile.
        node->SetAbsolutePosition(drop);
        vb->AttachLocalToPins(m);
        history_.CommitEdit();
    }
    // The script may have grown with the new block, so its layout comes first, then the stacking
    // of the scripts around it, and last the scroll ranges that depend on both.
    if (IsVNodeKindOf(target, VT_SCRIPT)) {
        static_cast<VScript*>(target->GetObject())->UpdateLayout();
        column_.RestackScripts();
        column_.UpdateScrollRanges();
    }
    return 1;
}
