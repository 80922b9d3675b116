// Taking nodes out of the drawn graph.
//
// Sections:
//   removal    the one operation that takes a drawn node out of a graph:
//              links, pins of building blocks (refusing what the block
//              keeps), local parameter and shortcut boxes, parameter
//              operations, behaviors and scripts, keeping the engine side in
//              step
//   ungroup    dissolving a behavior box: its inner behaviors, operations,
//              comments, local parameters and inner links move one level up,
//              keeping their place; the box goes and its engine behavior, now
//              in no graph, is destroyed
#include <cstdio>
#include <algorithm>
#include <vector>

#include "SchematicEditorCommon.h"
#include "host/Errors.h"
#include "host/Notifications.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterOperation.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "uikit/UIKResult.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamOp.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/history/SchematicHistory.h"
#include "schematic/editor/parts/SchematicEditing.h"
#include "schematic/editor/edit/SchematicRemoval.h"
#include "schematic/editor/edit/SchematicReplacer.h"
#include "schematic/editor/parts/SchematicScriptColumn.h"
#include "schematic/editor/parts/SchematicShortcutRegistry.h"
#include "schematic/editor/parts/SchematicWindowSet.h"
#include "schematic/editor/parts/SchematicViewParts.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "uikit/UIKEditor.h"
#include "win/windows.h"

// ---------------------------------------------------------------- removal

namespace {

// 0x60 the target parameter (-2); 0xN000-0xNFFF the low 12 bits; else -1.
int LocalIdToIndex(int localId) {
    // The target parameter has no place among the numbered inputs, so it gets its own answer, -2,
    // which the callers tell apart from the -1 of an unknown id.
    if (localId == 0x60) return -2;
    // The leading hex digit is dropped, so ids of different families can give the same index:
    // 0x1003 and 0x2003 both become 3. The caller must know from the element's type which list the
    // index belongs to.
    if (localId >= 0x1000 && localId <= 0xFFFF) return localId & 0xFFF;
    return -1;
}

// Engine names may be null, and the result ends up behind a %s in Refuse, where a null pointer is
// not allowed.
const char* NameOr(const char* name, const char* fallback) { return name ? name : fallback; }

// The format must hold exactly two %s, the pin's name first and the block's name second. Text
// beyond 511 characters is cut off, not overrun.
void Refuse(const char* format, const char* item, const char* block) {
    char text[512];
    std::snprintf(text, sizeof text, format, item, block);
    PrintStatus(text, 1);
}

}  // namespace

