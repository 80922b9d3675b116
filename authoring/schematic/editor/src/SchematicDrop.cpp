// Drops on the schematic view: behaviors of the composition and catalogue
// building blocks go into the graph under the mouse, snapshot bitmaps
// become a script's snapshot.
#include <cstdio>
#include <cstring>

#include "Qz2/QzBehavior.h"
#include "host/GlobalHelpers.h"
#include "schematic/VBehavior.h"
#include "schematic/VManager.h"
#include "schematic/VNode.h"
#include "schematic/VScript.h"
#include "schematic/VShapes.h"
#include "schematic/VTypes.h"
#include "schematiceditor/SchematicHistory.h"
#include "schematiceditor/SchematicActions.h"
#include "schematiceditor/UIKSchematicView.h"
#include "schematiceditor/UIKVectorWindow.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKWindow.h"

namespace {
constexpr std::int32_t kCatalogueClass = QZCID_OBJECTDECLARATION;

CUIKMainWindow* MainWindow() { return GetUIKApp() ? GetUIKApp()->GetMainWindow() : nullptr; }

// Ends the drag without asking for the dropped set, so that a refused drop does not leave the drag
// pending.
void Discard() {
    if (CUIKMainWindow* main = MainWindow()) main->EndDrag(nullptr, nullptr, nullptr);
}
}  // namespace

