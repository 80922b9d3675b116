// A pin or local parameter box dragged across a behavior border becomes a
// parameter link there: an exported parameter (or a new input or output) on
// every enclosing behavior up to the drop container, or a box re-homed in
// the nested behavior whose pin it feeds.
#include <cstdio>
#include <optional>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzParameter.h"
#include "host/GlobalHelpers.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/parts/SchematicEditing.h"
#include "schematic/editor/edit/SchematicMoveSet.h"
#include "schematic/editor/parts/SchematicSelection.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "sys/debugout.h"
#include "SchematicEditorCommon.h"

namespace {

// What crosses: 1 an input parameter pin, 2 an output parameter pin, 3 a
// local parameter box, 4 a behavior input, 5 a behavior output, else 0.
int CrossingKindOf(VObject* pe) {
    if (IsVObjectKindOf(pe, VT_PARAMIN)) return 1;
    if (IsVObjectKindOf(pe, VT_PARAMOUT)) return 2;
    if (IsVObjectKindOf(pe, VT_PARAMLOCAL)) return 3;
    if (pe && pe->GetType() == VT_BEHAVIORINPUT) return 4;
    if (pe && pe->GetType() == VT_BEHAVIOROUTPUT) return 5;
    return 0;
}

// A pin dragged back into the behavior it was exported from: the export
// made on the level inside B goes.
void RemoveInnermostExport(VNode* P, VNode* B, int kind, VManager* M) {
    const int pinType = kind == 1 ? VT_PARAMIN : VT_PARAMOUT;
    VNode* innermost = nullptr;
    for (VNode* at = P; at && IsVNodeKindOf(at, pinType);) {
        VNode* source = static_cast<VParamPin*>(at->GetObject())->GetTwinSource();
        if (!source || !IsVNodeKindOf(source, pinType)) break;
        innermost = at = source;
    }
    VNode* innerBehavior = innermost ? innermost->GetParentObjectNode() : nullptr;
    VNode* level = B->GetParent();
    if (innerBehavior && innerBehavior->IsDescendantOf(B) && IsVNodeKindOf(level, VT_BEHAVIOR)) {
        auto* lb = static_cast<VBehavior*>(level->GetObject());
        QzObject* p = innermost->GetObject()->GetQzObject();
        if (kind == 1)
            lb->RemoveInputParameter(static_cast<QzParameterIn*>(p), M, 0);
        else
            lb->RemoveOutputParameter(static_cast<QzParameterOut*>(p), M, 0);
    }
}

// A box dragged into B: it moves into B, linked to the inner input it fed
// (a building block, or an input of B's own, refuses it); 0 refused, 1 done.
int MoveBoxInward(VNode* P, VNode* B, VNode* boxContainer, VManager* M) {
    auto* box = static_cast<VParamLocal*>(P->GetObject());
    const VPointF pp = P->GetAbsolutePosition();
    const float px = pp.x, py = pp.y;
    CUIKList inner;
    box->CollectInnerInputPins(&inner);
    if (IsVNodeKindOf(B, VT_BEHAVIOR) && static_cast<VBehavior*>(B->GetObject())->IsBuildingBlock()) return 0;
    if (IsVNodeKindOf(B, VT_BEHAVIOR) && inner.GetCount() > 0) {
        auto* last = static_cast<VNode*>(inner.GetAt(inner.GetCount() - 1));
        QzObject* lp = last && last->GetObject() ? last->GetObject()->GetQzObject() : nullptr;
        if (lp && lp->GetClassID() == QZCID_PARAMETERIN &&
            static_cast<QzParameterIn*>(lp)->GetOwner() == BehaviorOfNode(B))
            return 0;
    }
    VNode* chosen = nullptr;
    for (int i = inner.GetCount() - 1; i >= 0 && !chosen; --i) {
        auto* pin = static_cast<VNode*>(inner.GetAt(i));
        VNode* owner = pin ? pin->GetParentObjectNode() : nullptr;
        if (owner && owner->IsDescendantOf(B)) chosen = pin;
    }
    if (!chosen) return 1;
    auto* parameter = static_cast<QzParameterIn*>(chosen->GetObject()->GetQzObject());
    auto* local = static_cast<QzParameterLocal*>(box->GetQzObject());
    VNode* made = nullptr;
    if (IsVNodeKindOf(boxContainer, VT_BEHAVIORCONTAINER) && IsVNodeKindOf(B, VT_BEHAVIORCONTAINER)) {
        const std::uint32_t mode = box->GetDisplayMode();
        if (IsVNodeKindOf(B, VT_BEHAVIOR))
            static_cast<VBehavior*>(B->GetObject())->RemoveInputParameter(parameter, M, 0);
        static_cast<VBehaviorContainer*>(boxContainer->GetObject())->RemoveLocalParameter(box->GetLocalId(), M, 0);
        made = static_cast<VBehaviorContainer*>(B->GetObject())->AddLocalParameter(px, py, local, mode, 0);
    }
    VNode* child = chosen->GetParentObjectNode();
    while (child && child->GetParent() != B) child = child->GetParent();
    VNode* target = IsVNodeKindOf(child, VT_BEHAVIOR)
                        ? static_cast<VBehavior*>(child->GetObject())->GetInputParameterPinOf(parameter)
                        : nullptr;
    if (made && target) {
        made->SetAbsolutePosition(pp);
        VNode* linkNode = M->CreateObject(VT_LINK);
        if (linkNode) {
            auto* link = static_cast<VLink*>(linkNode->GetObject());
            link->SetSourcePin(made, B);
            link->SetDestinationPin(target, child);
            static_cast<VParamAble*>(B->GetObject())->AddLink(linkNode);
            static_cast<VParamAble*>(child->GetObject())->AddLink(linkNode);
        }
    }
    return 1;
}

// The box that fed the exported pin moves out into B, linked to the new pin.
void MoveBoxOutInto(VNode* movedBox, VNode* B, VNode* made, VNode* C, const VPointF& place, VManager* M) {
    auto* ce = static_cast<VBehavior*>(C->GetObject());
    auto* box = static_cast<VParamLocal*>(movedBox->GetObject());
    auto* local = static_cast<QzParameterLocal*>(box->GetQzObject());
    VNode* holder = movedBox->GetParentObjectNode();
    if (local && holder && IsVNodeKindOf(holder, VT_BEHAVIORCONTAINER) && IsVNodeKindOf(B, VT_BEHAVIORCONTAINER)) {
        const std::uint32_t mode = box->GetDisplayMode();
        static_cast<VBehaviorContainer*>(holder->GetObject())->RemoveLocalParameter(box->GetLocalId(), M, 0);
        auto* target = static_cast<VBehaviorContainer*>(B->GetObject());
        VNode* again = nullptr;
        if (IsVNodeKindOf(B, VT_SCRIPT)) {
            VPointF at = place - B->GetAbsolutePosition();
            const float height = static_cast<VScript*>(B->GetObject())->GetHeight();
            if (at.y < 0.0f) at.y = 0.0f;
            if (at.y > height) at.y = height - VManager::GetUnitY();
            again = target->AddLocalParameter(at.x, at.y, local, mode, 0);
        } else {
            again = target->AddLocalParameter(place.x, place.y, local, mode, 0);
            if (again) again->SetAbsolutePosition(place);
        }
        VNode* linkNode = again ? M->CreateObject(VT_LINK) : nullptr;
        if (linkNode) {
            auto* link = static_cast<VLink*>(linkNode->GetObject());
            link->SetSourcePin(again, B);
            link->SetDestinationPin(made, C);
            target->AddLink(linkNode);
            ce->AddLink(linkNode);
        }
    }
}

// A box dragged out over its behavior's top edge: the input it feeds, when
// that input can be exported up to B (its behavior inside B, an enclosing
// behavior, no twin and no other source); the box's link to it goes then.
// Null when refused, with nothing changed.
VNode* TakePinFedByBox(VNode* P, VNode* A, VNode* B, VManager* M) {
    CUIKList links;
    static_cast<VParamAble*>(A->GetObject())->GetLinks(&links, 0);
    VNode* pin = nullptr;
    VNode* boxLink = nullptr;
    for (links.Rewind(); !links.IsAtEnd() && !pin; links.Next()) {
        auto* linkNode = static_cast<VNode*>(links.GetCurrent());
        if (!IsVNodeKindOf(linkNode, VT_LINK)) continue;
        auto* link = static_cast<VLink*>(linkNode->GetObject());
        if (link->GetSourcePin() != P) continue;
        pin = link->GetDestinationPin();
        if (!pin) return nullptr;
        boxLink = linkNode;
    }
    if (!pin) return nullptr;
    // Whatever can still refuse is tested before the box's link goes:
    // the pin's behavior, an enclosing behavior up to B, and an input
    // the engine will export (not exported yet, no other source).
    VNode* pinBehavior = pin->GetParentObjectNode();
    if (!pinBehavior || !IsVNodeKindOf(pin, VT_PARAMIN)) return nullptr;
    if (!(B == pinBehavior || pinBehavior->IsDescendantOf(B))) return nullptr;
    bool enclosing = false;
    for (VNode* up = pinBehavior->GetParent(); up && up != B && !enclosing; up = up->GetParent())
        enclosing = IsVNodeKindOf(up, VT_BEHAVIOR);
    if (!enclosing && !IsVNodeKindOf(B, VT_BEHAVIOR)) return nullptr;
    auto* pinElement = static_cast<VParamPin*>(pin->GetObject());
    auto* input = static_cast<QzParameterIn*>(pinElement->GetQzObject());
    if (pinElement->HasTwin() || !input || input->GetSharedSource()) return nullptr;
    M->DeleteLink(boxLink, 1, 0);
    return pin;
}

// The link of a crossing joins the graphs of both behaviors; C's pins take
// their places again.
void AttachCrossingLink(VNode* linkNode, VBehavior* ce, VParamAble* ae) {
    if (linkNode) {
        ce->AddLink(linkNode);
        ae->AddLink(linkNode);
    }
    ce->UpdatePinPositions();
}

void WarnCrossing(int kind) {
    char text[96];
    std::snprintf(text, sizeof text, "Warning %d : CUIKSchematicView::CreateParameterLink()", kind);
    PrintStatus(text, 1);
}

// The pin a crossing makes on behavior C (`ce`) for the crossing element of
// A (`ae`): an exported input or output parameter (kinds 1 and 3, 2), a new
// input or output (kinds 4, 5); null when none was made.
VNode* MakeCrossingPin(int kind, VParamAble* ae, VBehavior* ce, QzObject* p) {
    VNode* made = nullptr;
    if (kind == 1 || kind == 3) {
        if (p && p->GetClassID() == QZCID_PARAMETERIN)
            ae->ExportInputParameter(static_cast<QzParameterIn*>(p), &made);
        else
            OutputDebugStringA(kind == 1 ? "CreateParameterLink error 1" : "CreateParameterLink error 3");
    } else if (kind == 2) {
        if (p && QzIsChildClassOf(p->GetClassID(), QZCID_PARAMETEROUT))
            ae->ExportOutputParameter(static_cast<QzParameterOut*>(p), &made);
        else
            OutputDebugStringA("CreateParameterLink error 2");
    } else if (kind == 4) {
        made = ce->AddInput();
    } else if (kind == 5) {
        made = ce->AddOutput();
    }
    return made;
}

// The parameter link from the exported pin on C to the parameter of A.
void SetParameterLinkEnds(VLink* link, QzObject* p, VNode* C, VNode* A, bool output) {
    if (!output) {
        link->SetInputParameterSource(p, C);
        link->SetInputParameterDestination(p, A, 1);
    } else {
        link->SetOutputParameterSource(p, C);
        link->SetOutputParameterDestination(p, A, 1);
    }
}

// A new input or output of C named after the crossing one of A and put at
// `at`, and the link between them, with no delay, in C's engine graph.
void NameAndLinkCrossingIo(VNode* made, VObject* pe, const VPointF& at, VLink* link, bool input, VNode* C, VNode* A,
                           VBehavior* ce) {
    made->GetObject()->SetName(pe->GetName());
    QzObject* io = made->GetObject()->GetQzObject();
    if (io) io->SetName(const_cast<char*>(pe->GetName() ? pe->GetName() : ""));
    made->SetAbsolutePosition(at);
    if (!link) return;
    const int end = input ? VLE_INPUT : VLE_OUTPUT;
    link->SetIOSource(io, C, end);
    link->SetIODestination(pe->GetQzObject(), A, end);
    if (QzBehaviorLink* engineLink = link->GetQzLink()) {
        engineLink->SetActivationDelay(0);
        engineLink->SetInitialActivationDelay(0);
        if (QzBehavior* cb = ce->GetQzBehavior()) cb->AddSubBehaviorLink(engineLink);
    }
}

// A crossing as it climbs: the pin or box that crossed (P) and its drawn
// element, the node on whose border it crossed (A), the drop container (B),
// the graph manager, what crosses (CrossingKindOf) and where, and the local
// parameter box that moves out once the climb reaches B.
struct Crossing {
    VNode* P = nullptr;
    VObject* pe = nullptr;
    VNode* A = nullptr;
    VNode* B = nullptr;
    VManager* M = nullptr;
    int kind = 0;
    float px = 0.0f;
    float py = 0.0f;
    VNode* movedBox = nullptr;
};

// A local parameter box crossing: into a nested behavior B it is re-homed
// there (the answer is MoveBoxInward's); out over the top edge of the
// behavior that holds it, the pin it feeds takes its place in the crossing
// and the box moves out when the climb reaches B. The answer when the
// crossing ends here, none when the climb goes on.
std::optional<int> TakeLocalBoxAcross(Crossing& c, bool inward) {
    VNode* boxContainer = c.P->GetParentObjectNode();
    if (!c.B || !IsVNodeKindOf(c.B, VT_PARAMABLE) || IsVNodeKindOf(c.B, VT_PARAMOP) ||
        !IsVNodeKindOf(c.A, VT_PARAMABLE))
        return 0;
    if (!boxContainer || boxContainer == c.B) return 0;
    if (!c.A->IsRelatedTo(c.B)) return 0;
    if (c.B->GetTopParent(0) != boxContainer->GetTopParent(0)) return 0;
    auto* box = static_cast<VParamLocal*>(c.pe);
    if (inward) return MoveBoxInward(c.P, c.B, boxContainer, c.M);
    // Outward: only over the top edge of the behavior that holds it.
    if (c.py < 0.0f || c.py > c.A->GetAbsolutePosition().y) return 0;
    if (!IsVNodeKindOf(boxContainer, VT_BEHAVIOR) || !(c.py < boxContainer->GetAbsolutePosition().y)) return 0;
    if (!box->GetQzObject()) {
        WarnCrossing(3);
        return 0;
    }
    VNode* pin = TakePinFedByBox(c.P, c.A, c.B, c.M);
    if (!pin) return 0;
    c.movedBox = c.P;
    c.P = pin;
    c.pe = pin->GetObject();
    c.A = pin->GetParentObjectNode();
    if (!c.A) return 0;
    return std::nullopt;
}

// The exported pin `made` on C (at `cp`, its box `h` high) takes the name
// of the one crossing and stands on C's top edge when that crossed above
// C, on its bottom edge when below, facing the way its parameter flows;
// `place` is where it stands (kept from the level below otherwise).
void PlaceExportedPin(VNode* made, const Crossing& c, const VPointF& cp, float h, VPointF& place) {
    made->GetObject()->SetName(c.pe->GetName());
    if (c.py < cp.y) {
        place = VPointF(c.px, cp.y - VManager::GetUnitY());
        static_cast<VParamPin*>(made->GetObject())->BuildShape(c.kind == 2 ? 1 : 0);
    } else if (c.py >= cp.y + h) {
        place = VPointF(c.px, cp.y + h);
        static_cast<VParamPin*>(made->GetObject())->BuildShape(c.kind == 2 ? 0 : 1);
    }
    made->SetAbsolutePosition(place);
}

// The climb from A up to B (or to the top without B): each behavior C on
// the way gets a pin, input or output for the one crossing on the level
// below, linked to it, which then crosses on C's border. 1, or 0 when a
// local box's pin could not be made or stands below C.
int ClimbCrossing(Crossing& c) {
    VNode* C = c.A;
    VPointF place;
    while (C && C != c.B) {
        C = C->GetParent();
        if (!C || !IsVNodeKindOf(C, VT_BEHAVIOR)) continue;
        auto* ce = static_cast<VBehavior*>(C->GetObject());
        const float h = ce->GetMainBoxHeight(), w = ce->GetMainBoxWidth();
        const VPointF cp = C->GetAbsolutePosition();
        if (C == c.B) {
            const bool insideBox = c.kind == 0 || (c.kind == 4 || c.kind == 5 ? (cp.x <= c.px && c.px < cp.x + w)
                                                                              : (cp.y <= c.py && c.py < cp.y + h));
            if (insideBox) continue;
        }
        // The level below: a behavior, or the parameter operation whose pin
        // crossed.
        auto* ae = static_cast<VParamAble*>(c.A->GetObject());
        QzObject* p = c.pe ? c.pe->GetQzObject() : nullptr;
        VNode* made = MakeCrossingPin(c.kind, ae, ce, p);
        if (!made) return c.kind == 3 ? 0 : 1;
        if (c.kind == 3 && c.py >= cp.y + h) return 0;
        VNode* linkNode = c.M->CreateObject(VT_LINK);
        auto* link = linkNode ? static_cast<VLink*>(linkNode->GetObject()) : nullptr;
        if (c.kind == 1 || c.kind == 2 || c.kind == 3) {
            PlaceExportedPin(made, c, cp, h, place);
            if (link) SetParameterLinkEnds(link, p, C, c.A, c.kind == 2);
        } else {
            const VPointF at = c.kind == 4 ? VPointF(cp.x - VManager::GetUnitX(), c.py) : VPointF(cp.x + w, c.py);
            NameAndLinkCrossingIo(made, c.pe, at, link, c.kind == 4, C, c.A, ce);
        }
        AttachCrossingLink(linkNode, ce, ae);
        c.P = made;
        c.pe = made->GetObject();
        c.A = C;
        // The box that fed the exported pin moves out into B, linked to the
        // new pin.
        if (c.kind == 3 && c.movedBox && C->GetParent() == c.B && c.B) {
            MoveBoxOutInto(c.movedBox, c.B, made, C, place, c.M);
            c.movedBox = nullptr;
        }
    }
    return 1;
}

}  // namespace