// Removes a pin from its behavior unless the building block keeps it. The result is 0 when the pin
// was removed; on a refusal it is an error code or NothingDone, returned before the pin is
// touched, and RemoveNode passes it on without committing. The checks apply only to behaviors made
// from a prototype; for others the pin goes straight to the removal calls at the end.
int SchematicRemoval::RemoveGuardedPin(CUIKVectorWindow* window, VNode* node, VManager* m) {
    VObject* element = node->GetObject();
    VNode* parent = element && element->GetParent() ? element->GetParent()->GetNode() : nullptr;
    if (!parent) {
        m->RemoveObject(node);
        return 0;
    }
    // A pin on something other than a behavior, such as a parameter operation, has no building
    // block to ask, so only its drawn node is removed.
    if (!IsVNodeKindOf(parent, VT_BEHAVIOR)) {
        m->RemoveObject(node);
        return 0;
    }
    auto* vb = static_cast<VBehavior*>(parent->GetObject());
    QzBehavior* b = vb->GetQzBehavior();
    const int localId = element->GetLocalId();
    const int index = LocalIdToIndex(localId);
    // The target parameter counts as an input parameter from here on; only its index of -2 sets it
    // apart in the checks below.
    const bool inParam = IsVObjectKindOf(element, VT_PARAMIN) || IsVObjectKindOf(element, VT_PARAMTARGET);
    const bool outParam = !inParam && IsVObjectKindOf(element, VT_PARAMOUT);
    const bool input = element->GetType() == VT_BEHAVIORINPUT;
    if (inParam || outParam) vb->RebuildParameterTwins();
    const char* blockName = b ? NameOr(b->GetName(), "") : "";
    if (b && (b->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE)) {
        QzBehaviorPrototype* proto = QzGetPrototypeFromGuid(b->GetPrototypeGuid());
        if (inParam || outParam) {
            QzObject* parameter = nullptr;
            if (inParam && index < 0) {
                parameter = b->GetTargetParameter();
                // The target parameter has to stay while the behavior has an owner that
                // IsOwnerCompatible rejects. This refusal prints no status text, unlike the
                // others.
                if (b->GetOwner() && !SchematicReplacer::IsOwnerCompatible(b, b->GetOwner()))
                    return UIKResult::NothingDone;
            } else if (inParam) {
                parameter = b->GetInputParameter(index);
            } else {
                parameter = b->GetOutputParameter(index);
            }
            const char* pname = parameter ? NameOr(parameter->GetName(), "noname") : "noname";
            const std::uint32_t flag = inParam ? 0x200 : 0x400;
            const int error = inParam ? AppError::InputParameterDeclared : AppError::OutputParameterDeclared;
            // Without this flag the block lets no parameter go on this side, not even one added
            // later. The target parameter is exempt, since its owner check has been made above.
            if (!(b->GetFlags() & flag) && index != -2) {
                Refuse(inParam ? "Cannot remove Input Parameter <%s> : Building block <%s> do not allow this"
                               : "Cannot remove Output Parameter <%s> : Building block <%s> do not allow this",
                       pname, blockName);
                return error;
            }
            // The prototype's own parameters come first, so the count is also the first removable
            // index. With 2 declared inputs, indexes 0 and 1 are refused and index 2 may go. A
            // block whose prototype cannot be found skips this test.
            const int declared = proto ? (inParam ? proto->GetInParameterCount() : proto->GetOutParameterCount()) : 0;
            if (proto && index != -2 && index < declared) {
                Refuse(inParam ? "Input Parameter <%s> belongs to Building block <%s> and cannot be deleted"
                               : "Output Parameter <%s> belongs to Building block <%s> and cannot be deleted",
                       pname, blockName);
                return error;
            }
        } else {
            // The drawn pin can exist without an engine input or output behind it. Both tests
            // below then print a warning instead of refusing, so that the leftover pin can still
            // be removed.
            QzBehaviorIO* io = input ? b->GetInput(index) : b->GetOutput(index);
            const char* ioName = io ? NameOr(io->GetName(), "") : "";
            const char* missing = input
                                      ? "Warning : Input was inexistant (it's not a program failure, just a warning !"
                                      : "Warning : Output was inexistant (it's not a program failure, just a warning !";
            const int error = input ? AppError::InputDeclared : AppError::OutputDeclared;
            if (!(b->GetFlags() & (input ? 0x80u : 0x100u))) {
                if (io) {
                    Refuse(input ? "Cannot remove Input <%s> : Building block <%s> do not allow this"
                                 : "Cannot remove Output <%s> : Building block <%s> do not allow this",
                           ioName, blockName);
                    return error;
                }
                PrintStatus(missing, 1);
            }
            // Same rule as for parameters: indexes below the prototype's count belong to the
            // block. With 1 declared output, output 0 stays and output 1 can be deleted.
            const int declared = proto ? (input ? proto->GetInputCount() : proto->GetOutputCount()) : 0;
            if (proto && index < declared) {
                if (io) {
                    Refuse(input ? "Input <%s> belongs to Building block <%s> and cannot be deleted"
                                 : "Output <%s> belongs to Building block <%s> and cannot be deleted",
                           ioName, blockName);
                    return error;
                }
                PrintStatus(missing, 1);
            }
        }
    }
    // The checks are over. The removal goes through the behavior by local id, not through the
    // node, and the order of the branches matters: the final else takes whatever is neither a
    // parameter nor an input as an output.
    if (inParam)
        vb->RemoveInputParameterPin(localId, m, 1);
    else if (outParam)
        vb->RemoveOutputParameterPin(localId, m, 1);
    else if (input)
        vb->RemoveInput(localId, m, 1);
    else
        vb->RemoveOutput(localId, m, 1);
    replacer_.RefreshSealedPins(window, parent);
    return 0;
}

