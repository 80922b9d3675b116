// The geometry chunk a graph leaves on its top engine behavior (class 0x51,
// version 16), its two readers and the post-load passes.
#include <unordered_set>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "Qz2/QzStateChunk.h"
#include "host/Errors.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamOp.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VShapes.h"
#include "sys/debugout.h"
#include "uikit/UIKApp.h"

namespace {

constexpr int kGeometryVersion = 16;
constexpr QZ_CLASSID kGeometryChunkClass = 0x51;

int theGraphCounter = -1;
VNode* theTopNode = nullptr;
int theLoadedVersion = -1;
VYesNoQuestion theQuestion = nullptr;
VBitmapWriteLock theBitmapLock = nullptr;
VBitmapWriteLock theBitmapUnlock = nullptr;
// The image library saves nothing without a format name; the reader
// recognises the format from the bytes.
constexpr const char* kSnapshotFormat = "bmp";

// Section identifiers: the current scheme and the one before version 13.
std::uint32_t SectionId(int s, int k, bool old) {
    return old ? 0xB0000000u + 0x10000u * std::uint32_t(s) + std::uint32_t(k)
               : 0x1000000u * std::uint32_t(s) + std::uint32_t(k);
}

bool IsMinimizedParamNode(VNode* n) {
    return IsVNodeKindOf(n, VT_PARAMABLE) && static_cast<VParamAble*>(n->GetObject())->IsMinimized();
}

bool IsBuildingBlock(QzBehavior* b) { return b && (b->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE); }

void WriteCells(QzStateChunk* c, CUIKList& list) {
    c->WriteInt(list.GetCount());
    for (list.Rewind(); !list.IsAtEnd(); list.Next()) {
        auto* p = static_cast<PinPosition*>(list.GetCurrent());
        c->WriteInt(p ? p->column : 0);
        c->WriteInt(p ? p->row : 0);
    }
}

void WriteBoxes(QzStateChunk* c, VBehaviorContainer* e, int shortcuts) {
    CUIKList pos, modes;
    e->GetPositionList(&pos, shortcuts);
    e->GetDisplayModeList(&modes, shortcuts);
    int n = pos.GetCount();
    c->WriteInt(n);
    for (pos.Rewind(); !pos.IsAtEnd(); pos.Next()) {
        auto* p = static_cast<PinPosition*>(pos.GetCurrent());
        c->WriteInt(p->column);
        c->WriteInt(p->row);
    }
    for (int i = 0; i < n; ++i) c->WriteInt(i < modes.GetCount() ? int(UIKWordValue(modes.GetAt(i))) : 0);
}

// A script keeps the picture its left part shows, not its default icon,
// when the settings ask for it; bitmaps are written into chunks one at a
// time, so a lock that cannot be had leaves the slot empty. Behaviors
// always get an empty slot.
void WriteSnapshot(QzStateChunk* c, VScript* script) {
    CBitmap* shot = script && theSchematicSettings.saveScriptSnapshot ? script->HasSnapshot() : nullptr;
    if (!shot || (theBitmapLock && !theBitmapLock())) {
        c->WriteBitmap(nullptr, nullptr);
        return;
    }
    c->WriteBitmap(static_cast<HBITMAP>(shot->GetSafeHandle()), kSnapshotFormat);
    if (theBitmapUnlock) theBitmapUnlock();
}

void WriteRef(QzStateChunk* c, QZ_ID id, bool plain) {
    c->WriteInt(plain ? 0 : 1);
    if (plain)
        c->WriteInt(static_cast<std::int32_t>(id));
    else
        c->WriteObjectID(id);
}

// The links owned by a graph, each once, in the order met. Those met are
// kept in a set: a script of thousands of linked boxes would otherwise look
// each link up in a list of all the links before it.
void WriteLinks(QzStateChunk* chunk, VNode* node, VBehaviorContainer* e, bool behavior, int k) {
    std::unordered_set<VNode*> met;
    CUIKList links;
    auto gather = [&](VParamAble* pa) {
        CUIKList l;
        pa->GetLinks(&l, 0);
        for (l.Rewind(); !l.IsAtEnd(); l.Next()) {
            auto* ln = static_cast<VNode*>(l.GetCurrent());
            VLinkElement* le = VLinkOf(ln);
            if (ln && le && le->GetOwnerNode() == node && met.insert(ln).second) links.AddTail(ln);
        }
    };
    if (behavior) gather(e);
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (IsVNodeKindOf(node->GetChild(i), VT_PARAMABLE))
            gather(static_cast<VParamAble*>(node->GetChild(i)->GetObject()));
    chunk->WriteIdentifier(SectionId(3, k, false));
    chunk->WriteInt(links.GetCount());
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
        auto* l = static_cast<VLink*>(static_cast<VNode*>(links.GetCurrent())->GetObject());
        chunk->WriteInt(l->GetLinkFlags() & 1);
        chunk->WriteInt(l->GetLinkType());
        chunk->WriteObjectID(l->GetQzID());
        VNode* s = l->GetSource();
        chunk->WriteObjectID(s && s->GetObject() ? s->GetObject()->GetQzID() : 0);
        chunk->WriteInt(l->GetSourceIndex());
        chunk->WriteDword(static_cast<std::uint32_t>(l->GetSourceType()));
        chunk->WriteInt(l->GetControlPointCount());
        for (int i = 0; i < l->GetControlPointCount(); ++i) {
            VPointF p = l->GetControlPointAt(i)->GetPosition();
            chunk->WriteFloat(p.x);
            chunk->WriteFloat(p.y);
        }
        VNode* d = l->GetDestination();
        chunk->WriteObjectID(d && d->GetObject() ? d->GetObject()->GetQzID() : 0);
        chunk->WriteInt(l->GetDestinationIndex());
        chunk->WriteDword(static_cast<std::uint32_t>(l->GetDestinationType()));
    }
}

// The parameter operations and comments of a graph.
void WriteOperationsAndComments(QzStateChunk* chunk, VNode* node, int k) {
    CUIKList ops, comments;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        VNode* c = node->GetChild(i);
        if (c && c->GetObject() && c->GetObject()->GetType() == VT_PARAMOP) ops.AddTail(c);
        if (c && c->GetObject() && c->GetObject()->GetType() == VT_COMMENT) comments.AddTail(c);
    }
    chunk->WriteIdentifier(SectionId(2, k, false));
    chunk->WriteInt(ops.GetCount());
    for (ops.Rewind(); !ops.IsAtEnd(); ops.Next()) {
        auto* n = static_cast<VNode*>(ops.GetCurrent());
        chunk->WriteObjectID(n->GetObject()->GetQzID());
        chunk->WriteFloat(n->GetPosition().x);
        chunk->WriteFloat(n->GetPosition().y);
    }
    chunk->WriteIdentifier(SectionId(8, k, false));
    chunk->WriteInt(comments.GetCount());
    for (comments.Rewind(); !comments.IsAtEnd(); comments.Next()) {
        auto* n = static_cast<VNode*>(comments.GetCurrent());
        auto* cm = static_cast<VComment*>(n->GetObject());
        VRectF r = n->GetBoundingRect();
        chunk->WriteFloat(n->GetPosition().x);
        chunk->WriteFloat(n->GetPosition().y);
        chunk->WriteFloat(r.Width());
        chunk->WriteFloat(r.Height());
        chunk->WriteString(cm->GetName());
        chunk->WriteInt(cm->IsMinimized() ? 1 : 0);
    }
}