int SchematicMoveSet::CreateParameterLink(VNode* node) {
    Crossing c;
    c.P = node ? node : edit_.crossedNode;
    c.A = edit_.crossSourceNode;
    c.B = edit_.crossTargetNode;
    c.M = window_ ? window_->GetManager() : nullptr;
    if (!c.P || !c.A || !c.M) return 0;
    const VPointF pp = c.P->GetAbsolutePosition();
    c.px = pp.x;
    c.py = pp.y;
    c.pe = c.P->GetObject();
    c.kind = CrossingKindOf(c.pe);
    if (c.kind && !c.pe->GetQzObject()) {
        WarnCrossing(c.kind);
        return 0;
    }
    const bool inward = c.B && c.B->IsDescendantOf(c.A);
    if ((c.kind == 1 || c.kind == 2) && inward) {
        RemoveInnermostExport(c.P, c.B, c.kind, c.M);
        return 1;
    }
    if (c.kind == 3)
        if (const std::optional<int> ended = TakeLocalBoxAcross(c, inward)) return *ended;
    // The climb runs up to B when B encloses A, or to the top without B.
    bool climb = c.B == c.A || (c.B && c.A->IsDescendantOf(c.B));
    if (!c.B && !c.movedBox) climb = true;
    if (!climb) return 1;
    return ClimbCrossing(c);
}
