// Creation commands of the view: local parameters of behaviors and scripts,
// the "This" parameter standing for the script's owner, parameter
// operations with closed local parameters already wired to their inputs,
// and comments. Each refuses a container whose graph is hidden or closed.
#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzDll.h"
#include "schematiceditor/UIKSchematicEditor.h"
#include "win/windows.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterOperation.h"
#include "host/GlobalHelpers.h"
#include "schematic/VBehavior.h"
#include "schematic/VLink.h"
#include "schematic/VManager.h"
#include "schematic/VNode.h"
#include "schematic/VParam.h"
#include "schematic/VParamOp.h"
#include "schematic/VScript.h"
#include "schematic/VTypes.h"
#include "schematiceditor/ParameterOperationDialog.h"
#include "schematiceditor/SchematicActions.h"
#include "schematiceditor/UIKSchematicView.h"
#include "schematiceditor/UIKVectorWindow.h"

namespace {

// An operation input of this type gets no local parameter and no link.
constexpr QzGUID kNoneType{0x1CB10760, 0x419F50C5};

// Script and behavior are tested apart because each IsMinimized is reached through its own class.
// Any other kind of node gives false, so callers have to check the kind themselves.
bool IsClosedContainer(VNode* node) {
    if (IsVNodeKindOf(node, VT_SCRIPT)) return static_cast<VScript*>(node->GetObject())->IsMinimized() != 0;
    if (IsVNodeKindOf(node, VT_BEHAVIOR)) return static_cast<VBehavior*>(node->GetObject())->IsMinimized() != 0;
    return false;
}

bool IsHiddenScript(VNode* node) {
    return IsVNodeKindOf(node, VT_SCRIPT) && static_cast<VScript*>(node->GetObject())->IsGraphHidden();
}

}  // namespace

