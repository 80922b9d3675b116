// Replacing the engine behavior a drawn building block shows by a fresh one
// made from a prototype: the box, its place and every link whose end can be
// matched on the new behavior stay; matched parameters, inputs and outputs
// move into the new behavior as they are. Also the consistency test that
// compares every building block with its prototype and replaces the
// obsolete ones, and the re-validation of links after a building block's
// pins or a parameter's type changed.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzDll.h"
#include "win/windows.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzStateChunk.h"
#include "host/GlobalHelpers.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/dialogs/ParameterTypeChangeDialog.h"
#include "schematic/editor/edit/SchematicReplacer.h"
#include "schematic/editor/parts/SchematicShortcutRegistry.h"
#include "schematic/editor/edit/SchematicRemoval.h"
#include "schematic/editor/parts/SchematicWindowSet.h"
#include "schematic/editor/parts/UIKVectorWindow.h"

namespace {

// A missing name counts as an empty one, so two unnamed objects match each other; strcmp never
// sees a null.
bool SameName(QzObject* a, QzObject* b) {
    const char* x = a->GetName();
    const char* y = b->GetName();
    return std::strcmp(x ? x : "", y ? y : "") == 0;
}

// Derivation is accepted in either direction, so a parameter still matches when its type became
// more general or more special. Unrelated types are turned down even under the same name.
bool Related(QzParameterManager* pm, int a, int b) { return pm->IsDerivedFrom(a, b) || pm->IsDerivedFrom(b, a); }

// Re-points the ends of the links that held `object` on `node` to `index`.
void Reindex(CUIKList& links, VNode* node, QZ_ID object, int index) {
    // An end counts only when both the box and the engine ID agree, because a link can touch
    // `node` through some other pin. This works because the kept object goes on living under its
    // own ID; only its place changes.
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
        auto* n = static_cast<VNode*>(links.GetCurrent());
        if (!n || !IsVNodeKindOf(n, VT_LINK)) continue;
        auto* link = static_cast<VLink*>(n->GetObject());
        if (link->GetSource() == node && link->GetSourceQzID() == object)
            link->SetSourceEnd(node, index, 0);
        else if (link->GetDestination() == node && link->GetDestinationQzID() == object)
            link->SetDestinationEnd(node, index, 0);
    }
}

// A box drawn small that feeds a kept input parameter over a straight link
// is put just above the input's new pin.
void PlaceSmallFeedingBoxes(CUIKList& links) {
    // Must run after Reindex, since the new x comes from the link's current destination index. A
    // box is left alone when its link has control points, when it does not feed from a local
    // parameter, or when it is shown in a mode other than closed or narrow.
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
        auto* n = static_cast<VNode*>(links.GetCurrent());
        if (!n || !IsVNodeKindOf(n, VT_LINK)) continue;
        auto* link = static_cast<VLink*>(n->GetObject());
        VNode* box = link->GetSourcePin();
        VNode* to = link->GetDestination();
        if (link->GetControlPointCount() > 0 || !to || !IsVNodeKindOf(box, VT_PARAMLOCAL)) continue;
        const std::uint32_t mode = static_cast<VParamLocal*>(box->GetObject())->GetDisplayMode();
        if (mode != VPL_MODE_CLOSED && mode != VPL_MODE_NARROW) continue;
        const VPointF at = to->GetPosition();
        // Pins sit one unit apart from the left edge: for input 3 the box lands three units right
        // of the destination's x and one unit above its y.
        box->SetPosition(VPointF(at.x + static_cast<float>(link->GetDestinationIndex()) * VManager::GetUnitX(),
                                 at.y - VManager::GetUnitY()));
    }
}

}  // namespace