// The graph's own record: ids, place, and a behavior's inner rectangle or a
// script's starter and height.
void WriteGraphRecord(QzStateChunk* chunk, VNode* node, QzBehavior* b, bool script, int k) {
    auto* e = static_cast<VBehaviorContainer*>(node->GetObject());
    chunk->WriteIdentifier(SectionId(script ? 7 : 1, k, false));
    chunk->WriteInt(e->GetLocalId());
    VNode* parent = node->GetParent();
    chunk->WriteInt(parent && parent->CanTakeLink() ? parent->GetObject()->GetLocalId() : 0);
    chunk->WriteObjectID(b->GetID());
    chunk->WriteInt(e->IsMinimized() ? 1 : 0);
    chunk->WriteFloat(node->GetPosition().x);
    chunk->WriteFloat(node->GetPosition().y);
    if (!script) {
        VRectF r = static_cast<VBehavior*>(e)->GetCurrentRect();
        chunk->WriteFloat(r.left + UX());
        chunk->WriteFloat(r.right - UX());
        chunk->WriteFloat(r.top + UY());
        chunk->WriteFloat(r.bottom - UY());
    } else {
        auto* s = static_cast<VScript*>(e);
        VStarter* st = s->GetStarter();
        VNode* sn = st ? st->GetNode() : nullptr;
        chunk->WriteFloat(sn ? sn->GetPosition().x : 0.0f);
        chunk->WriteFloat(sn ? sn->GetPosition().y - node->GetPosition().y : 0.0f);
        chunk->WriteFloat(s->GetHeight());
    }
}

// The sources of the graph's shortcut boxes; with the copy flag a source
// outside the top graph is written as a plain id, which a paste does not
// remap.
void WriteShortcuts(QzStateChunk* chunk, VBehaviorContainer* e, int copy) {
    int n = e->GetShortcutCount();
    for (int i = 0; i < n; ++i) {
        VNode* box = e->GetShortcutBoxAt(i);
        if (!IsVNodeKindOf(box, VT_PARAM)) {
            PrintStatus("VManager::SaveBehaviorGeometry, error while saving shortcuts", 1);
            WriteRef(chunk, 0, false);
            WriteRef(chunk, 0, false);
            chunk->WriteInt(0);
            continue;
        }
        auto* p = static_cast<VParam*>(box->GetObject());
        bool plain = copy && !p->IsParameterOwnedWithin(theTopNode);
        WriteRef(chunk, p->GetSourceOwnerQzID(), plain && p->GetSourceOwnerQzID());
        WriteRef(chunk, p->GetSourceQzID(), plain);
        chunk->WriteInt(p->GetSourceType());
    }
}

// A behavior's parameter pin cells, open and minimized, inputs then outputs.
void WritePinCells(QzStateChunk* chunk, VBehavior* vb, int k) {
    CUIKList a, m;
    vb->GetInParamPosOpen(&a);
    vb->GetInParamPosMinimized(&m);
    chunk->WriteIdentifier(SectionId(5, k, false));
    WriteCells(chunk, a);
    WriteCells(chunk, m);
    CUIKList oa, om;
    vb->GetOutParamPosOpen(&oa);
    vb->GetOutParamPosMinimized(&om);
    chunk->WriteIdentifier(SectionId(6, k, false));
    WriteCells(chunk, oa);
    WriteCells(chunk, om);
}

int WriteGraph(VNode* node, QzStateChunk* chunk, int copy) {
    QzBehavior* b = nullptr;
    bool script = IsVNodeKindOf(node, VT_SCRIPT);
    bool behavior = IsVNodeKindOf(node, VT_BEHAVIOR);
    if (behavior) {
        auto* vb = static_cast<VBehavior*>(node->GetObject());
        vb->UpdatePinPositions();
        b = vb->GetQzBehavior();
    } else if (script) {
        if (static_cast<VScript*>(node->GetObject())->IsGraphHidden()) return 0;
        b = static_cast<VScript*>(node->GetObject())->GetQzBehavior();
    } else {
        return AppError::BadArgument;
    }
    if (!b) return AppError::ElementUnbound;
    bool top = chunk == nullptr;
    if (top) {
        theGraphCounter = -1;
        chunk = CreateQzStateChunk(kGeometryChunkClass);
        chunk->StartWrite();
        chunk->WriteIdentifier(1);
        chunk->WriteInt(kGeometryVersion);
        chunk->WriteIdentifier(script ? 2 : 3);
        int count = 0;
        node->CountDescendantsOfType(VT_BEHAVIOR, &count, nullptr);
        chunk->WriteInt(1 + count);
    }
    int k = ++theGraphCounter;
    if (k == 0) theTopNode = node;
    auto* e = static_cast<VBehaviorContainer*>(node->GetObject());
    WriteGraphRecord(chunk, node, b, script, k);
    WriteSnapshot(chunk, script ? static_cast<VScript*>(e) : nullptr);
    if (!IsBuildingBlock(b)) {
        WriteLinks(chunk, node, e, behavior, k);
        WriteOperationsAndComments(chunk, node, k);
        chunk->WriteIdentifier(SectionId(4, k, false));
        WriteBoxes(chunk, e, 0);
        chunk->WriteIdentifier(SectionId(9, k, false));
        WriteBoxes(chunk, e, 1);
        WriteShortcuts(chunk, e, copy);
    }
    if (behavior) WritePinCells(chunk, static_cast<VBehavior*>(e), k);
    // A script's state is the view's flag, the one the reader restores; the
    // band's own minimizing is in the graph record.
    chunk->WriteIdentifier(SectionId(10, k, false));
    chunk->WriteInt(behavior ? static_cast<VBehavior*>(e)->IsIsolated() : static_cast<VScript*>(e)->IsViewMinimized());
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (node->GetChild(i) && node->GetChild(i)->GetObject() &&
            node->GetChild(i)->GetObject()->GetType() == VT_BEHAVIOR)
            WriteGraph(node->GetChild(i), chunk, copy);
    if (top) {
        chunk->CloseChunk();
        b->SetInterfaceChunk(chunk);
        char line[96];
        std::snprintf(line, sizeof(line), "%s chunk size is %lf Ko\n", script ? "script's " : "behavior's ",
                      chunk->GetDataSize() / 256.0);
        OutputDebugStringA(line);
    }
    return 0;
}