// Takes one drawn node out, whatever its kind, and returns 0 unless a guarded pin was refused or
// an argument was unusable. What the editor holds on the node (pick, hover, filter box entry,
// isolation, breakpoint) is dealt with first, while the node is still alive to be asked for its id
// and type. The branch for its type then does the deleting, and the shared end commits the edit
// and redraws on request.
int SchematicRemoval::RemoveNode(CUIKVectorWindow* window, VNode* node, VManager* manager, int redraw) {
    if (!node || !window) return UIKResult::NothingDone;
    window->SetPickedNode(nullptr);
    if (forgetHovered_) forgetHovered_();
    VManager* m = manager ? manager : window->GetManager();
    if (!m) return UIKResult::NothingDone;
    if (panels_.IsFilterBoxOpen()) panels_.filterBox->RemoveElement(node);
    if (isolation_.isolatedBehavior && node->GetID() == isolation_.isolatedBehavior && IsVNodeKindOf(node, VT_BEHAVIOR))
        static_cast<VBehavior*>(node->GetObject())->SetIsolated(false);
    if (panels_.debuggingTools)
        panels_.debuggingTools->RemoveBreakpointByElementId(static_cast<std::uint32_t>(node->GetID()));
    // Shortcuts stand for this parameter elsewhere, so they are looked up and removed while the
    // parameter's node still exists.
    if (IsVNodeKindOf(node, VT_PARAM)) shortcuts_.RemoveShortcutsOf(window, node);
    VObject* element = node->GetObject();
    if (!element) return 0;
    const int type = element->GetType();
    auto parentElementNode = [element]() -> VNode* {
        return element->GetParent() ? element->GetParent()->GetNode() : nullptr;
    };

    if (IsVObjectKindOf(element, VT_LINK)) {
        auto* link = static_cast<VLink*>(element);
        // The id is read before the exported parameter goes, because that step can take the link
        // node with it. The link is deleted below only if the id still leads to the same node;
        // testing the old pointer alone would not show that it is gone.
        const int id = node->GetID();
        if (link->IsTwin()) link->RemoveExportedParameter(m);
        if (GetSchematicNode(id) == node) m->DeleteLink(node, 1, 0);
    } else if (type == VT_STARTER) {
        // A starter cannot be removed. The answer is still 0, but no edit is committed and nothing
        // is redrawn.
        return 0;
    } else if (type == VT_PARAMIN || type == VT_PARAMTARGET || type == VT_PARAMOUT || type == VT_BEHAVIORINPUT ||
               type == VT_BEHAVIOROUTPUT) {
        const int result = RemoveGuardedPin(window, node, m);
        // A refused pin leaves no edit behind, so this returns ahead of the commit and the redraw.
        if (result != 0) return result;
    } else if (type == VT_PARAMLOCAL) {
        VNode* parent = parentElementNode();
        // Inside a container the box is removed by its local id, so that the container takes part
        // in the removal; elsewhere only the drawn node is left to take out.
        if (parent && IsVNodeKindOf(parent, VT_BEHAVIORCONTAINER))
            static_cast<VBehaviorContainer*>(parent->GetObject())->RemoveLocalParameter(element->GetLocalId(), m, 1);
        else
            m->RemoveObject(node);
    } else if (type == VT_PARAMOP) {
        DeleteOperation(node, m);
    } else if (type == VT_BEHAVIOR) {
        DeleteBehavior(window, node, m);
    } else if (type == VT_SCRIPT) {
        auto* vs = static_cast<VScript*>(element);
        QzBehavior* b = vs->GetQzBehavior();
        column_.Scripts().Remove(node);
        if (b) {
            // The id is kept because the last steps name the behavior by it. The node map entry
            // goes while the behavior is still valid, and the owner drops the script before the
            // engine object is deleted, so it is not left listing a script that no longer exists.
            const QZ_ID id = b->GetID();
            RemoveQzObjectFromNodeMap(b);
            node->DeleteTree(m, true, true);
            if (QzBeObject* owner = b->GetOwner()) owner->RemoveScript(id);
            DeleteEngineObjectByID(id, editor_, 1, 1);
        } else {
            node->DeleteTree(m, true, true);
        }
        // The engine behavior is gone by now, so the element must let go of its pointer before
        // DeleteObject takes the element itself.
        vs->SetQzObject(nullptr);
        m->DeleteObject(node);
        column_.RestackScripts(nullptr);
        shortcuts_.PurgeShortcuts(window);
    } else {
        // Any other kind: links go first, while the node can still be reached through its parent,
        // then the node leaves the tree and the manager.
        if (IsVNodeKindOf(node, VT_PARAMABLE)) m->DeleteLinksOf(node, 0);
        if (node->GetParent()) node->GetParent()->RemoveChild(node);
        m->RemoveObject(node);
    }
    history_.CommitEdit();
    if (redraw) window->Draw(nullptr, true, nullptr, false);
    return 0;
}