namespace {

// Settings keep their values.
void CopySettings(QzBehavior* old, QzBehavior* fresh, QzParameterManager* pm) {
    // Only old locals flagged as settings are read, and each goes to the first new local with the
    // same name and a related type. A setting that finds no partner is dropped, and a new one
    // without an old partner keeps what the prototype gave it.
    for (int i = 0; i < old->GetLocalParameterCount(); ++i) {
        QzParameterLocal* p = old->GetLocalParameter(i);
        if (!p || !old->IsLocalParameterSetting(i)) continue;
        for (int j = 0; j < fresh->GetLocalParameterCount(); ++j) {
            QzParameterLocal* q = fresh->GetLocalParameter(j);
            if (q && SameName(p, q) && Related(pm, p->GetType(), q->GetType())) {
                q->CopyValue(p);
                break;
            }
        }
    }
}

// The old target parameter, with its links, takes the new behavior's place;
// true when it moved.
bool MoveTargetParameter(VBehavior* e, VNode* node, QzBehavior* old, QzBehavior* fresh) {
    // Both behaviors need a target parameter; otherwise nothing is touched and the caller must not
    // detach the old one. On success the old behavior still refers to the moved parameter until
    // ReplaceBehavior calls RemoveTargetParameter.
    QzParameterIn* oldTarget = old->GetTargetParameter();
    if (!oldTarget || !fresh->GetTargetParameter()) return false;
    CUIKList links;
    e->GetLinksOfQzID(oldTarget->GetID(), &links, 0);
    QzParameterIn* replaced = fresh->ReplaceTargetParameter(oldTarget);
    // The name is copied from the displaced parameter, so this has to come before that one is
    // deleted.
    oldTarget->SetName(const_cast<char*>(replaced && replaced->GetName() ? replaced->GetName() : "Target"));
    if (replaced) DeleteEngineObject(replaced, nullptr, 0, 0);
    // -2 stands for the target pin in a link's end, apart from the ordinary inputs counted from 0;
    // RefreshSealedPins uses the same value.
    Reindex(links, node, oldTarget->GetID(), -2);
    return true;
}

// The parameters, inputs and outputs that moved leave the old behavior for
// the new one.
void GiveUpMovedParts(QzBehavior* old, QzBehavior* fresh, const std::vector<QzParameterIn*>& keptIns,
                      const std::vector<QzParameterOut*>& keptOuts, const std::vector<QzBehaviorIO*>& keptInputs,
                      const std::vector<QzBehaviorIO*>& keptOutputs) {
    // Each position is looked up just before the removal because earlier removals shift the rest:
    // with inputs 0 and 1 both kept, the second sits at 0 once the first is gone. The owner is set
    // after the removal so that it ends up as the new behavior. A part left in the old lists would
    // still belong to a behavior that ReplaceBehavior is about to delete.
    for (QzParameterIn* p : keptIns) {
        old->RemoveInputParameter(old->GetInputParameterPosition(p));
        p->SetOwner(fresh);
    }
    for (QzParameterOut* p : keptOuts) {
        old->RemoveOutputParameter(old->GetOutputParameterPosition(p));
        p->SetOwner(fresh);
    }
    for (QzBehaviorIO* io : keptInputs) {
        old->RemoveInput(old->GetInputPosition(io));
        io->SetOwner(fresh);
    }
    for (QzBehaviorIO* io : keptOutputs) {
        old->RemoveOutput(old->GetOutputPosition(io));
        io->SetOwner(fresh);
    }
}

// The refusal names the graphs the behavior sits in, innermost first.
void ReportReplaceRefused(VNode* parent) {
    PrintStatus("Error, cannot replace one behavior", 1);
    // Walks the parent chain to the top; a graph without an object or a name is printed as <>.
    for (VNode* up = parent; up; up = up->GetParent()) {
        std::string line = std::string("----->In parent <") +
                           (up->GetObject() && up->GetObject()->GetName() ? up->GetObject()->GetName() : "") + ">";
        PrintStatus(line.c_str(), 1);
    }
}

}  // namespace

// The links no end of the new behavior could take go; with `cleanUp` the
// local parameter boxes that fed a lost input go too.
int SchematicReplacer::IsOwnerCompatible(QzBehavior* behavior, QzObject* owner) {
    // No behavior fits nothing, while a missing owner is no obstacle. Otherwise the owner's class
    // is tested against the class the behavior declares itself compatible with.
    if (!behavior) return 0;
    if (!owner) return 1;
    return QzIsChildClassOf(owner->GetClassID(), behavior->GetCompatibleClassID()) ? 1 : 0;
}