// ---------------------------------------------------------------- laid out

// A geometry chunk written from an engine graph alone, for a script that
// was made without an editor: each behavior in the column of its distance
// from the script's start, the IO links straight between their pins.
class LaidOutWriter {
public:
    explicit LaidOutWriter(QzStateChunk* chunk) : chunk_(chunk) {}

    static int CountGraphs(QzBehavior* b) {
        int n = 1;
        if (!IsBuildingBlock(b))
            for (int i = 0; i < b->GetSubBehaviorCount(); ++i)
                if (QzBehavior* sub = b->GetSubBehavior(i)) n += CountGraphs(sub);
        return n;
    }

    void Write(QzBehavior* b, int parentLocalId, const VPointF& at, bool script) {
        const int k = ++graph_;
        const int localId = k + 1;
        chunk_->WriteIdentifier(SectionId(script ? 7 : 1, k, false));
        chunk_->WriteInt(localId);
        chunk_->WriteInt(parentLocalId);
        chunk_->WriteObjectID(b->GetID());
        chunk_->WriteInt(script ? 0 : 1);
        chunk_->WriteFloat(at.x);
        chunk_->WriteFloat(at.y);
        if (script) {
            chunk_->WriteFloat(kLeftColumn);
            chunk_->WriteFloat(kStarterRow * UY());
            chunk_->WriteFloat(0.0f);  // the script lays itself out
        } else {
            chunk_->WriteFloat(UX());
            chunk_->WriteFloat(static_cast<float>(BoxUnits(b)) * UX());
            chunk_->WriteFloat(UY());
            chunk_->WriteFloat(kBoxRows * UY());
        }
        chunk_->WriteBitmap(nullptr, nullptr);
        std::vector<VPointF> places;
        if (!IsBuildingBlock(b)) {
            places = Places(b, at, script);
            WriteLinks(b, k, script);
            for (int s : {2, 8}) {
                chunk_->WriteIdentifier(SectionId(s, k, false));
                chunk_->WriteInt(0);
            }
            WriteLocals(b, k, at, places);
            chunk_->WriteIdentifier(SectionId(9, k, false));
            chunk_->WriteInt(0);
        }
        if (!script)
            for (int s : {5, 6}) {
                chunk_->WriteIdentifier(SectionId(s, k, false));
                chunk_->WriteInt(0);
                chunk_->WriteInt(0);
            }
        chunk_->WriteIdentifier(SectionId(10, k, false));
        chunk_->WriteInt(0);
        for (std::size_t i = 0; i < places.size(); ++i)
            if (QzBehavior* sub = b->GetSubBehavior(static_cast<int>(i))) Write(sub, localId, places[i], false);
    }

private:
    static constexpr float kLeftColumn = 140.0f;
    static constexpr float kStarterRow = 2.0f;
    static constexpr float kBoxUnits = 5.0f;
    static constexpr float kBoxRows = 3.0f;
    static constexpr float kColumnUnits = 8.0f;
    static constexpr float kRowUnits = 4.0f;
    static constexpr float kFirstColumnUnits = 3.0f;

    // A box's width in units: wide enough for its title (measured as the box
    // draws it, with a quarter unit on each side), else the usual width. The
    // title is centred and clipped to the box, so a narrower box would cut a
    // long name at both ends.
    static int BoxUnits(QzBehavior* b) {
        VText title;
        if (IsBuildingBlock(b))
            title.SetFont(14, 0, 0, 0, nullptr);
        else
            title.SetFont(16, 1, 0, 0, nullptr);
        title.SetText(b->GetName());
        const float needed = static_cast<float>(title.GetTextExtents(1.0f, nullptr).cx) + UX() / 2;
        return std::max(static_cast<int>(kBoxUnits), static_cast<int>(std::ceil(needed / UX())));
    }

    // One drawn link end: the element's engine id, the pin's index and the
    // end's type code.
    struct End {
        QZ_ID id = 0;
        int index = 0;
        int type = 0;
    };
    struct Record {
        int type = VLINK_IO;
        QZ_ID link = 0;
        End from, to;
    };

    static int IndexIn(QzBehavior* owner, QzBehaviorIO* io, bool* input) {
        for (int i = 0; i < owner->GetInputCount(); ++i)
            if (owner->GetInput(i) == io) {
                *input = true;
                return i;
            }
        for (int i = 0; i < owner->GetOutputCount(); ++i)
            if (owner->GetOutput(i) == io) {
                *input = false;
                return i;
            }
        *input = false;
        return -1;
    }

    static bool EndOf(QzBehavior* graph, QzBehaviorIO* io, bool script, End* end) {
        QzBehavior* owner = io ? io->GetOwner() : nullptr;
        if (!owner) return false;
        bool input = false;
        end->index = IndexIn(owner, io, &input);
        if (end->index < 0) return false;
        if (owner == graph && script && input) {
            // The script's start is drawn as its starter.
            end->id = io->GetID();
            end->index = 0;
            end->type = VT_STARTER;
            return true;
        }
        end->id = owner->GetID();
        end->type = input ? VT_BEHAVIORINPUT : VT_BEHAVIOROUTPUT;
        return true;
    }

    static int LocalIndex(QzBehavior* b, QzObject* local) {
        for (int i = 0; local && i < b->GetLocalParameterCount(); ++i)
            if (static_cast<QzObject*>(b->GetLocalParameter(i)) == local) return i;
        return -1;
    }

    // The IO links of the graph, then the links from its local parameters
    // into the inputs of its behaviors.
    static std::vector<Record> Links(QzBehavior* b, bool script) {
        std::vector<Record> records;
        for (int i = 0; i < b->GetSubBehaviorLinkCount(); ++i) {
            Record r;
            QzBehaviorLink* l = b->GetSubBehaviorLink(i);
            if (!l || !EndOf(b, l->GetInBehaviorIO(), script, &r.from) ||
                !EndOf(b, l->GetOutBehaviorIO(), script, &r.to))
                continue;
            r.link = l->GetID();
            records.push_back(r);
        }
        for (int i = 0; i < b->GetSubBehaviorCount(); ++i) {
            QzBehavior* sub = b->GetSubBehavior(i);
            for (int j = 0; sub && j < sub->GetInputParameterCount(); ++j) {
                QzParameterIn* in = sub->GetInputParameter(j);
                const int local = in ? LocalIndex(b, in->GetDirectSource()) : -1;
                if (local < 0) continue;
                Record r;
                r.type = VLINK_PARAMETER;
                r.from = End{b->GetID(), local, VT_PARAMLOCAL};
                r.to = End{sub->GetID(), j, VT_PARAMIN};
                records.push_back(r);
            }
        }
        return records;
    }