// Every path returns 0, so the outcome shows only in modified. This function sets it to true and
// never clears it, which leaves its initial value to the caller. A refused command or a cancelled
// operation dialog leaves it as it was.
int CUIKSchematicView::CreationCommand(int command, VNode* picked, VNode* pickedBehavior, const VPointF& pointer,
                                       bool& modified) {
    VManager* m = vectorWindow_->GetManager();
    auto redraw = [this] { vectorWindow_->Draw(nullptr, true, nullptr, false); };
    // The pointer converted again at the moment of creation.
    auto here = [&] { return m->ScreenToGraph(theSchematicMouseEvent.current, nullptr); };
    switch (command) {
    case kScCmdCreateThisParameter: {
        if (IsHiddenScript(picked)) {
            PrintStatus("Cannot create parameter <This> on script with hidden graph", 1);
            return 0;
        }
        if (!picked || !IsVNodeKindOf(picked, VT_BEHAVIORCONTAINER)) return 0;
        if (IsClosedContainer(picked)) {
            PrintStatus("Cannot crete parameter <This> on minimized behavior/script", 1);
            return 0;
        }
        auto* container = static_cast<VBehaviorContainer*>(picked->GetObject());
        const VPointF p = here();
        VNode* box = container->AddLocalParameter(p.x, p.y, nullptr, edit_.localDisplayMode, 0);
        // The kind is checked first because the object is treated as a VParamLocal below.
        if (box && IsVNodeKindOf(box, VT_PARAMLOCAL)) {
            box->SetAbsolutePosition(p);
            if (auto* parameter = static_cast<QzParameterOut*>(box->GetObject()->GetQzObject())) {
                // The engine parameter and the drawn box each carry a name, so both are set. The
                // shape is updated last, once the name and the owner role are in place.
                parameter->SetName("This");
                parameter->SetAsMyselfParameter(1);
                box->GetObject()->SetName("This");
                static_cast<VParamLocal*>(box->GetObject())->UpdateShape(0, 1, 0);
            }
        }
        modified = true;
        redraw();
        vectorWindow_->SetFocus();
        return 0;
    }
    case kScCmdCreateBehaviorLocalParameter: {
        if (!pickedBehavior) return 0;
        if (IsClosedContainer(pickedBehavior)) {
            PrintStatus("Cannot create local parameter on minimized behavior", 1);
            return 0;
        }
        auto* vb = static_cast<VBehavior*>(pickedBehavior->GetObject());
        const VPointF p = here();
        if (VNode* box = vb->AddLocalParameter(p.x, p.y, nullptr, edit_.localDisplayMode, 0)) {
            box->SetAbsolutePosition(p);
            // EditParameter receives the behavior node and not the box, so the new box is made the
            // active child first. A result of 1 means the box is not to be kept, and it is deleted
            // again.
            vb->SetActiveChild(box);
            if (EditParameter(pickedBehavior, pickedBehavior, modified) == 1) DeleteElement(box, m, 0);
            vectorWindow_->SetFocus();
        }
        modified = true;
        redraw();
        return 0;
    }
    case kScCmdCreateScriptLocalParameter: {
        if (!picked || !IsVNodeKindOf(picked, VT_SCRIPT)) return 0;
        if (IsHiddenScript(picked)) {
            PrintStatus("Cannot create local parameter on script with hidden graph", 1);
            return 0;
        }
        if (IsClosedContainer(picked)) {
            PrintStatus("Cannot create local parameter on minimized script", 1);
            return 0;
        }
        auto* vs = static_cast<VScript*>(picked->GetObject());
        const VPointF p = here();
        VNode* box = vs->AddLocalParameter(p.x, p.y, nullptr, edit_.localDisplayMode, 0);
        // Drawn before the edit and again after it, as the box may have been deleted in between.
        redraw();
        if (box) {
            box->SetAbsolutePosition(p);
            vs->SetActiveChild(box);
            // Only a kept box sets the flag here, though EditParameter is handed it as well.
            if (EditParameter(picked, nullptr, modified) == 1)
                DeleteElement(box, m, 1);
            else
                modified = true;
            vectorWindow_->SetFocus();
        }
        redraw();
        return 0;
    }
    case kScCmdCreateParameterOperation:
    case kScCmdCreateScriptParameterOperation: {
        if (!picked || !IsVNodeKindOf(picked, VT_BEHAVIORCONTAINER)) return 0;
        if (IsClosedContainer(picked)) {
            PrintStatus("Cannot create parameter operation on minmized behavior/script", 1);
            return 0;
        }
        if (IsHiddenScript(picked)) {
            PrintStatus("Cannot create parameter operation on script with hidden graph", 1);
            return 0;
        }
        auto* container = static_cast<VBehaviorContainer*>(picked->GetObject());
        // The engine is paused while the dialog is open and resumed only if it was playing before.
        // Each exit past this point has to take care of that: the cancel path and the end of the
        // case both do.
        const bool wasPlaying = QzIsPlaying() != 0;
        if (wasPlaying) QzPause();
        ParameterOperationDialog dialog(vectorWindow_->GetWindow(), edit_.lastOpInput1Type, edit_.lastOpInput2Type,
                                        edit_.lastOpOutputType, edit_.lastOpCode);
        if (dialog.DoModal() != IDOK) {
            if (wasPlaying) QzPlay();
            vectorWindow_->SetFocus();
            return 0;
        }
        // Stored before the operation is created, so the next dialog starts with this choice even
        // if creation fails. Cancelling keeps the earlier one.
        edit_.lastOpInput1Type = dialog.GetInput1Type();
        edit_.lastOpInput2Type = dialog.GetInput2Type();
        edit_.lastOpOutputType = dialog.GetOutputType();
        edit_.lastOpCode = dialog.GetOperationCode();
        VNode* opNode = m->CreateObject(VT_PARAMOP);
        auto* op = opNode ? static_cast<VParamOp*>(opNode->GetObject()) : nullptr;
        // A negative result is a failure: the node is removed and op cleared, which skips the
        // whole wiring block. The same block is skipped when no node was made.
        if (op && op->CreateOperation(edit_.lastOpCode, edit_.lastOpOutputType, edit_.lastOpInput1Type,
                                      edit_.lastOpInput2Type) < 0) {
            m->RemoveObject(opNode);
            op = nullptr;
        }
        if (op) {
            // Uses the point handed in rather than here(), which would read the mouse position as
            // it stands after the dialog. p is a copy, since the second input shifts it.
            VPointF p = pointer;
            picked->AddChild(opNode);
            opNode->SetAbsolutePosition(p);
            QzBehavior* b = container->GetQzBehavior();
            auto* engineOp = static_cast<QzParameterOperation*>(op->GetQzOwner());
            // The engine operation joins the container's behavior, and the call after it ties that
            // operation to its node in the graph.
            if (b && engineOp) b->AddParameterOperation(engineOp);
            SetNodeForQzObject(engineOp, opNode);
            for (int i = 0; i < 2; ++i) {
                QzParameterIn* in = op->GetInputParameter(i);
                if (!in) continue;
                const QzGUID g = in->GetGUID();
                if (g.d1 == kNoneType.d1 && g.d2 == kNoneType.d2) continue;
                VNode* box = container->AddLocalParameter(p.x, p.y, nullptr, 0x1000, 0);
                if (!box) continue;
                auto* local = static_cast<VParamLocal*>(box->GetObject());
                local->SetDisplayMode(0x400);
                local->UpdateShape(0, 1, 0);
                // The new parameter takes the input's type before the link is made, so both ends
                // already agree when SetDestinationPin is called.
                if (auto* parameter = static_cast<QzParameterOut*>(local->GetQzObject()))
                    parameter->SetType(in->GetType());
                // The first box sits at p and the second two units to the right: with a unit of 20
                // and p.x at 100, it goes to 140. The shift depends on i, so it also applies when
                // the first input was skipped.
                if (i == 1) p.x += 2.0f * VManager::GetUnitX();
                box->SetAbsolutePosition(p);
                VNode* linkNode = m->CreateObject(VT_LINK);
                if (!linkNode) continue;
                auto* link = static_cast<VLink*>(linkNode->GetObject());
                link->SetSourcePin(box, picked);
                // A nonzero result is a refusal: the ends are cleared and the link is deleted,
                // while the box stays in the graph unlinked. A link that holds is added to both
                // the container and the operation.
                if (link->SetDestinationPin(op->GetInputPin(i), opNode) != 0) {
                    link->ResetEndpointData();
                    m->DeleteLink(linkNode, 1, 0);
                } else {
                    container->AddLink(linkNode);
                    op->AddLink(linkNode);
                }
            }
        }
        modified = true;
        redraw();
        if (wasPlaying) QzPlay();
        vectorWindow_->SetFocus();
        return 0;
    }
    case kScCmdAddComment:
    case kScCmdAddScriptComment: {
        if (!picked || !IsVNodeKindOf(picked, VT_BEHAVIORCONTAINER)) return 0;
        if (IsHiddenScript(picked)) {
            PrintStatus("Cannot create comment on script with hidden graph", 1);
            return 0;
        }
        if (IsClosedContainer(picked)) {
            PrintStatus("Cannot create comment on minimized behavior/script", 1);
            return 0;
        }
        // The comment joins the picked node before it is placed, and is built once it has its
        // position.
        if (VNode* comment = m->CreateObject(VT_COMMENT)) {
            picked->AddChild(comment);
            comment->SetAbsolutePosition(here());
            static_cast<VComment*>(comment->GetObject())->Build();
        }
        modified = true;
        redraw();
        return 0;
    }
    default:
        return 0;
    }
}