void SchematicReplacer::DeleteUnmatchedLinks(CUIKVectorWindow* window, const std::vector<int>& doomedLinks,
                                             int cleanUp) {
    VManager* m = window->GetManager();
    std::vector<VNode*> doomedBoxes;
    for (int id : doomedLinks) {
        // Links are held by ID and looked up again here, as one may be listed twice: a link from a
        // lost output back to a lost input of the same block is collected for each end. An ID that
        // no longer leads to a link is skipped.
        VNode* linkNode = GetSchematicNode(id);
        if (!linkNode || !IsVNodeKindOf(linkNode, VT_LINK)) continue;
        auto* link = static_cast<VLink*>(linkNode->GetObject());
        // The feeding box is reached through the link, so it is noted before the link is removed.
        // The boxes themselves wait until every doomed link has been handled.
        if (cleanUp && IsVNodeKindOf(link->GetSourcePin(), VT_PARAMLOCAL) &&
            IsVTypeDerivedFrom(link->GetDestinationType(), VT_PARAMIN))
            doomedBoxes.push_back(link->GetSourcePin());
        removal_.RemoveNode(window, linkNode, m, 0);
    }
    for (VNode* box : doomedBoxes)
        if (GetSchematicNode(box->GetID()) == box) removal_.RemoveNode(window, box, m, 0);
}