    void WriteLinks(QzBehavior* b, int k, bool script) {
        const std::vector<Record> records = Links(b, script);
        chunk_->WriteIdentifier(SectionId(3, k, false));
        chunk_->WriteInt(static_cast<int>(records.size()));
        for (const Record& r : records) {
            chunk_->WriteInt(0);
            chunk_->WriteInt(r.type);
            chunk_->WriteObjectID(r.link);
            chunk_->WriteObjectID(r.from.id);
            chunk_->WriteInt(r.from.index);
            chunk_->WriteDword(static_cast<std::uint32_t>(r.from.type));
            chunk_->WriteInt(0);  // no control points
            chunk_->WriteObjectID(r.to.id);
            chunk_->WriteInt(r.to.index);
            chunk_->WriteDword(static_cast<std::uint32_t>(r.to.type));
        }
    }

    // Each local parameter stands above the first input it feeds, one row
    // per input; the others stand in the first column below the graph.
    void WriteLocals(QzBehavior* b, int k, const VPointF& at, const std::vector<VPointF>& places) {
        const int n = b->GetLocalParameterCount();
        std::vector<PinPosition> cells(static_cast<std::size_t>(n));
        std::vector<bool> placed(static_cast<std::size_t>(n), false);
        float bottom = at.y;
        for (std::size_t i = 0; i < places.size(); ++i) {
            QzBehavior* sub = b->GetSubBehavior(static_cast<int>(i));
            bottom = std::max(bottom, places[i].y + kRowUnits * UY());
            for (int j = 0; sub && j < sub->GetInputParameterCount(); ++j) {
                QzParameterIn* in = sub->GetInputParameter(j);
                const int local = in ? LocalIndex(b, in->GetDirectSource()) : -1;
                if (local < 0 || placed[static_cast<std::size_t>(local)]) continue;
                placed[static_cast<std::size_t>(local)] = true;
                cells[static_cast<std::size_t>(local)] =
                    PinPosition{static_cast<std::int32_t>((places[i].x - at.x) / UX()),
                                static_cast<std::int32_t>((places[i].y - at.y) / UY()) - 1 - j};
            }
        }
        int row = static_cast<int>((bottom - at.y) / UY());
        for (int i = 0; i < n; ++i)
            if (!placed[static_cast<std::size_t>(i)])
                cells[static_cast<std::size_t>(i)] =
                    PinPosition{static_cast<std::int32_t>((kLeftColumn - at.x) / UX()) + 2, row++};
        chunk_->WriteIdentifier(SectionId(4, k, false));
        chunk_->WriteInt(n);
        for (const PinPosition& c : cells) {
            chunk_->WriteInt(c.column);
            chunk_->WriteInt(c.row);
        }
        for (int i = 0; i < n; ++i) chunk_->WriteInt(VPL_MODE_NAME);
    }

    // Each sub-behavior's column is the number of links between it and the
    // graph's inputs (breadth first); behaviors nothing reaches come last.
    // Rows leave room above each box for the local parameters feeding it.
    static std::vector<VPointF> Places(QzBehavior* b, const VPointF& at, bool script) {
        const int n = b->GetSubBehaviorCount();
        std::map<QzBehavior*, int> column;
        std::vector<QzBehavior*> queue;
        auto reach = [&](QzBehavior* from, int col) {
            for (int i = 0; i < b->GetSubBehaviorLinkCount(); ++i) {
                QzBehaviorLink* l = b->GetSubBehaviorLink(i);
                QzBehaviorIO* in = l ? l->GetInBehaviorIO() : nullptr;
                QzBehaviorIO* out = l ? l->GetOutBehaviorIO() : nullptr;
                QzBehavior* to = out ? out->GetOwner() : nullptr;
                if (!in || in->GetOwner() != from || !to || to == b || column.count(to)) continue;
                column[to] = col;
                queue.push_back(to);
            }
        };
        reach(b, 0);
        for (std::size_t i = 0; i < queue.size(); ++i) reach(queue[i], column[queue[i]] + 1);
        int last = 0;
        int inputs = 0;
        for (const auto& c : column) last = std::max(last, c.second + 1);
        for (int i = 0; i < n; ++i)
            if (QzBehavior* sub = b->GetSubBehavior(i)) inputs = std::max(inputs, sub->GetInputParameterCount());
        std::map<int, int> rows;
        std::vector<int> cols(static_cast<std::size_t>(n));
        // A column is as wide as its widest box and the usual room beside it.
        std::map<int, float> widths;
        for (int i = 0; i < n; ++i) {
            QzBehavior* sub = b->GetSubBehavior(i);
            const int col = column.count(sub) ? column[sub] : last++;
            cols[static_cast<std::size_t>(i)] = col;
            float& w = widths[col];
            w = std::max({w, kColumnUnits, sub ? BoxUnits(sub) + kColumnUnits - kBoxUnits : 0.0f});
        }
        std::vector<VPointF> places(static_cast<std::size_t>(n));
        const float left = (script ? kLeftColumn : at.x) + kFirstColumnUnits * UX();
        const float rowHeight = (kRowUnits + inputs) * UY();
        for (int i = 0; i < n; ++i) {
            const int col = cols[static_cast<std::size_t>(i)];
            float x = left;
            for (int c = 0; c < col; ++c) x += (widths.count(c) ? widths[c] : kColumnUnits) * UX();
            const int row = rows[col]++;
            places[static_cast<std::size_t>(i)] = VPointF(x, at.y + (kStarterRow + inputs) * UY() + row * rowHeight);
        }
        return places;
    }

    QzStateChunk* chunk_;
    int graph_ = -1;
};

}  // namespace

void SetVManagerYesNoQuestion(VYesNoQuestion question) { theQuestion = question; }

void SetVManagerBitmapWriteLock(VBitmapWriteLock lock, VBitmapWriteLock unlock) {
    theBitmapLock = lock;
    theBitmapUnlock = unlock;
}

int VManager::SaveBehaviorGeometry(VNode* node, QzStateChunk* chunk, int copy) { return WriteGraph(node, chunk, copy); }

int VManager::WriteLaidOutGeometry(QzBehavior* script) {
    if (!script) return AppError::ElementUnbound;
    QzStateChunk* chunk = CreateQzStateChunk(kGeometryChunkClass);
    chunk->StartWrite();
    chunk->WriteIdentifier(1);
    chunk->WriteInt(kGeometryVersion);
    chunk->WriteIdentifier(2);
    chunk->WriteInt(LaidOutWriter::CountGraphs(script));
    LaidOutWriter(chunk).Write(script, 0, VPointF(0.0f, 0.0f), true);
    chunk->CloseChunk();
    script->SetInterfaceChunk(chunk);
    return 0;
}

int VManager::GetLoadedGraphVersion() { return theLoadedVersion; }

void VManager::ResetVersionPrompt() {
    versionPromptArmed_ = 1;
    versionPromptAnswer_ = IDYES;
    // A box read isolated by an earlier batch that nobody took may be gone.
    isolatedNode_ = nullptr;
}