// Opens a batch of removals. Until the outermost EndBatch, DeleteBehavior puts off script layout,
// restacking and the purge of shortcuts, which would otherwise be repeated for each behavior.
// Calls may nest, and each needs its own EndBatch, since the compatible classes are held once per
// call.
void SchematicRemoval::BeginBatch() {
    ++batch_;
    QzBehavior::HoldCompatibleClasses();
}

// Closes one level of a batch; the work put off is done only when the last level closes. After two
// BeginBatch calls the first EndBatch takes the count from 2 to 1 and returns, and the second
// takes it to 0 and runs the rest.
void SchematicRemoval::EndBatch(CUIKVectorWindow* window) {
    // An EndBatch without a matching BeginBatch is ignored, so it releases nothing that was not
    // held and the count never drops below zero.
    if (batch_ <= 0) return;
    QzBehavior::ReleaseCompatibleClasses();
    if (--batch_ > 0) return;
    std::vector<int> scripts;
    // Swapping empties the member list before any layout runs, so the next batch starts from
    // nothing.
    scripts.swap(scriptsToLayOut_);
    // The list holds ids, not pointers, because a script can itself be deleted later in the same
    // batch. Its id then finds no script node and is skipped.
    for (int id : scripts)
        if (VNode* node = GetSchematicNode(id); node && IsVNodeKindOf(node, VT_SCRIPT))
            static_cast<VScript*>(node->GetObject())->UpdateLayout();
    if (!scripts.empty()) column_.RestackScripts(nullptr);
    if (removedInBatch_) shortcuts_.PurgeShortcuts(window);
    removedInBatch_ = false;
}

// Removes an operation in both graphs. The order matters: exports and the engine graph need the
// engine operation, so it is destroyed only after they have let go of it, and the drawn node goes
// last.
void SchematicRemoval::DeleteOperation(VNode* node, VManager* m) {
    auto* op = static_cast<VParamOp*>(node->GetObject());
    op->RemoveFeedingLocals(1);
    VNode* parent = node->GetParent();
    if (auto* engineOp = op->GetQzOperation()) {
        // The operation's inputs and output may have been exported on the enclosing behavior.
        // Those exports are found by the operation's own parameters, so they go while it still
        // exists. Either input or the output may be missing.
        if (parent && IsVNodeKindOf(parent, VT_BEHAVIOR)) {
            auto* pb = static_cast<VBehavior*>(parent->GetObject());
            if (QzParameterIn* a = engineOp->GetInParameter1()) pb->RemoveInputParameter(a, m, 0);
            if (QzParameterIn* a = engineOp->GetInParameter2()) pb->RemoveInputParameter(a, m, 0);
            if (QzParameterOut* o = engineOp->GetOutParameter()) pb->RemoveOutputParameter(o, m, 0);
        }
        if (parent && IsVNodeKindOf(parent, VT_BEHAVIORCONTAINER))
            if (QzBehavior* pb = static_cast<VBehaviorContainer*>(parent->GetObject())->GetQzBehavior())
                pb->RemoveParameterOperation(engineOp->GetID());
    }
    m->DeleteLinksOf(node, 0);
    // The map entry is looked up by the engine object, so it must go before that object is
    // destroyed.
    RemoveQzObjectFromNodeMap(op->GetQzObject());
    op->DestroyQzObject();
    if (parent) parent->RemoveChild(node);
    m->DeleteObject(node);
}