namespace {

// What the fresh behavior takes over from the old one: the parameters,
// inputs and outputs matched by name (or place) and type, each moved into
// it with its links renumbered, and the links of what found no match.
struct PartMatch {
    // The four kept lists hold plain pointers to parts of the old behavior, in its order;
    // GiveUpMovedParts uses them to finish the move.
    std::vector<QzParameterIn*> keptIns;
    std::vector<QzParameterOut*> keptOuts;
    std::vector<QzBehaviorIO*> keptInputs;
    std::vector<QzBehaviorIO*> keptOutputs;
    // Node IDs of links, not pointers, and possibly with repeats.
    std::vector<int> doomedLinks;
};

// Changes `fresh` at once but leaves the lists of `old` whole, so the index i stays right in all
// the loops; until GiveUpMovedParts runs, a kept part is listed by both behaviors. There is no way
// back from here, which is why ReplaceBehavior does all its refusing earlier.
PartMatch MatchParts(VBehavior* e, VNode* node, QzBehavior* old, QzBehavior* fresh, QzParameterManager* pm) {
    PartMatch result;
    auto& keptIns = result.keptIns;
    auto& keptOuts = result.keptOuts;
    auto& keptInputs = result.keptInputs;
    auto& keptOutputs = result.keptOutputs;
    auto& doomedLinks = result.doomedLinks;
    auto collect = [&](QzObject* o, CUIKList* links) { e->GetLinksOfQzID(o->GetID(), links, 0); };
    auto doom = [&](CUIKList& links) {
        for (links.Rewind(); !links.IsAtEnd(); links.Next())
            if (auto* n = static_cast<VNode*>(links.GetCurrent())) doomedLinks.push_back(n->GetID());
    };
    for (int i = 0; i < old->GetInputParameterCount(); ++i) {
        QzParameterIn* p = old->GetInputParameter(i);
        if (!p) continue;
        // A slot is free when it has no direct source and does not already hold a parameter moved
        // in by an earlier round. The type must be related as well, whether the slot was found by
        // name or by place.
        auto fits = [&](int j) {
            QzParameterIn* q = fresh->GetInputParameter(j);
            if (!q || q->GetDirectSource()) return false;
            if (std::find(keptIns.begin(), keptIns.end(), q) != keptIns.end()) return false;
            return Related(pm, p->GetType(), q->GetType());
        };
        // The name is tried first over all new inputs, then the same place. An old input 2 renamed
        // in the prototype still matches new input 2 if the types are related; with only two new
        // inputs there is no place 2, and its links are doomed.
        int match = -1;
        for (int j = 0; j < fresh->GetInputParameterCount() && match < 0; ++j)
            if (fresh->GetInputParameter(j) && SameName(p, fresh->GetInputParameter(j)) && fits(j)) match = j;
        if (match < 0 && i < fresh->GetInputParameterCount() && fits(i)) match = i;
        CUIKList links;
        collect(p, &links);
        if (match < 0) {
            doom(links);
            continue;
        }
        // The old parameter object itself goes into the new behavior, so its value source and its
        // ID survive and the links need only a new index. The prototype's own parameter comes back
        // from the call and is deleted after its name has been taken over, which matters for a
        // match by place.
        keptIns.push_back(p);
        QzParameterIn* replaced = fresh->ReplaceInputParameter(match, p);
        if (replaced) {
            p->SetName(const_cast<char*>(replaced->GetName() ? replaced->GetName() : ""));
            DeleteEngineObject(replaced, nullptr, 0, 0);
        }
        Reindex(links, node, p->GetID(), match);
        PlaceSmallFeedingBoxes(links);
    }
    for (int i = 0; i < old->GetOutputParameterCount(); ++i) {
        QzParameterOut* p = old->GetOutputParameter(i);
        if (!p) continue;
        auto fits = [&](int j) {
            QzParameterOut* q = fresh->GetOutputParameter(j);
            return q && Related(pm, p->GetType(), q->GetType());
        };
        // Outputs follow the same order as inputs: name with a related type first, then the same
        // place.
        int match = -1;
        for (int j = 0; j < fresh->GetOutputParameterCount() && match < 0; ++j)
            if (fresh->GetOutputParameter(j) && SameName(p, fresh->GetOutputParameter(j)) && fits(j)) match = j;
        if (match < 0 && i < fresh->GetOutputParameterCount() && fits(i)) match = i;
        CUIKList links;
        collect(p, &links);
        if (match < 0) {
            doom(links);
            continue;
        }
        keptOuts.push_back(p);
        QzParameterOut* replaced = fresh->ReplaceOutputParameter(match, p);
        if (replaced) {
            // Takes the prototype's current name before the displaced output, which holds that
            // string, is deleted.
            p->SetName(const_cast<char*>(replaced->GetName() ? replaced->GetName() : ""));
            DeleteEngineObject(replaced, nullptr, 0, 0);
        }
        Reindex(links, node, p->GetID(), match);
    }
    // Pass 0 handles the inputs and pass 1 the outputs. These have no type, so the name alone
    // decides and there is no fallback to the place: a renamed input or output loses its links.
    // For the same reason no name has to be copied over.
    for (int pass = 0; pass < 2; ++pass) {
        const bool inputs = pass == 0;
        const int n = inputs ? old->GetInputCount() : old->GetOutputCount();
        for (int i = 0; i < n; ++i) {
            QzBehaviorIO* io = inputs ? old->GetInput(i) : old->GetOutput(i);
            if (!io) continue;
            int match = -1;
            const int m = inputs ? fresh->GetInputCount() : fresh->GetOutputCount();
            for (int j = 0; j < m && match < 0; ++j) {
                QzBehaviorIO* q = inputs ? fresh->GetInput(j) : fresh->GetOutput(j);
                if (q && SameName(io, q)) match = j;
            }
            CUIKList links;
            collect(io, &links);
            if (match < 0) {
                doom(links);
                continue;
            }
            (inputs ? keptInputs : keptOutputs).push_back(io);
            QzBehaviorIO* replaced = inputs ? fresh->ReplaceInput(match, io) : fresh->ReplaceOutput(match, io);
            if (replaced) DeleteEngineObject(replaced, nullptr, 0, 0);
            Reindex(links, node, io->GetID(), match);
        }
    }
    return result;
}

}  // namespace