namespace {

// Reads n pairs of ints into a list of new PinPosition records.
bool ReadCells(QzStateChunk* c, CUIKList* list) {
    int n = c->ReadInt();
    if (!c->CheckCount(n, 2)) return false;
    for (int i = 0; i < n; ++i) {
        auto* p = new PinPosition;
        p->column = c->ReadInt();
        p->row = c->ReadInt();
        list->AddTail(p);
    }
    return true;
}

void FreeCells(CUIKList& list) {
    for (list.Rewind(); !list.IsAtEnd(); list.Next()) delete static_cast<PinPosition*>(list.GetCurrent());
    list.RemoveAll();
}

std::uint32_t ConvertMode(int version, std::int32_t m) {
    static const std::uint32_t table[] = {0x200, 0x400, 0x800, 0x1000, 0x2000};
    if (version < 16 && m >= 0 && m <= 4) return table[m];
    return static_cast<std::uint32_t>(m);
}

// Reads the boxes section of a container; false when the counts do not fit.
bool ReadBoxes(QzStateChunk* c, VBehaviorContainer* e, int shortcuts, int version, bool withModes, int* count) {
    int n = c->ReadInt();
    *count = 0;
    if (!c->CheckCount(n, withModes ? 3 : 2)) return false;
    CUIKList pos, modes;
    for (int i = 0; i < n; ++i) {
        auto* p = new PinPosition;
        p->column = c->ReadInt();
        p->row = c->ReadInt();
        pos.AddTail(p);
    }
    if (withModes)
        for (int i = 0; i < n; ++i) modes.AddTail(UIKWord(ConvertMode(version, c->ReadInt())));
    e->SetPositionList(&pos, shortcuts);
    if (withModes) e->SetDisplayModeList(&modes, shortcuts);
    pos.RemoveAll();
    *count = n;
    return true;
}

// A behavior loaded while the composition runs gets the colours of a box
// dropped while playing, and the view keeps its id to give it its own
// colours back at the next reset.
void MarkLoadedWhilePlaying(VGraphWindow* window, VNode* node, bool old) {
    if (!IsVNodeKindOf(node, VT_BEHAVIOR)) {
        if (old) OutputDebugStringA("Try to add in m_behaviorsDroppedWhilePlaying something illegal\n");
        return;
    }
    if (GetSchematicNode(node->GetID()) != node) return;
    if (VNode* box = static_cast<VBehavior*>(node->GetObject())->FindChildById(VLID_MAINBOX)) {
        box->GetObject()->SetColor(GetUIColor(1));
        box->GetObject()->SetBackColor(GetUIColor(2));
    }
    window->AddBehaviorDroppedWhilePlaying(node->GetID());
}

}  // namespace

struct VGraphLoad {
    VManager* manager;
    QzStateChunk* chunk;
    // The chunk's sections, found without walking its chain from the start
    // for each (a script of thousands of boxes has thousands of them).
    QzChunkIdentifiers* sections = nullptr;
    int version;
    bool old;
    bool scriptKind;
    std::map<int, QzBehavior*> byLocalId;
    CUIKList minimizedOrTop;
    std::vector<VNode*> links;
    std::vector<QZ_ID> linkIdsRead;  // A
    std::vector<QZ_ID> removed;      // B
    VNode* top = nullptr;
    int topMinimized = 0;
    float scriptHeight = 0.0f;
    VPointF starter;
    bool hasStarter = false;
};