// Removes a behavior with its contents: first the locals that feed it, then its place in the
// engine graph, its links and drawn tree, and last the engine behavior itself. The parent is read
// at the start because it is still needed for layout and icons after the node has been deleted.
void SchematicRemoval::DeleteBehavior(CUIKVectorWindow* window, VNode* node, VManager* m) {
    auto* vb = static_cast<VBehavior*>(node->GetObject());
    VNode* parent = node->GetParent();
    if (parent && IsVNodeKindOf(parent, VT_BEHAVIOR))
        static_cast<VBehavior*>(parent->GetObject())->RebuildParameterTwins();
    QzBehavior* parentBehavior = parent && IsVNodeKindOf(parent, VT_BEHAVIORCONTAINER)
                                     ? static_cast<VBehaviorContainer*>(parent->GetObject())->GetQzBehavior()
                                     : nullptr;
    // The boxes of the locals that fed its inputs go with the engine
    // locals: left behind, they would stand for parameters that no
    // longer exist.
    vb->RemoveFeedingLocals(1);
    vb->DeleteLocalsOfInputs();
    QzBehavior* b = vb->GetQzBehavior();
    // The id outlives the behavior and is what the notifications and the final lookup use. It
    // stays 0 when the element has no engine behavior, which skips the destruction and the layout
    // work below.
    const QZ_ID id = b ? b->GetID() : 0;
    const bool topLevel = b && (b->GetFlags() & QZBEHAVIOR_TOPLEVEL);
    if (b) {
        // Listeners are told before anything is taken apart, so the id still leads to a behavior.
        // The matching ObjectsDeleted follows with the same id once it is gone.
        if (topLevel)
            SendUINotification(UINotify::ObjectDeleting, editor_,
                               reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
        if (parentBehavior) parentBehavior->RemoveSubBehavior(id);
    }
    vb->RemoveTwinnedParameters(false);
    m->DeleteLinksOf(node, 0);
    if (b) RemoveQzObjectFromNodeMap(b);
    node->DeleteTree(m, true, true);
    if (parent) parent->RemoveChild(node);
    m->DeleteObject(node);
    // The engine behavior is in no graph any more: a saved composition
    // must not carry it.
    if (QzObject* gone = id ? QzGetObject(id) : nullptr) QzDestroyObject(gone);
    if (id) {
        if (parent && IsVNodeKindOf(parent, VT_BEHAVIOR)) {
            static_cast<VBehavior*>(parent->GetObject())->UpdateDepth(0);
        } else if (parent && IsVNodeKindOf(parent, VT_SCRIPT)) {
            // In a batch a script is noted once, however many of its behaviors go: deleting five
            // from one script gives one layout in EndBatch instead of five. A parent that is a
            // behavior is updated at once, batch or not.
            if (batch_ > 0) {
                if (std::find(scriptsToLayOut_.begin(), scriptsToLayOut_.end(), parent->GetID()) ==
                    scriptsToLayOut_.end())
                    scriptsToLayOut_.push_back(parent->GetID());
            } else {
                static_cast<VScript*>(parent->GetObject())->UpdateLayout();
                column_.RestackScripts(nullptr);
            }
        }
    }
    if (topLevel)
        SendUINotification(UINotify::ObjectsDeleted, editor_, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
    if (batch_ > 0)
        removedInBatch_ = true;
    else
        shortcuts_.PurgeShortcuts(window);
    // The change can show in the icons of each behavior around the deleted one, so the walk goes
    // up to the root and does not stop at the first parent.
    for (VNode* up = parent; up; up = up->GetParent())
        if (IsVNodeKindOf(up, VT_BEHAVIOR)) static_cast<VBehaviorContainer*>(up->GetObject())->UpdateFlagIcons();
}

// ---------------------------------------------------------------- ungroup

namespace {

// The behaviors, parameter operations, control points and comments of a
// dissolved behavior box move up into its container, keeping their place;
// the engine behaviors and operations follow.
void MoveChildrenUp(VNode* node, VNode* parent, QzBehavior* b, QzBehavior* pb) {
    // As they were when the walk began.
    CUIKList children;
    // The children are copied first because the loop below hands them to the parent. If child 0
    // left the list during a walk by index, child 1 would slide into its place and be passed over.
    for (int i = 0; i < node->GetChildCount(); ++i) children.AddTail(node->GetChild(i));
    for (children.Rewind(); !children.IsAtEnd(); children.Next()) {
        auto* c = static_cast<VNode*>(children.GetCurrent());
        if (!c || !c->GetObject()) continue;
        const int type = c->GetObject()->GetType();
        if (type == VT_BEHAVIOR) {
            if (QzBehavior* sub = static_cast<VBehavior*>(c->GetObject())->GetQzBehavior()) {
                // The engine behavior leaves the old graph before it joins the new one, so it is
                // not listed in both. A refusal by the new graph is reported with the owner and
                // both behaviors.
                b->RemoveSubBehavior(sub->GetID());
                const int error = pb->AddSubBehavior(sub);
                if (error) ReportAddBehaviorError(error, pb->GetOwner(), pb, sub);
            }
        } else if (type == VT_PARAMOP) {
            if (QzParameterOperation* op = static_cast<VParamOp*>(c->GetObject())->GetQzOperation()) {
                b->RemoveParameterOperation(op->GetID());
                pb->AddParameterOperation(op);
            }
        } else if (type != VT_FILLEDRECT && type != VT_COMMENT) {
            // Local parameter boxes stay under the box on purpose, since MoveLocalBoxesUp looks
            // for them there. What is still left after that goes with the dissolved box's tree.
            continue;
        }
        // A child's position is relative to its parent, so the absolute one is read before the
        // move and set again after it. With the container at (100,100), the box at (130,120) and
        // the child at (140,150), its offset changes from (10,30) to (40,50) while it stays put on
        // screen.
        const VPointF at = c->GetAbsolutePosition();
        parent->AddChild(c);
        c->SetAbsolutePosition(at);
    }
}

// The dissolved box's local parameter and shortcut boxes get new boxes in
// the parent, their links going with them.
void MoveLocalBoxesUp(VNode* node, VBehavior* e, VNode* parent, VBehaviorContainer* pe, VManager* m,
                      SchematicShortcutRegistry& shortcuts) {
    CUIKList boxes;
    e->GetChildrenOfType(&boxes, VT_OBJECT);
    for (boxes.Rewind(); !boxes.IsAtEnd(); boxes.Next()) {
        auto* box = static_cast<VNode*>(boxes.GetCurrent());
        if (!box || !IsVNodeKindOf(box, VT_PARAMLOCAL)) continue;
        // A box with no engine parameter behind it has nothing to carry up. Its links are not
        // gathered, and it is removed below without a replacement.
        const bool bound = box->GetObject()->GetQzObject() != nullptr;
        // The box's links leave with it, so that removing the box does not
        // delete them (and with them what they bind in the engine).
        std::vector<KeptLinkEnd> kept;
        CUIKList boxLinks;
        if (bound) e->GetLinksOfPin(box, &boxLinks, 0);
        for (boxLinks.Rewind(); !boxLinks.IsAtEnd(); boxLinks.Next()) {
            auto* linkNode = static_cast<VNode*>(boxLinks.GetCurrent());
            if (!linkNode || !IsVNodeKindOf(linkNode, VT_LINK)) continue;
            auto* link = static_cast<VLink*>(linkNode->GetObject());
            e->RemoveLink(linkNode);
            // The flag records which end of the link sat on this box: true for the source, false
            // for the destination. It has to be noted now, while the old box still exists to
            // compare with.
            kept.push_back({linkNode, link->GetSource() == node && link->GetSourcePin() == box});
        }
        if (!bound) {
            e->RemoveLocalParameter(box->GetObject()->GetLocalId(), m, 0);
            continue;
        }
        // The new box is made at the old one's absolute position. When none can be made, the links
        // taken off above belong to no graph and have lost an end, so they are deleted here
        // instead of being left behind.
        VNode* made = shortcuts.RemakeBox(box, e, pe, m, box->GetAbsolutePosition());
        if (!made) {
            for (const KeptLinkEnd& k : kept) m->DeleteLink(k.node, 1, 0);
            continue;
        }
        const int index = SchematicShortcutRegistry::IndexOfBox(pe, made);
        for (const KeptLinkEnd& k : kept) {
            // The end that sat on the old box now points at the new one, named by its parent and
            // its index there.
            k.EndAt(parent, index);
            auto* link = static_cast<VLink*>(k.node->GetObject());
            // An other end on the dissolved box itself goes up as the inner
            // links' ends do below.
            if (link->GetSource() == node) link->SetSourceNode(parent);
            if (link->GetDestination() == node) link->SetDestinationNode(parent);
            link->MoveControlPointsTo(parent);
            // The link joins the parent's graph only after its ends and control points have been
            // set for it.
            pe->AddLink(k.node);
        }
    }
}

}  // namespace

// Dissolves a behavior box into its container. All the checks come before the first change, so an
// early return leaves the graph as it was: -1 for a missing window, engine behavior or container,
// 0 when there is nothing to dissolve, such as a minimized box. Success is also 0. Engine links
// between inner behaviors are gathered before the children move and moved after them; local boxes
// follow, then the remaining links, and only then is the emptied box destroyed. Unlike RemoveNode,
// it does not commit the edit.
int SchematicRemoval::UngroupBehavior(CUIKVectorWindow* window, VNode* node, VManager* manager, int redraw) {
    if (!window) return -1;
    VManager* m = manager ? manager : window->GetManager();
    if (!m) return 0;
    if (!node || !IsVNodeKindOf(node, VT_BEHAVIOR)) return 0;
    auto* e = static_cast<VBehavior*>(node->GetObject());
    if (e->IsMinimized()) return 0;
    QzBehavior* b = e->GetQzBehavior();
    VNode* parent = node->GetParent();
    if (!b || !parent || !IsVNodeKindOf(parent, VT_BEHAVIORCONTAINER)) return -1;
    auto* pe = static_cast<VBehaviorContainer*>(parent->GetObject());
    QzBehavior* pb = pe->GetQzBehavior();
    if (!pb) return -1;
    // Isolation refers to the box by its id, which is about to lead nowhere, so both the box's
    // state and the remembered id are cleared.
    if (isolation_.isolatedBehavior && node->GetID() == isolation_.isolatedBehavior) {
        e->SetIsolated(false);
        isolation_.Forget();
    }
    // The locals that fed the dissolved box's own inputs go, boxes and links
    // with them: what they fed is gone.
    std::vector<VNode*> feeding;
    ForEachLinkOf(e, [&](VNode* linkNode, VLink* link) {
        // Picks links outside the box that run from a local parameter to one of the box's own
        // inputs. Links owned by the box are inner ones and are treated further down. They are
        // only collected here, so that deleting does not disturb the list being walked.
        if (link->GetOwnerNode() != node && link->GetDestination() == node && link->GetSourceType() == VT_PARAMLOCAL &&
            IsVTypeDerivedFrom(link->GetDestinationType(), VT_PARAMIN))
            feeding.push_back(linkNode);
    });
    e->RemoveFeedingLocals(1);
    for (VNode* linkNode : feeding) m->DeleteLink(linkNode, 1, 0);
    e->DeleteLocalsOfInputs();
    const QZ_ID id = b->GetID();
    const bool topLevel = (b->GetFlags() & QZBEHAVIOR_TOPLEVEL) != 0;
    if (topLevel)
        SendUINotification(UINotify::ObjectDeleting, editor_, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
    pb->RemoveSubBehavior(id);

    // The engine links between inner behaviors leave the dissolved graph
    // with them; left in it they would go with the dissolved behavior.
    auto moveEngineLink = [b, pb](VLink* link) {
        // Only links with an engine behavior link have something to move; for others this does
        // nothing. As with the behaviors, the link leaves the old graph before it joins the new
        // one.
        if (QzBehaviorLink* engineLink = link->GetQzLink()) {
            b->RemoveSubBehaviorLink(engineLink->GetID());
            pb->AddSubBehaviorLink(engineLink);
        }
    };
    std::vector<VLink*> between;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        VNode* c = node->GetChild(i);
        if (!IsVNodeKindOf(c, VT_PARAMABLE)) continue;
        ForEachLinkOf(static_cast<VParamAble*>(c->GetObject()), [&](VNode*, VLink* link) {
            // A link is listed at both behaviors it joins, so this walk meets it twice; the search
            // keeps it from being moved twice. Links with an end on the box itself are left out
            // because the later pass both moves and re-ends them.
            if (link->GetSource() != node && link->GetDestination() != node && link->IsInGraphOf(e) &&
                std::find(between.begin(), between.end(), link) == between.end())
                between.push_back(link);
        });
    }

    MoveChildrenUp(node, parent, b, pb);
    // The engine links follow only now, when the behaviors they join are already in the parent's
    // graph.
    for (VLink* link : between) moveEngineLink(link);

    MoveLocalBoxesUp(node, e, parent, pe, m, shortcuts_);

    // Inner links go up with what they join.
    ForEachLinkOf(e, [&](VNode* linkNode, VLink* link) {
        // Two groups move here: links of the box's graph with a parameter at either end, and links
        // that end on the box itself, whose end is handed to the parent. A plain link between two
        // inner behaviors matches neither, as its engine side was moved above.
        const bool paramEnd = IsVTypeDerivedFrom(link->GetSourceType(), VT_PARAM) ||
                              IsVTypeDerivedFrom(link->GetDestinationType(), VT_PARAM);
        const bool moves =
            (link->IsInGraphOf(e) && paramEnd) || link->GetSource() == node || link->GetDestination() == node;
        if (!moves) return;
        e->RemoveLink(linkNode);
        pe->AddLink(linkNode);
        moveEngineLink(link);
        if (link->GetSource() == node) link->SetSourceNode(parent);
        if (link->GetDestination() == node) link->SetDestinationNode(parent);
    });

    e->RemoveTwinnedParameters(false);
    // What is still linked to the box at this point has not been moved up and goes with it.
    m->DeleteLinksOf(node, 0);
    // The map entry must go while the engine behavior is still valid; it is destroyed a few steps
    // below, found again by its id.
    RemoveQzObjectFromNodeMap(b);
    node->DeleteTree(m, true, true);
    parent->RemoveChild(node);
    m->DeleteObject(node);
    // The dissolved behavior is in no graph: it must not be saved.
    if (QzObject* gone = QzGetObject(id)) QzDestroyObject(gone);

    // The parent has gained children, so a behavior works out its depth again, while a script is
    // laid out and the column restacked, since its size may have changed. This happens at once,
    // even inside a batch.
    if (IsVNodeKindOf(parent, VT_BEHAVIOR)) {
        static_cast<VBehavior*>(pe)->UpdateDepth(0);
    } else if (IsVNodeKindOf(parent, VT_SCRIPT)) {
        static_cast<VScript*>(pe)->UpdateLayout();
        column_.RestackScripts(nullptr);
    }
    if (topLevel)
        SendUINotification(UINotify::ObjectsDeleted, editor_, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
    shortcuts_.PurgeShortcuts(window);
    // Here the script at the top is included too, since the test accepts any behavior container.
    for (VNode* up = parent; up; up = up->GetParent())
        if (IsVNodeKindOf(up, VT_BEHAVIORCONTAINER))
            static_cast<VBehaviorContainer*>(up->GetObject())->UpdateFlagIcons();
    if (redraw) window->Draw(nullptr, true, nullptr, false);
    return 0;
}