// Works in two stages. Up to the AddSubBehavior call each refusal returns 0 with the drawing as it
// was, and `fresh` remains the caller's to destroy. After that call the parts move, the box
// switches to `fresh` and the old behavior is deleted, with no failure exit left.
int SchematicReplacer::ReplaceBehavior(CUIKVectorWindow* window, VNode* node, QzBehavior* fresh, int cleanUp) {
    if (!fresh || fresh->GetClassID() != QZCID_BEHAVIOR) return 0;
    if (!node || !IsVNodeKindOf(node, VT_BEHAVIOR)) return 0;
    if (!window || window->GetMode() != 1) return 0;
    auto* e = static_cast<VBehavior*>(node->GetObject());
    QzBehavior* old = e->GetQzBehavior();
    if (!old) return 0;
    // Read now because it is needed at the very end, when the old behavior is already deleted.
    QzObject* owner = old->GetOwner();
    // With a target in use, the new behavior gets one too if it can, so that the old target
    // parameter has a slot to move into. If it cannot, it must suit the owner directly. Without a
    // target, one is switched on only when the owner does not suit the behavior.
    if (old->GetTargetParameter()) {
        if (fresh->IsTargetable()) {
            if (!fresh->GetTargetParameter()) fresh->UseTarget(1);
        } else if (!IsOwnerCompatible(fresh, owner)) {
            return 0;
        }
    } else if (!IsOwnerCompatible(fresh, owner)) {
        if (!fresh->IsTargetable()) return 0;
        fresh->UseTarget(1);
    }
    VNode* freshNode = GetNodeFromQzObject(fresh);
    // Both facts are recorded before the map changes; afterwards a lookup for `fresh` would give
    // `node` and it would seem to be drawn already.
    const bool hadNode = freshNode != nullptr;
    const bool hadChunk = fresh->GetInterfaceChunk() != nullptr;
    // From here on the box is registered under the new behavior. Every refusal below has to call
    // giveBack, or the old behavior would stay without its node.
    RemoveQzObjectFromNodeMap(old);
    SetNodeForQzObject(fresh, node);
    // A new behavior drawn elsewhere gets its own node back.
    auto giveBack = [&] {
        RemoveQzObjectFromNodeMap(fresh);
        if (freshNode) SetNodeForQzObject(fresh, freshNode);
        SetNodeForQzObject(old, node);
    };
    QzParameterManager* pm = QzGetParameterManager();
    // A behavior that is already drawn or carries its own interface chunk cannot be taken over,
    // and a box that is not a building block cannot be replaced this way.
    if (hadNode || hadChunk || !e->IsBuildingBlock() || !pm) {
        giveBack();
        return 0;
    }
    VNode* parent = node->GetParent();
    QzBehavior* parentBehavior = parent && IsVNodeKindOf(parent, VT_BEHAVIORCONTAINER)
                                     ? static_cast<VBehaviorContainer*>(parent->GetObject())->GetQzBehavior()
                                     : nullptr;
    // The new behavior joins the graph while the old one is still in it, so a refusal, reported by
    // a nonzero result, costs nothing. A parent that is no behavior container skips this step.
    if (parentBehavior && parentBehavior->AddSubBehavior(fresh) != 0) {
        ReportReplaceRefused(parent);
        giveBack();
        return 0;
    }
    CopySettings(old, fresh, pm);
    const bool targetMoved = MoveTargetParameter(e, node, old, fresh);
    PartMatch match = MatchParts(e, node, old, fresh, pm);
    auto& [keptIns, keptOuts, keptInputs, keptOutputs, doomedLinks] = match;
    // The old behavior gives up what moved.
    if (targetMoved) old->RemoveTargetParameter();
    GiveUpMovedParts(old, fresh, keptIns, keptOuts, keptInputs, keptOutputs);
    VManager* m = window->GetManager();
    // Runs while the box still shows the old behavior, before its pins are rebuilt for the new
    // one.
    DeleteUnmatchedLinks(window, doomedLinks, cleanUp);
    if (parentBehavior) parentBehavior->RemoveSubBehavior(old->GetID());
    // The box must point at the new behavior before the fitting and pin updates, which would
    // otherwise work from the old one.
    e->SetQzObject(fresh);
    e->FitToPins(0);
    e->UpdatePins(1, 1, 1, 1, 1);
    e->RebuildParameterTwins();
    if (cleanUp && m) e->AttachLocalToPins(m);
    if (parent && IsVNodeKindOf(parent, VT_SCRIPT) && static_cast<VScript*>(parent->GetObject())->IsMinimized())
        static_cast<VScript*>(parent->GetObject())->ShowLocalParameters(false);
    // Comes last for the old behavior: its kept parts have moved out and the box no longer refers
    // to it.
    DeleteEngineObjectByID(old->GetID(), nullptr, 0, 0);
    // The owner is cleared first and then set again only if the old one was a QzBeObject or
    // derived from it.
    fresh->SetOwner(nullptr);
    if (owner && QzIsChildClassOf(owner->GetClassID(), QZCID_BEOBJECT))
        fresh->SetOwner(static_cast<QzBeObject*>(owner));
    if (VNode* caption = e->FindChildById(VLID_TITLE)) caption->GetObject()->SetName(fresh->GetName());
    return 1;
}