namespace {

bool Seek(VGraphLoad& L, int s, int k) { return L.sections->Seek(SectionId(s, k, L.old)) != 0; }

// The links of a graph (section 3); links the engine behavior holds but
// the chunk does not name are taken from it and noted.
void ReadLinks(VGraphLoad& L, VNode* node, QzBehavior* b, bool script, int k) {
    QzStateChunk* c = L.chunk;
    if (!Seek(L, 3, k)) return;
    int n = c->ReadInt();
    if (c->CheckCount(n, L.old && L.version < 5 ? 9 : 10)) {
        int nonzero = 0;
        for (int i = 0; i < n; ++i) {
            VNode* ln = L.manager->CreateObject(VT_LINK);
            auto* link = static_cast<VLink*>(ln->GetObject());
            L.links.push_back(ln);
            int flag = (!L.old || L.version >= 5) ? c->ReadInt() : 0;
            int type = c->ReadInt();
            link->SetTwin(flag & 1);
            link->SetLinkType(type);
            QZ_ID lid = c->ReadObjectID();
            link->SetQzObject(QzGetObject(lid));
            if (lid) {
                ++nonzero;
                L.linkIdsRead.push_back(lid);
            }
            QZ_ID sid = c->ReadObjectID();
            int sidx = c->ReadInt();
            int stype = static_cast<int>(c->ReadDword());
            link->SetLoadedSource(sid, sidx, stype);
            int m = c->ReadInt();
            if (!c->CheckCount(m, 2)) break;
            for (int j = 0; j < m; ++j) {
                float px = c->ReadFloat(), py = c->ReadFloat();
                VNode* cp = L.manager->CreateObject(VT_FILLEDRECT);
                if (!cp) continue;
                cp->SetPosition(VPointF(px, py));
                link->AddControlPoint(cp);
                node->AddChild(cp);
            }
            QZ_ID did = c->ReadObjectID();
            int didx = c->ReadInt();
            int dtype = static_cast<int>(c->ReadDword());
            link->SetLoadedDestination(did, didx, dtype);
        }
        if (!L.old && b->GetSubBehaviorLinkCount() != nonzero) {
            QzBeObject* owner = b->GetOwner();
            char text[512];
            std::snprintf(text, sizeof(text),
                          script ? "Warning : %d extra links found in script <%s> (owner <%s>)"
                                 : "Warning : %d extra links found in behavior <%s> (owner <%s>)",
                          b->GetSubBehaviorLinkCount() - nonzero, b->GetName() ? b->GetName() : "",
                          owner && owner->GetName() ? owner->GetName() : "noname");
            PrintStatus(text, 1);
            for (int i = b->GetSubBehaviorLinkCount() - 1; i >= 0; --i) {
                QzObject* lo = b->GetSubBehaviorLink(i);
                if (lo && lo->GetClassID() != QZCID_BEHAVIORLINK)
                    PrintStatus("Critical error : strange object in qz behavior link list", 1);
                QZ_ID id = lo ? lo->GetID() : 0;
                bool read = false;
                for (QZ_ID a : L.linkIdsRead) read = read || a == id;
                if (id && !read) {
                    b->RemoveSubBehaviorLink(i);
                    L.removed.push_back(id);
                }
            }
        }
    }
}

// The parameter operations of a graph (section 2).
void ReadOperations(VGraphLoad& L, VNode* node, int k) {
    QzStateChunk* c = L.chunk;
    if (!Seek(L, 2, k)) return;
    int n = c->ReadInt();
    if (c->CheckCount(n, 3))
        for (int i = 0; i < n; ++i) {
            QZ_ID oid = c->ReadObjectID();
            float px = c->ReadFloat(), py = c->ReadFloat();
            VNode* on = L.manager->CreateObject(VT_PARAMOP);
            if (!on) continue;
            on->GetObject()->SetQzObject(QzGetObject(oid));
            SetNodeForQzObject(QzGetObject(oid), on);
            node->AddChild(on);
            on->SetPosition(VPointF(px, py));
            static_cast<VParamOp*>(on->GetObject())->AnalyseParamOp();
        }
}

// The comments of a graph (section 8): a comment that cannot be made is
// still read and dropped.
void ReadComments(VGraphLoad& L, VNode* node, int k) {
    QzStateChunk* c = L.chunk;
    if (!Seek(L, 8, k)) return;
    int n = c->ReadInt();
    if (c->CheckCount(n, 6))
        for (int i = 0; i < n; ++i) {
            float px = c->ReadFloat(), py = c->ReadFloat(), w = c->ReadFloat(), h = c->ReadFloat();
            char* text = nullptr;
            c->ReadString(&text);
            int mini = c->ReadInt();
            VNode* cn = L.manager->CreateObject(VT_COMMENT);
            if (cn) {
                auto* cm = static_cast<VComment*>(cn->GetObject());
                cm->Build();
                node->AddChild(cn);
                cn->SetPosition(VPointF(px, py));
                VPointF size(w, h);
                cm->Resize(size);
                cm->SetName(text ? text : "");
                if (mini) cm->SetMinimized(1);
            }
            delete[] text;
        }
}

// The boxes of a graph (section 4) and its shortcut boxes with their
// sources (section 9); the graph then waits for its shortcuts' re-binding.
void ReadBoxesAndShortcuts(VGraphLoad& L, VNode* node, VBehaviorContainer* e, int k) {
    QzStateChunk* c = L.chunk;
    bool modes = !L.old || L.version >= 8;
    int count = 0;
    if (Seek(L, 4, k)) ReadBoxes(c, e, 0, L.version, modes, &count);
    if ((L.old && L.version < 10) || !Seek(L, 9, k) || !ReadBoxes(c, e, 1, L.version, modes, &count) || count <= 0)
        return;
    bool tagged = !L.old && L.version >= 14;
    if (!c->CheckCount(count, 3)) return;
    e->SetShortcutBindingCount(count);
    for (int i = 0; i < count; ++i) {
        QZ_ID a, bb;
        if (tagged) {
            a = c->ReadInt() ? c->ReadObjectID() : static_cast<QZ_ID>(c->ReadInt());
            bb = c->ReadInt() ? c->ReadObjectID() : static_cast<QZ_ID>(c->ReadInt());
        } else {
            a = c->ReadObjectID();
            bb = c->ReadObjectID();
        }
        int type = c->ReadInt();
        e->SetShortcutBinding(i, a, bb, type);
    }
    e->RestoreShortcutIds();
    L.manager->pendingShortcutIds().AddTail(UIKWord(node->GetID()));
}

// A behavior's parameter pin cells (sections 5 and 6), open and minimized.
void ReadPinCells(VGraphLoad& L, VBehavior* vb, int k) {
    QzStateChunk* c = L.chunk;
    for (int s = 5; s <= 6; ++s) {
        if (!Seek(L, s, k)) continue;
        CUIKList open, mini;
        bool ok = ReadCells(c, &open);
        if (ok && (!L.old || L.version >= 6)) ok = ReadCells(c, &mini);
        if (ok) {
            if (s == 5) {
                vb->SetInParamPosOpen(&open);
                vb->SetInParamPosMinimized(&mini);
            } else {
                vb->SetOutParamPosOpen(&open);
                vb->SetOutParamPosMinimized(&mini);
            }
        } else {
            FreeCells(open);
            FreeCells(mini);
        }
    }
}

void BuildGraph(VGraphLoad& L, int k) {
    QzStateChunk* c = L.chunk;
    bool script = L.scriptKind && k == 0;
    if (!Seek(L, script ? 7 : 1, k)) return;  // announced but missing: skipped
    int localId = c->ReadInt();
    int parentId = c->ReadInt();
    QZ_ID bid = c->ReadObjectID();
    QzObject* bo = QzGetObject(bid);
    if (!bo || !QzIsChildClassOf(bo, QZCID_BEHAVIOR)) {
        UIMessageBox("Warning, loading a graph without qzbehavior", "Warning", MB_OK);
        return;
    }
    auto* b = static_cast<QzBehavior*>(bo);
    int minimized = c->ReadInt();
    float x = c->ReadFloat(), y = c->ReadFloat();
    VRectF box;
    if (!script) {
        // The stored box's left and top are not used: a box is placed by its position.
        c->ReadFloat();
        const float r = c->ReadFloat();
        c->ReadFloat();
        const float bt = c->ReadFloat();
        box = VRectF(0.0f, 0.0f, r, bt);
    } else {
        if (!L.old || L.version >= 7) {
            L.starter.x = c->ReadFloat();
            L.starter.y = c->ReadFloat();
            L.hasStarter = true;
        }
        if (!L.old && L.version >= 15) L.scriptHeight = c->ReadFloat();
    }
    HBITMAP bitmap = c->ReadBitmap();
    VNode* node = L.manager->CreateObject(script ? VT_SCRIPT : VT_BEHAVIOR);
    if (!node) {
        if (bitmap) DeleteObject(bitmap);
        return;
    }
    if (!script && IsBuildingBlock(b)) L.manager->loadedBehaviorIds().AddTail(UIKWord(node->GetID()));
    if (k == 0) L.top = node;
    auto* e = static_cast<VBehaviorContainer*>(node->GetObject());
    e->SetQzObject(b);
    if (script) e->SetBackColor(GetUIColor(1));
    SetNodeForQzObject(b, node);
    node->SetPosition(VPointF(x, y));
    if (!script) e->SetRect(box);
    ReadLinks(L, node, b, script, k);
    ReadOperations(L, node, k);
    ReadComments(L, node, k);
    ReadBoxesAndShortcuts(L, node, e, k);
    if (!script) ReadPinCells(L, static_cast<VBehavior*>(e), k);
    if (L.old || script) {
        e->Update();
    } else {
        // The saved rectangle is the main box's: the box is built from it
        // once, and its first refresh re-binds and re-places the pins. A
        // build from scratch here would make a second main box around the
        // first at that refresh, one layout unit wider on each side.
        auto* vb = static_cast<VBehavior*>(e);
        vb->KeepInterfaceChunkOnce();
        vb->BuildBoxFromRect();
        vb->SetUpToDate(false);
    }
    if (script && bitmap) {
        auto* bmp = new CBitmap;
        bmp->Attach(bitmap);
        static_cast<VScript*>(e)->SetSnapshot(bmp);
    } else if (bitmap) {
        DeleteObject(bitmap);
    }
    L.byLocalId[localId] = b;
    if (minimized || k == 0) L.minimizedOrTop.AddTail(node);
    if (k == 0) L.topMinimized = minimized;
    if (parentId) {
        auto it = L.byLocalId.find(parentId);
        if (it != L.byLocalId.end())
            if (VNode* pn = GetNodeFromQzObject(it->second)) pn->AddChild(node);
    }
    if (Seek(L, 10, k) && c->ReadInt() == 1) {
        if (script)
            static_cast<VScript*>(e)->SetViewMinimized(1);
        else
            L.manager->isolatedNodeRef() = node;
    }
}

}  // namespace