// Returns -1 only without a vector window and 0 otherwise, refused drops included. The refusals
// ahead of the EndDrag call below go through Discard.
int CUIKSchematicView::OnDrop(UINT controlId) {
    if (!vectorWindow_) return -1;
    if (VManager* m = vectorWindow_->GetManager()) {
        m->ClearHighlight();
        m->SetHighlightedNode(nullptr);
    }
    VNode* picked = vectorWindow_->GetPickedNode();
    TheSchematicHistory().Prepare(this, picked);
    bool onBuildingBlock = false;
    if (picked && IsVNodeKindOf(picked, VT_BEHAVIOR)) {
        auto* vb = static_cast<VBehavior*>(picked->GetObject());
        if (vb->IsBuildingBlock()) {
            // A building block is not refused yet, because that depends on the class of each
            // entity: the loop lets catalogue entries through and turns behaviors away.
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
    // Control ids from 0xA00 to 0xAFF inclusive are accepted; 0xB00 is already out of range.
    if (controlId < 0xA00 || controlId > 0xAFF) {
        Discard();
        return 0;
    }
    int refresh = 0;
    CUIKEntitySet* set = nullptr;
    CUIKObject* source = nullptr;
    // Hands over a set that has to be released, which happens below even when the loop breaks
    // early.
    if (CUIKMainWindow* main = MainWindow()) main->EndDrag(&set, &source, nullptr);
    if (set) {
        // A set dragged out of this same view, marked as such by BeginDragOut, is released without
        // being dropped.
        if (set->GetSource() != this) {
            for (int i = 0; i < set->GetCount(); ++i) {
                CUIKEntity* entity = set->GetAt(i);
                if (!entity) continue;
                CUIKString info = entity->GetInfoText();
                if (std::strcmp(static_cast<const char*>(info), "Bitmap") == 0) {
                    if (CBitmap* bitmap = entity->GetBitmap()) {
                        // Detached from the entity first, because SetScriptSnapshot takes the
                        // bitmap over and may delete it.
                        entity->SetBitmap(nullptr);
                        SetScriptSnapshot(bitmap);
                    }
                    continue;
                }
                const std::int32_t cls = entity->GetQzClassID();
                if (cls == QZCID_BEHAVIOR || cls == kCatalogueClass) {
                    VNode* target = nullptr;
                    CUIKList enclosed;
                    FindDropTarget(&target, &enclosed, 0, 0, 0);
                    // Only mode 1 insists on a target; otherwise a null target goes on to
                    // DropEntity. The break ends the whole drop, so later entities are not looked
                    // at, while those already handled stay as they are.
                    if (vectorWindow_->GetMode() == 1 && !target) {
                        char line[512];
                        std::snprintf(line, sizeof line, "%s dropped on nothing", static_cast<const char*>(info));
                        PrintStatus(line, 1);
                        break;
                    }
                    if (cls != kCatalogueClass && onBuildingBlock) {
                        PrintStatus("Cannot drop something other than a Building Block on a Building Block", 1);
                        break;
                    }
                    refresh |= DropEntity(entity, target, &enclosed);
                    continue;
                }
                // Unlike the two refusals above, this passes over one entity and the loop goes on.
                PrintStatus("Warning : tried to drop something else than a behavior in Schematic", 1);
            }
        }
        set->Release();
        if (CWnd* wnd = vectorWindow_->GetWindow())
            if (wnd->GetSafeHwnd() && ::GetFocus() != wnd->GetSafeHwnd()) wnd->SetFocus();
        if (CUIKWindow* window = GetWindow())
            if (CWnd* w = window->GetWnd())
                if (w->GetSafeHwnd() && !IsActive())
                    w->SendMessage(1134, reinterpret_cast<WPARAM>(w->GetSafeHwnd()), 0);
    }
    // A single entity that asks for it is enough for the full refresh; otherwise the window is
    // just redrawn.
    if (refresh)
        Refresh();
    else
        vectorWindow_->Draw(nullptr, true, nullptr, false);
    return 0;
}

int CUIKSchematicView::BeginDragOut(UINT controlId) {
    if (controlId != kVectorWindowId || !vectorWindow_) return 0;
    VNode* node = vectorWindow_->GetPickedNode();
    if (!node) return 0;
    if (!IsVNodeKindOf(node, VT_BEHAVIORCONTAINER)) return 0;
    QzBehavior* b = static_cast<VBehaviorContainer*>(node->GetObject())->GetQzBehavior();
    if (!b || !(b->GetFlags() & QZBEHAVIOR_TOPLEVEL)) return 0;
    VManager::SaveBehaviorGeometry(node, nullptr, 0);
    if (CImageList* images = CreateSchematicImageList()) {
        auto* set = new CUIKEntitySet(QZCID_BEHAVIOR, b->GetName(), "", b);
        set->SetSource(this);
        if (CUIKMainWindow* main = MainWindow()) main->BeginDrag(set, images, 0, 0, this, 0);
        // Gives up the reference held since new, also when there was no main window to start a
        // drag.
        set->Release();
    }
    vectorWindow_->SetPickedNode(nullptr);
    return 0;
}

// Takes ownership of the bitmap: a picked script receives it, otherwise both the GDI object and
// the CBitmap are destroyed here. The caller must not use it afterwards.
int CUIKSchematicView::SetScriptSnapshot(CBitmap* bitmap) {
    VNode* node = vectorWindow_ ? vectorWindow_->GetPickedNode() : nullptr;
    if (node && IsVNodeKindOf(node, VT_SCRIPT)) {
        static_cast<VScript*>(node->GetObject())->SetSnapshot(bitmap);
    } else if (bitmap) {
        bitmap->DeleteObject();
        delete bitmap;
    }
    return 0;
}

void CUIKSchematicView::FindDropTarget(VNode** node, CUIKList* enclosed, int, int, int) {
    // Cleared first, so the caller sees null when there is no manager to search with.
    if (node) *node = nullptr;
    VManager* m = GetManager();
    if (!m || !node) return;
    // A temporary element at the mouse point, the size a dropped behavior
    // starts with.
    VNode* probe = new VNode;
    probe->SetObject(new VRectangle);
    const float ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
    VPointF at = m->ScreenToGraph(theSchematicMouseEvent.current, vectorWindow_);
    // Starts one unit left of and above the mouse, 5 units wide and 1 high: with both units 20 and
    // the mouse at (100, 100), the position is (80, 80) and the rectangle 100 by 20.
    probe->SetPosition(VPointF(at.x - ux, at.y - uy));
    probe->GetObject()->SetRect(VRectF(0, 0, 5 * ux, uy));
    // The search runs over scripts_. The probe serves this one call and is released right after
    // it.
    m->FindContainer(&scripts_, probe, node, enclosed, vectorWindow_, 0, 0, -1, 0, 1);
    probe->Release();
}