// Pass 0 only finds and reports the obsolete blocks; pass 1 runs if there were any and the user
// agrees, and replaces them. The result is 0 in every case, so the outcome can be read only from
// the printed report.
int SchematicReplacer::TestBuildingBlocks(CUIKVectorWindow* window) {
    if (!QzGetObjectManager()) return 0;
    std::string report = "-----Building Blocks Consistency Test-----\n";
    QzObjectArray* all = CreateQzObjectArray();
    if (!all) return 0;
    QzGetObjectManager()->GetObjectListByType(QZCID_BEHAVIOR, all, 0);
    // Prototypes already named in the report. The list lives through both passes, so ten outdated
    // copies of one block give a single line and the second pass does not repeat it.
    std::vector<QzGUID> reported;
    reported.reserve(100);
    bool missing = false, obsolete = false, corrected = false, refused = false;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            if (!obsolete) break;
            if (WarningMessageBox(
                    "-----Building Blocks Consistency Test-----\nWould you like to replace obsolete behaviors ?",
                    MB_YESNO) != IDYES)
                break;
            corrected = true;
        }
        for (int i = 0; i < all->GetCount(); ++i) {
            auto* b = static_cast<QzBehavior*>(all->PositionFind(i));
            // Behaviors without the prototype flag have nothing to be compared with.
            if (!b || !(b->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE)) continue;
            const QzGUID guid = b->GetPrototypeGuid();
            QzBehaviorPrototype* proto = QzGetPrototypeFromGuid(guid);
            if (!proto) {
                // Said once, however many prototypes are missing; such blocks are skipped and
                // cannot be repaired here.
                if (!missing) report += "error : some QzBehaviorPrototype were not found\n";
                missing = true;
                continue;
            }
            const std::uint32_t f = b->GetFlags();
            // Only the counts are compared, so a renamed or retyped pin with equal counts goes
            // unnoticed. Each of the first four counts is excused when the behavior has either bit
            // of its mask set: three inputs against the prototype's two is a difference unless a
            // bit of 0x1000080 is on. The local parameter count has no such excuse.
            const bool differs = (!(f & 0x1000080) && b->GetInputCount() != proto->GetInputCount()) ||
                                 (!(f & 0x2000100) && b->GetOutputCount() != proto->GetOutputCount()) ||
                                 (!(f & 0x4000200) && b->GetInputParameterCount() != proto->GetInParameterCount()) ||
                                 (!(f & 0x8000400) && b->GetOutputParameterCount() != proto->GetOutParameterCount()) ||
                                 b->GetLocalParameterCount() != proto->GetLocalParameterCount();
            if (!differs) continue;
            obsolete = true;
            // Copied into a string of its own because a successful replacement deletes `b` before
            // the report line is put together.
            const std::string name = b->GetName() ? b->GetName() : "";
            if (pass == 1) {
                // The node may be missing; ReplaceBehavior then returns 0 and the block counts as
                // refused.
                VNode* node = GetNodeFromQzObject(b);
                QzBehavior* fresh = CreateQzBehavior(nullptr);
                if (fresh) {
                    fresh->InitFromGuid(guid);
                    QzObjectDeclaration* declaration = QzGetObjectDeclarationFromGuid(guid);
                    // The declaration's name is preferred, so a replaced block loses a name given
                    // to the old behavior; that one serves only when the declaration has none.
                    fresh->SetName(const_cast<char*>(declaration && declaration->GetName() ? declaration->GetName()
                                                                                           : name.c_str()));
                    // A refused replacement leaves the old behavior; the
                    // fresh one would be an orphan.
                    if (!ReplaceBehavior(window, node, fresh, 1)) {
                        QzDestroyObject(fresh);
                        refused = true;
                    }
                }
            }
            bool seen = false;
            for (const QzGUID& g : reported) seen = seen || (g.d1 == guid.d1 && g.d2 == guid.d2);
            if (!seen) {
                reported.push_back(guid);
                report += "Building block " + name + " must be updated\n";
            }
        }
    }
    DeleteQzObjectArray(all);
    // Missing prototypes decide the message only when nothing was obsolete. One refusal is enough
    // to turn the "corrected" message into the partial one.
    if (!obsolete && missing) {
        report += "Some errors were found, but are not repairable\n";
        report += "You should quit and relaunch zelk with updated Building blocks Dlls\n";
    } else if (!obsolete) {
        report += "No error found\n";
    } else if (!corrected) {
        report += "Some errors were found, but no correction has been applied";
    } else if (refused) {
        report += "Some errors were found, but some could not be corrected";
    } else {
        report += "Some errors were found and corrected";
    }
    PrintStatus(report.c_str(), 1);
    if (window) window->Draw(nullptr, true, nullptr, false);
    return 0;
}