namespace {

// A loaded script's band: shown, coloured, its height and left part, its
// start element (made when the chunk had none) and its boxes' styles.
void FinishLoadedScript(VManager* m, VNode* first, const VGraphLoad& L) {
    auto* s = static_cast<VScript*>(first->GetObject());
    first->SetVisible(true, false, nullptr);
    s->SetColor(GetUIColor(7));
    s->SetBackColor(GetUIColor(1));
    if (!L.old && L.scriptHeight > 0.0f)
        s->SetHeight(L.scriptHeight);
    else
        s->UpdateLayout();
    VRectF r = s->GetRect();
    r.right = r.left + kScriptLeftPartWidth;
    s->SetRect(r);
    if (!s->GetStarter()) {
        VNode* sn = m->CreateObject(VT_STARTER);
        if (sn) {
            auto* st = static_cast<VStarter*>(sn->GetObject());
            st->SetName("ScriptStart");
            st->Build();
            QzBehavior* qb = s->GetQzBehavior();
            QzBehaviorIO* io = qb ? (qb->GetInputCount() ? qb->GetInput(0) : qb->CreateInput("Start")) : nullptr;
            st->SetQzObject(io);
            first->AddChild(sn);
            s->SetStarter(st);
            st->SetScript(s);
            VPointF at = L.hasStarter
                             ? VPointF(L.starter.x, first->GetPosition().y + L.starter.y)
                             : VPointF(first->GetPosition().x + kScriptLeftPartWidth, first->GetPosition().y + UY());
            sn->SetPosition(at);
        }
    }
    // Each box's style follows the depth of the boxes it holds.
    for (int i = 0; i < first->GetChildCount(); ++i)
        if (IsVNodeKindOf(first->GetChild(i), VT_BEHAVIOR))
            static_cast<VBehavior*>(first->GetChild(i)->GetObject())->UpdateDepth(0);
}

}  // namespace

namespace {

// The version the chunk's header gives (1 without one).
int ReadGeometryVersion(QzStateChunk* chunk) {
    int version = 1;
    if (chunk->SeekIdentifier(1)) {
        version = chunk->ReadInt();
    } else if (chunk->SeekIdentifier(0xB0000001u)) {
        version = chunk->ReadInt();
    }
    if (!chunk->SeekIdentifier(1) && version >= 13) version = 1;
    return version;
}

// The code a load of the version answers with.
int VersionResult(int version) {
    return version > kGeometryVersion ? AppError::NewerGraph : (version < kGeometryVersion ? AppError::OlderGraph : 0);
}

// Whether the chunk holds a script's graphs or a behavior's; false, with
// the code to answer, for a chunk that holds neither.
bool ReadGraphKind(VGraphLoad& L, int* result) {
    QzStateChunk* chunk = L.chunk;
    if (L.old) {
        if (chunk->SeekIdentifier(0xB0000002u)) {
            L.scriptKind = true;
        } else if (!chunk->SeekIdentifier(0xB0000000u)) {
            OutputDebugStringA("Can't Load Behavior Geometry, Invalid file");
            *result = AppError::OlderGraph;
            return false;
        }
    } else if (chunk->SeekIdentifier(2)) {
        L.scriptKind = true;
    } else if (!chunk->SeekIdentifier(3)) {
        PrintStatus("Can't Load Behavior Graph, Invalid file", 1);
        *result = VersionResult(L.version);
        return false;
    }
    return true;
}

// The boxes loaded minimized are minimized, and the top graph finished: a
// script's band, a graph loaded while playing, a behavior's depth styles.
void FinishLoadedGraphs(VManager* m, VGraphLoad& L) {
    for (int i = L.minimizedOrTop.GetCount() - 1; i >= 0; --i) {
        auto* n = static_cast<VNode*>(L.minimizedOrTop.GetAt(i));
        if (IsVNodeKindOf(n, VT_BEHAVIOR)) static_cast<VBehavior*>(n->GetObject())->Minimize(L.old ? 1 : 0);
    }
    VNode* first = L.minimizedOrTop.GetCount() ? static_cast<VNode*>(L.minimizedOrTop.GetAt(0)) : nullptr;
    if (IsVNodeKindOf(first, VT_SCRIPT)) {
        FinishLoadedScript(m, first, L);
    } else if (!IsVManagerAtResetState() && m->GetCurrentGraph()) {
        MarkLoadedWhilePlaying(m->GetCurrentGraph(), first, L.old);
    } else if (IsVNodeKindOf(first, VT_BEHAVIOR)) {
        auto* vb = static_cast<VBehavior*>(first->GetObject());
        if (!vb->IsBuildingBlock() && !L.old) vb->UpdateDepth(0);
    }
    if (!L.old && IsVNodeKindOf(L.top, VT_BEHAVIORCONTAINER)) {
        VManager::RebuildContainers(L.top);
        static_cast<VBehaviorContainer*>(L.top->GetObject())->UpdateFlagIconsTree();
    }
}

// The invalid links deleted (their engine links kept by the valid ones
// forgotten first) or left shown in red, as the settings say.
void ReportInvalidLinks(VManager* m, const VGraphLoad& L, const std::vector<VNode*>& invalid,
                        const std::vector<QZ_ID>& kept) {
    if (invalid.empty()) return;
    char text[96];
    if (L.old || theSchematicSettings.removeInvalidLink) {
        for (VNode* ln : invalid) {
            auto* link = static_cast<VLink*>(ln->GetObject());
            for (QZ_ID e : kept)
                if (e == link->GetQzID()) link->SetQzObject(nullptr);
            m->DeleteLink(ln, theSchematicSettings.correctParameterLink, 0);
        }
        std::snprintf(text, sizeof(text), "\n%d invalid links have been deleted\n", int(invalid.size()));
    } else {
        std::snprintf(text, sizeof(text), "\n%d invalid links have been detected and set in red\n",
                      int(invalid.size()));
    }
    if (!L.old) PrintStatus(text, 1);
}

// The engine links taken from the behaviors while reading: those a loaded
// link names go back to it, the others are destroyed.
void ReparentRemovedLinks(const VGraphLoad& L, std::map<QZ_ID, VLink*>& reparent) {
    int reparented = 0;
    for (QZ_ID id : L.removed) {
        auto it = reparent.find(id);
        if (it == reparent.end()) {
            QzDestroyObject(id);
        } else {
            it->second->Reparent();
            ++reparented;
        }
    }
    if (reparented) {
        char text[96];
        std::snprintf(text, sizeof(text), "Behavior correction : %d links have been reparented", reparented);
        PrintStatus(text, 1);
    }
}

// The loaded links bound to their ends and owners, shown as their owners
// are, the invalid ones dealt with and the removed engine links settled.
void FinishLoadedLinks(VManager* m, const VGraphLoad& L) {
    QzParameterManager* pm =
        !L.old && (theSchematicSettings.testParameterLink || theSchematicSettings.correctParameterLink)
            ? QzGetParameterManager()
            : nullptr;
    std::vector<QZ_ID> E;
    std::map<QZ_ID, VLink*> reparent;
    std::vector<VNode*> invalid;
    bool removeOnly = theSchematicSettings.removeInvalidLink && !theSchematicSettings.correctParameterLink;
    for (VNode* ln : L.links) {
        auto* link = static_cast<VLink*>(ln->GetObject());
        int r = link->PostLoad(pm);
        if (r < 0 && (L.old || removeOnly)) {
            invalid.push_back(ln);
            continue;
        }
        if (QZ_ID id = link->GetQzID()) {
            E.push_back(id);
            for (QZ_ID b : L.removed)
                if (b == id) reparent[id] = link;
        }
        for (VNode* end : {link->GetSource(), link->GetDestination()}) {
            VNode* e = IsVNodeKindOf(end, VT_STARTER) ? end->GetParent() : end;
            if (IsVNodeKindOf(e, VT_PARAMABLE)) static_cast<VParamAble*>(e->GetObject())->AddLink(ln);
        }
        VNode* owner = link->GetOwnerNode();
        if (IsVNodeKindOf(owner, VT_BEHAVIOR)) {
            if (IsMinimizedParamNode(owner) || !owner->IsVisible()) ln->SetVisible(false, false, nullptr);
        } else if (!IsVNodeKindOf(owner, VT_SCRIPT)) {
            ln->SetVisible(false, false, nullptr);
        }
        if (r >= 0)
            link->RegisterWithOwner();
        else
            invalid.push_back(ln);
    }
    ReportInvalidLinks(m, L, invalid, E);
    ReparentRemovedLinks(L, reparent);
}

}  // namespace