// ---------------------------------------------------------------- re-validation

void SchematicReplacer::RefreshSealedPins(CUIKVectorWindow* window, VNode* node) {
    if (!node || !IsVNodeKindOf(node, VT_BEHAVIOR)) return;
    auto* vb = static_cast<VBehavior*>(node->GetObject());
    if (!vb->IsBuildingBlock()) return;
    QzBehavior* b = vb->GetQzBehavior();
    if (!b) return;
    // The pins are brought up to date before the links are walked, since the indexes below are
    // compared with the current state of the behavior.
    vb->UpdatePins(1, 1, 1, 1, 1);
    vb->FitToPins(1);
    CUIKList links;
    vb->GetLinks(&links, 0);
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
        auto* linkNode = static_cast<VNode*>(links.GetCurrent());
        if (!linkNode || !IsVNodeKindOf(linkNode, VT_LINK)) continue;
        auto* link = static_cast<VLink*>(linkNode->GetObject());
        // A link that no longer holds is removed at once and its ends are not looked at further.
        if (!link->IsValid()) {
            removal_.RemoveNode(window, linkNode, nullptr, 0);
            continue;
        }
        // Both ends are checked, each against the node it sits on, because the other end usually
        // belongs to a different box.
        for (int end = 0; end < 2; ++end) {
            VNode* endNode = end ? link->GetDestination() : link->GetSource();
            const int type = end ? link->GetDestinationType() : link->GetSourceType();
            QzObject* o = QzGetObject(end ? link->GetDestinationQzID() : link->GetSourceQzID());
            const int stored = end ? link->GetDestinationIndex() : link->GetSourceIndex();
            // -10 means that no rule below applied to this end, and -1 that the object was not
            // found among the pins; both leave the end as it is. If input 2 was removed, a link
            // stored at 3 finds its object at 2 and is set to 2; one still at 1 equals the stored
            // value and is skipped.
            int index = -10;
            if (!endNode || !o) continue;
            if (link->GetLinkType() == VLINK_IO && IsVNodeKindOf(endNode, VT_BEHAVIOR)) {
                auto* eb = static_cast<VBehavior*>(endNode->GetObject());
                QzBehavior* engine = eb->GetQzBehavior();
                if (engine && type == VT_BEHAVIORINPUT) index = engine->GetInputPosition(static_cast<QzBehaviorIO*>(o));
                if (engine && type == VT_BEHAVIOROUTPUT)
                    index = engine->GetOutputPosition(static_cast<QzBehaviorIO*>(o));
            } else if (link->GetLinkType() == VLINK_PARAMETER && IsVNodeKindOf(endNode, VT_PARAMABLE)) {
                auto* pa = static_cast<VParamAble*>(endNode->GetObject());
                if (type == VT_PARAMIN) index = pa->GetInputParameterIndex(static_cast<QzParameterIn*>(o));
                if (type == VT_PARAMOUT) index = pa->GetOutputParameterIndex(static_cast<QzParameterOut*>(o));
                if (type == VT_PARAMLOCAL) index = pa->GetLocalParameterIndex(static_cast<QzParameterLocal*>(o));
                if (type == VT_PARAMTARGET) index = -2;
            }
            if (index == -10 || index == -1 || index == stored) continue;
            if (end)
                link->SetDestinationEnd(endNode, index, 0);
            else
                link->SetSourceEnd(endNode, index, 0);
        }
    }
}