int VManager::LoadBehaviorGeometry(int, int, QZ_ID behaviorId, VNode** top) {
    QzObject* o = QzGetObject(behaviorId);
    if (!o || !QzIsChildClassOf(o, QZCID_BEHAVIOR)) return 0;
    auto* behavior = static_cast<QzBehavior*>(o);
    QzStateChunk* chunk = behavior->GetInterfaceChunk();
    if (!chunk) return 0;
    chunk->StartRead();
    VGraphLoad L;
    L.manager = this;
    L.chunk = chunk;
    QzChunkIdentifiers sections(chunk);
    L.sections = &sections;
    L.scriptKind = false;
    const int version = ReadGeometryVersion(chunk);
    theLoadedVersion = version;
    if (version > kGeometryVersion && versionPromptArmed_) {
        versionPromptArmed_ = 0;
        versionPromptAnswer_ = theQuestion ? theQuestion(
                                                 "Graph file version is too new and not supported\nCritical "
                                                 "Errors may appear\nDo you want to continue loading ?",
                                                 "Graph file version not supported")
                                           : IDYES;
        if (versionPromptAnswer_ != IDYES) return AppError::NewerGraph;
    }
    if (versionPromptAnswer_ != IDYES) return AppError::NewerGraph;
    L.version = version;
    L.old = version < 13;
    int refused = 0;
    if (!ReadGraphKind(L, &refused)) return refused;
    int N = chunk->ReadInt();
    // Each graph needs at least its record: a count the chunk cannot hold is cut.
    std::int64_t most = chunk->GetDataSize() / 8 + 1;
    if (N < 0) N = 0;
    if (N > most) N = static_cast<int>(most);
    for (int k = 0; k < N; ++k) BuildGraph(L, k);
    FinishLoadedGraphs(this, L);
    FinishLoadedLinks(this, L);
    if (IsVNodeKindOf(L.top, VT_SCRIPT) && L.topMinimized)
        static_cast<VScript*>(L.top->GetObject())->Minimize(L.old ? 1 : 0);
    behavior->SetInterfaceChunk(nullptr);
    if (top) *top = L.top;
    if (L.old) return AppError::OlderGraph;
    return VersionResult(version);
}

int VManager::CheckLoadedBehaviors() {
    for (loadedBehaviors_.Rewind(); !loadedBehaviors_.IsAtEnd(); loadedBehaviors_.Next()) {
        VNode* n = GetSchematicNode(static_cast<int>(UIKWordValue(loadedBehaviors_.GetCurrent())));
        if (!IsVNodeKindOf(n, VT_BEHAVIOR)) continue;
        auto* vb = static_cast<VBehavior*>(n->GetObject());
        QzBehavior* b = vb->GetQzBehavior();
        // The message is written only for a behavior it reports (a paste
        // checks every block it made).
        auto reportInvalid = [vb] {
            char text[512];
            std::snprintf(text, sizeof(text),
                          "Behavior <%s> is invalid (DLL not here / behavior's guid has changed from the last DLL)",
                          vb->GetName() ? vb->GetName() : "");
            PrintStatus(text, 1);
        };
        if (!b) {
            vb->SetStatusColor(1);
            PrintStatus("Behavior is invalid (QzBehavior does not exist)", 1);
        } else if (b->IsUsingFunction() && !b->GetFunction()) {
            vb->SetStatusColor(1);
            reportInvalid();
        } else if (!QzGetPrototypeFromGuid(b->GetPrototypeGuid())) {
            vb->SetStatusColor(2);
            reportInvalid();
        }
    }
    loadedBehaviors_.RemoveAll();
    return 0;
}

int VManager::PostLoadShortcuts(VirtualArray* array) {
    for (pendingShortcuts_.Rewind(); !pendingShortcuts_.IsAtEnd(); pendingShortcuts_.Next()) {
        VNode* n = GetSchematicNode(static_cast<int>(UIKWordValue(pendingShortcuts_.GetCurrent())));
        if (IsVNodeKindOf(n, VT_BEHAVIORCONTAINER))
            static_cast<VBehaviorContainer*>(n->GetObject())->PostLoadShortcuts(array);
        else
            PrintStatus("PostLoad shortcut : behavior with shortcut was deleted", 1);
    }
    pendingShortcuts_.RemoveAll();
    return 0;
}