// Returns 1 only when the change stands and the links that no longer fit were removed. It returns
// 0 when there was nothing to test, when everything fits, or when the old state was read back.
int SchematicReplacer::CheckParameterTypeChange(CUIKVectorWindow* window, VNode* node, QzStateChunk* saved) {
    if (!node || !IsVNodeKindOf(node, VT_PARAMABLE)) return 0;
    auto* owner = static_cast<VParamAble*>(node->GetObject());
    VNode* child = owner->GetActiveChild();
    if (!child) return 0;
    CUIKList bad;
    bool fits = true;
    const bool boxOrOut = child->IsParameterSource();
    auto* p = IsVNodeKindOf(child, VT_PARAM) ? static_cast<VParam*>(child->GetObject()) : nullptr;
    if (!boxOrOut || !p || (!p->HasShortcuts() && !p->IsShortcut())) {
        // The test stands before `&& fits` here and below so that it runs even after an earlier
        // failure; with the order turned round, `bad` would lack the links of the later tests.
        fits = owner->TestLinkTypes(child, &bad) && fits;
    } else {
        // A parameter with shortcuts is drawn in more than one place, so links elsewhere can break
        // as well. The shortcuts' links are tested first, then those of the parameter itself, and
        // for a shortcut those at its source, through the node that owns the source.
        fits = shortcuts_.CheckShortcutLinkTypes(p->GetQzObject(), &bad) && fits;
        if (p->HasShortcuts()) fits = owner->TestLinkTypes(child, &bad) && fits;
        if (p->IsShortcut()) {
            VNode* source = p->GetSourceNode();
            VNode* sourceOwner = source ? source->GetParentObjectNode() : nullptr;
            if (source && IsVNodeKindOf(source, VT_PARAM) && sourceOwner && IsVNodeKindOf(sourceOwner, VT_PARAMABLE))
                fits = static_cast<VParamAble*>(sourceOwner->GetObject())->TestLinkTypes(source, &bad) && fits;
        }
    }
    if (fits) return 0;
    // Without a saved state there is nothing to return to, so the user is not asked and the answer
    // stays 2, which removes the links.
    int answer = 2;
    if (saved) {
        ParameterTypeChangeDialog dialog(window ? window->GetWindow() : nullptr);
        answer = dialog.DoModal() == IDOK ? 1 : 2;
    }
    if (answer == 1) {
        // OK in the dialog takes back the type change: the parameter reads its saved state again
        // and the links in `bad` are kept. Only input, output and local parameters are restored.
        QzObject* o = child->GetObject()->GetQzObject();
        if (o && (o->GetClassID() == QZCID_PARAMETERIN || o->GetClassID() == QZCID_PARAMETEROUT ||
                  o->GetClassID() == QZCID_PARAMETERLOCAL))
            o->ReadState(saved);
        return 0;
    }
    for (bad.Rewind(); !bad.IsAtEnd(); bad.Next()) {
        auto* link = static_cast<VNode*>(bad.GetCurrent());
        if (link && GetSchematicNode(link->GetID()) == link) removal_.RemoveNode(window, link, nullptr, 0);
    }
    return 1;
}
