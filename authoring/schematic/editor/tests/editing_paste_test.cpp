// Copy and paste from end to end: a script Start -> "Delayer" -> "Per Frame
// Counter"; the two blocks and their link copied and pasted twice into the
// script, saved and read back; the refusals; an emptied clipboard; and a
// paste undone and redone.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "EditingFixture.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzPlugin.h"
#include "host/SaveObjectFile.h"
#include "host/LoadFileChecked.h"
#include "host/Notifications.h"
#include "schematic/editor/SchematicHistory.h"
#include "zelktest/TestSupport.h"
#include "schematic/model/VParamOp.h"

namespace {

using etest::Editing;

class Paste : public Editing {
protected:
    void SetUp() override {
        Editing::SetUp();
        // Behaviors read back carry their drawn graphs.
        QzSetInterfaceMode(1);
        delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
        counter = AddBehavior(scriptNode, Block(zblocks::kPerFrameCounter), 500, 100);
        VNode* start = static_cast<VScript*>(scriptNode->GetObject())->GetStarter()->GetNode();
        Link(start, start, Box(delayer)->GetInputIOPin(0), delayer);
        link = Link(Box(delayer)->GetOutputIOPin(0), delayer, Box(counter)->GetInputIOPin(0), counter);
        static_cast<VLink*>(link->GetObject())->GetQzLink()->SetInitialActivationDelay(1);
    }
    static VBehavior* Box(VNode* n) { return static_cast<VBehavior*>(n->GetObject()); }
    // Ctrl-clicks on both blocks and on their link, then Ctrl+C.
    void Copy() {
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        for (VNode* n : {delayer, counter, link}) view->GetSelection().AddToSelection(n, 1, 0);
        view->HandleKey('C', 0, 1, 0);
    }
    void PasteAt(VPointF g) {
        PointAt(g);
        Window()->SetPickedNode(scriptNode);
        view->HandleKey('V', 0, 1, 0);
    }
    int Links() { return script->GetSubBehaviorLinkCount(); }
    // A second script of the object, drawn below the first.
    void AddScriptBelow(QzBehavior*& second, VNode*& below) {
        second = CreateQzBehavior("Second");
        second->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        second->UseGraph();
        ASSERT_EQ(owner->AddScript(second), 0);
        below = view->GetScriptColumn().AddScript(second, 0);
        ASSERT_NE(below, nullptr);
        view->GetScriptColumn().RestackScripts();
    }
    VNode* delayer = nullptr;
    VNode* counter = nullptr;
    VNode* link = nullptr;
};

TEST_F(Paste, TwoPastesMakeTwoIndependentCopiesThatSurviveSaveAndReload) {
    ASSERT_EQ(QzParsePluginDll(ZELK_PLUGINS_DIR), 0);
    Copy();
    EXPECT_EQ(theClipBoard.GetCount(), 2);
    ASSERT_EQ(script->GetSubBehaviorCount(), 2);
    ASSERT_EQ(Links(), 2);
    std::set<QZ_ID> seen{BehaviorOf(delayer)->GetID(), BehaviorOf(counter)->GetID()};
    for (int round = 1; round <= 2; ++round) {
        PasteAt(VPointF(300, 200 + 60 * round));
        ASSERT_EQ(script->GetSubBehaviorCount(), 2 + 2 * round);
        ASSERT_EQ(Links(), 2 + round);
        int fresh = 0;
        for (int i = 0; i < script->GetSubBehaviorCount(); ++i) {
            QzBehavior* b = script->GetSubBehavior(i);
            if (seen.insert(b->GetID()).second) {
                ++fresh;
                VNode* n = GetNodeFromQzObject(b);
                ASSERT_NE(n, nullptr);
                EXPECT_TRUE(view->GetSelection().IsInSelection(n));
                EXPECT_EQ(n->GetParent(), scriptNode);
            }
        }
        EXPECT_EQ(fresh, 2);
        QzBehaviorLink* made = script->GetSubBehaviorLink(Links() - 1);
        EXPECT_EQ(made->GetInitialActivationDelay(), 1);
        EXPECT_EQ(view->GetSelection().GetSelectionCount(), 3);
    }
    // Saved with the composition's graphs and read back.
    VManager::SaveBehaviorGeometry(scriptNode, nullptr, 0);
    const zelktest::TempDir dir;
    const std::string path = (dir / "paste.qob").string();
    QzObjectArray* out = CreateQzObjectArray();
    out->InsertRear(owner);
    std::string name = path;
    ASSERT_EQ(SaveObjectFile(name.data(), nullptr, out, 0xFFFFFFFF), 0);
    DeleteQzObjectArray(out);
    view->Clear();
    QzDeleteObject(owner);
    owner = nullptr;
    QzObjectArray* in = CreateQzObjectArray();
    ASSERT_EQ(LoadFileChecked(path.c_str(), nullptr, in, 0xFFFFFFFF), 0);
    QzBehavior* loaded = nullptr;
    for (int i = 0; i < in->GetCount(); ++i)
        if (QzObject* o = in->PositionFind(i); o && QzIsChildClassOf(o->GetClassID(), QZCID_BEOBJECT)) {
            owner = static_cast<QzBeObject*>(o);
            loaded = owner->GetScript(0);
        }
    DeleteQzObjectArray(in);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSubBehaviorCount(), 6);
    EXPECT_EQ(loaded->GetSubBehaviorLinkCount(), 4);
    // The graph comes back through the view's graph load.
    QzObjectArray* graphs = CreateQzObjectArray();
    graphs->InsertRear(loaded);
    view->GetPersistence().LoadGraphs(view->GetVectorWindow(), graphs, 0);
    DeleteQzObjectArray(graphs);
    VNode* again = GetNodeFromQzObject(loaded);
    ASSERT_NE(again, nullptr);
    for (int i = 0; i < loaded->GetSubBehaviorCount(); ++i)
        EXPECT_NE(GetNodeFromQzObject(loaded->GetSubBehavior(i)), nullptr) << i;
}

// A copied link's bend goes with its blocks: the pasted link's control
// point is the original's place in its script moved by the paste's offset,
// and is selected.
TEST_F(Paste, ThePastedLinksControlPointMovesWithThePastedBlocks) {
    VNode* point = Manager()->CreateObjectInGraph(VT_FILLEDRECT, Window());
    ASSERT_NE(point, nullptr);
    scriptNode->AddChild(point);
    point->SetAbsolutePosition(VPointF(420, 180));
    static_cast<VLink*>(link->GetObject())->AddControlPoint(point);
    Copy();
    ASSERT_EQ(script->GetSubBehaviorCount(), 2);
    PasteAt(VPointF(360, 420));
    ASSERT_EQ(script->GetSubBehaviorCount(), 4);
    ASSERT_EQ(Links(), 3);
    VNode* pastedDelayer = GetNodeFromQzObject(script->GetSubBehavior(2));
    ASSERT_NE(pastedDelayer, nullptr);
    // The paste's offset: the first pasted block's place less the copied
    // block's place in its script.
    const VPointF shift = pastedDelayer->GetAbsolutePosition() - delayer->GetPosition();
    ASSERT_TRUE(shift.x != 0 || shift.y != 0);
    CUIKList ties;
    static_cast<VParamAble*>(pastedDelayer->GetObject())->GetLinks(&ties, 0);
    ASSERT_EQ(ties.GetCount(), 1) << "only the copied link comes with the block";
    ties.Rewind();
    auto* pasted = static_cast<VLink*>(static_cast<VNode*>(ties.GetCurrent())->GetObject());
    ASSERT_EQ(pasted->GetControlPointCount(), 1);
    const VPointF at = pasted->GetControlPointAt(0)->GetAbsolutePosition();
    const VPointF was = point->GetPosition();
    EXPECT_FLOAT_EQ(at.x, was.x + shift.x);
    EXPECT_FLOAT_EQ(at.y, was.y + shift.y);
    EXPECT_TRUE(view->GetSelection().IsInSelection(pasted->GetControlPointAt(0)));
}

// A paste at a script's bottom makes it taller, and the script under it
// moves down to stay under it.
TEST_F(Paste, AScriptGrownByAPastePushesTheNextScriptDown) {
    QzBehavior* second = nullptr;
    VNode* below = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddScriptBelow(second, below));
    auto* first = static_cast<VScript*>(scriptNode->GetObject());
    const float height = first->GetHeight();
    ASSERT_FLOAT_EQ(below->GetPosition().y, scriptNode->GetPosition().y + height);
    Copy();
    PasteAt(VPointF(300, height + 20));
    ASSERT_EQ(script->GetSubBehaviorCount(), 4);
    ASSERT_GT(first->GetHeight(), height);
    EXPECT_FLOAT_EQ(below->GetPosition().y, scriptNode->GetPosition().y + first->GetHeight());
}

// The row where one script's band ends and the next begins is the upper
// script's bottom edge: the pointer resting there, as after a band begun on
// that edge, picks the upper script, and a paste goes into it.
TEST_F(Paste, APasteWithThePointerOnAScriptsBottomEdgeGoesIntoThatScript) {
    QzBehavior* second = nullptr;
    VNode* below = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddScriptBelow(second, below));
    Window()->Draw(nullptr, true, nullptr, false);
    const float edge = scriptNode->GetPosition().y + static_cast<VScript*>(scriptNode->GetObject())->GetHeight();
    ASSERT_FLOAT_EQ(below->GetPosition().y, edge);
    Copy();
    const POINT on = At(VPointF(600, edge));
    MoveTo(on.x, on.y, 0);
    EXPECT_EQ(Window()->GetPickedNode(), scriptNode) << "the pointer on the edge picks the upper script";
    view->HandleKey('V', 0, 1, 0);
    EXPECT_EQ(script->GetSubBehaviorCount(), 4);
    EXPECT_EQ(second->GetSubBehaviorCount(), 0);
}

TEST_F(Paste, RefusalsAndAnEmptiedClipboard) {
    Copy();
    PointAt(VPointF(60, 200));
    Window()->SetPickedNode(scriptNode);
    view->HandleKey('V', 0, 1, 0);
    EXPECT_NE(Lines().find("Cannot paste on this part of a script"), std::string::npos) << Lines();
    EXPECT_EQ(script->GetSubBehaviorCount(), 2);
    Window()->SetPickedNode(delayer);
    view->HandleKey('V', 0, 1, 0);
    EXPECT_NE(Lines().find("Cannot paste anything on a minmized behavior/building block"), std::string::npos);
    Window()->SetPickedNode(nullptr);
    view->OnCommand(kScCmdPaste);
    EXPECT_NE(Lines().find("Cannot paste there"), std::string::npos);
    // Whoever empties the clipboard empties the stores (through
    // `ClipboardCleared` to the editor): nothing pastes.
    EXPECT_FLOAT_EQ(SchematicClipboard::GetCopyOrigin().x, 300.0f);
    theClipBoard.Clear(1);
    EXPECT_FLOAT_EQ(SchematicClipboard::GetCopyOrigin().x, 0.0f);
    EXPECT_FLOAT_EQ(SchematicClipboard::GetCopyOrigin().y, 0.0f);
    PasteAt(VPointF(300, 300));
    EXPECT_EQ(script->GetSubBehaviorCount(), 2);
    EXPECT_EQ(Links(), 2);
}

// A refused paste, wherever it is refused, keeps nothing for undo and makes
// no engine object (not even one thrown away later: every object takes an
// id for good), and the composition saved after it is the one saved before,
// byte for byte.
TEST_F(Paste, ARefusedPasteKeepsNothingAndLeavesTheSavedCompositionAsItWas) {
    ASSERT_EQ(QzParsePluginDll(ZELK_PLUGINS_DIR), 0);
    Copy();
    ASSERT_EQ(theClipBoard.GetCount(), 2);
    const zelktest::TempDir dir;
    auto saved = [&](const char* name) {
        VManager::SaveBehaviorGeometry(scriptNode, nullptr, 0);
        QzObjectArray objects;
        objects.InsertRear(owner);
        const std::filesystem::path path = dir / name;
        EXPECT_EQ(QzSave(path.string().c_str(), nullptr, &objects, 0), QZ_OK);
        script->SetInterfaceChunk(nullptr);
        return zelktest::ReadFile(path);
    };
    const std::string before = saved("before.qcp");
    ASSERT_FALSE(before.empty());
    editor->History().Clear();
    auto* band = static_cast<VScript*>(scriptNode->GetObject());
    enum class Place { Header, Block, Nothing, HiddenScript, ClosedScript };
    const struct {
        Place place;
        const char* refusal;
    } cases[] = {
        {Place::Header, "Cannot paste on this part of a script"},
        {Place::Block, "Cannot paste anything on a minmized behavior/building block"},
        {Place::Nothing, "Cannot paste there"},
        {Place::HiddenScript, "Cannot paste anything on script with hidden graph"},
        {Place::ClosedScript, "Cannot paste anything on a minmized script"},
    };
    const QZ_ID highest = QzGetObjectManager()->GetHighestId();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        if (app.log) app.log->lines.clear();
        band->SetGraphHidden(c.place == Place::HiddenScript);
        if (c.place == Place::ClosedScript) band->Minimize(1);
        PointAt(c.place == Place::Header ? VPointF(60, 200) : VPointF(300, 260));
        for (int press = 0; press < 3; ++press) {
            // The boxes stay selected between presses, as after a paste.
            for (VNode* n : {delayer, counter}) view->GetSelection().AddToSelection(n, 1, 0);
            Window()->SetPickedNode(c.place == Place::Block     ? delayer
                                    : c.place == Place::Nothing ? nullptr
                                                                : scriptNode);
            // Pasted as such, and as a shortcut (Shift+Ctrl+V).
            view->HandleKey('V', 0, 1, press == 2 ? 1 : 0);
        }
        if (c.place == Place::ClosedScript) band->Minimize(0);
        band->SetGraphHidden(0);
        EXPECT_NE(Lines().find(c.refusal), std::string::npos) << Lines();
        EXPECT_EQ(QzGetObjectManager()->GetHighestId(), highest) << "no engine object was made";
        EXPECT_EQ(script->GetSubBehaviorCount(), 2);
        EXPECT_EQ(view->GetSelection().GetSelectionCount(), 0) << "the selection is cleared all the same";
        // A later edit commits what was prepared before it: nothing.
        MarkSchematicEdited(editor->History());
        EXPECT_EQ(editor->History().UndoCount(), 0u);
    }
    EXPECT_TRUE(saved("after.qcp") == before) << "the saved composition changed";
}

TEST_F(Paste, ACopiedBoxDeletedBeforeThePasteLeavesNoDanglingEntry) {
    auto* box = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* local = box->AddLocalParameter(600, 300, nullptr, 0x2000, 0);
    ASSERT_NE(local, nullptr);
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    view->GetSelection().AddToSelection(local, 1, 0);
    view->HandleKey('C', 0, 1, 0);
    ASSERT_EQ(theClipBoard.GetCount(), 1);
    EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), local, nullptr, 0), 0);
    const int before = script->GetLocalParameterCount();
    PasteAt(VPointF(400, 300));
    EXPECT_EQ(script->GetLocalParameterCount(), before + 1);
}

// Undo and redo of a paste: the script as text (behaviors in order with
// their drawn places, parameters with their values and sources, links by
// the places of their ends with their delays, drawn links, local
// parameters, the drawn height), without ids, since a script put back
// holds new objects.
class PasteUndo : public Paste {
protected:
    void SetUp() override {
        Paste::SetUp();
        editor->History().Clear();
        setter = AddBehavior(scriptNode, Block(zblocks::kParameterSetter), 700, 100);
        parameterLink =
            Link(Box(counter)->GetOutputParameterPin(0), counter, Box(setter)->GetInputParameterPin(0), setter);
        VNode* local =
            static_cast<VBehaviorContainer*>(scriptNode->GetObject())->AddLocalParameter(300, 300, nullptr, 0x2000, 0);
        ASSERT_NE(local, nullptr);
        local->SetAbsolutePosition(VPointF(300, 300));
        Window()->Draw(nullptr, true, nullptr, false);
    }
    void TearDown() override {
        editor->History().Clear();
        Paste::TearDown();
    }
    void Ask(std::uint32_t id) {
        SendUINotification(id, nullptr, nullptr);
        Idle();
        scriptNode = GetNodeFromQzObject(script);
        ASSERT_NE(scriptNode, nullptr);
    }
    // A drag of `box` by its center, `dx`, `dy` pixels.
    void DragBox(VNode* box, int dx, int dy) {
        const POINT from = CenterOf(box);
        Press(from.x, from.y);
        ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScMove);
        MoveTo(from.x + dx / 2, from.y + dy / 2);
        MoveTo(from.x + dx, from.y + dy);
        Release(from.x + dx, from.y + dy);
        Idle();
    }
    void ClickOn(VNode* node) {
        const POINT at = CenterOf(node);
        Press(at.x, at.y);
        Release(at.x, at.y);
        Idle();
    }
    // A Ctrl band from graph point `from` to `to`, as the mouse draws it. A
    // band changes no graph: nothing is copied for undo while it is drawn.
    void CtrlBand(VPointF from, VPointF to) {
        const int behaviors = QzGetObjectsCountByClassID(QZCID_BEHAVIOR);
        const POINT a = At(from), b = At(to);
        BYTE keys[256] = {};
        keys[VK_CONTROL] = 0x80;
        ::SetKeyboardState(keys);
        MoveTo(a.x, a.y, 0);
        Press(a.x, a.y, MK_CONTROL);
        ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScSelect);
        MoveTo((a.x + b.x) / 2, (a.y + b.y) / 2, MK_LBUTTON | MK_CONTROL);
        MoveTo(b.x, b.y, MK_LBUTTON | MK_CONTROL);
        EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_BEHAVIOR), behaviors) << "a copy kept while the band is drawn";
        keys[VK_CONTROL] = 0;
        ::SetKeyboardState(keys);
        Release(b.x, b.y);
        Idle();
        MoveTo(b.x + 8, b.y + 8, 0);
        EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_BEHAVIOR), behaviors) << "a copy kept after the band";
    }
    static std::string Bytes(QzParameterOut* p) {
        std::ostringstream out;
        const auto* data = static_cast<const unsigned char*>(p->GetReadDataPtr(0));
        for (int i = 0; data && i < p->GetDataSize(); ++i) out << std::hex << int(data[i]) << ' ';
        return out.str();
    }
    static int DrawnLinks(VNode* node) {
        CUIKList links;
        static_cast<VParamAble*>(node->GetObject())->GetLinks(&links, 0);
        int count = 0;
        for (links.Rewind(); !links.IsAtEnd(); links.Next())
            if (auto* n = static_cast<VNode*>(links.GetCurrent()); n && IsVNodeKindOf(n, VT_LINK)) ++count;
        return count;
    }
    // Each pin and parameter named by its place: "b<behavior>.<kind><index>".
    std::map<QZ_ID, std::string> Ends() {
        std::map<QZ_ID, std::string> ends;
        auto name = [&ends](QzObject* o, const std::string& text) {
            if (o) ends[o->GetID()] = text;
        };
        for (int i = 0; i < script->GetInputCount(); ++i) name(script->GetInput(i), "script.in" + std::to_string(i));
        for (int i = 0; i < script->GetLocalParameterCount(); ++i)
            name(script->GetLocalParameter(i), "local" + std::to_string(i));
        for (int b = 0; b < script->GetSubBehaviorCount(); ++b) {
            QzBehavior* sub = script->GetSubBehavior(b);
            const std::string at = "b" + std::to_string(b) + ".";
            for (int i = 0; i < sub->GetInputCount(); ++i) name(sub->GetInput(i), at + "in" + std::to_string(i));
            for (int i = 0; i < sub->GetOutputCount(); ++i) name(sub->GetOutput(i), at + "out" + std::to_string(i));
            for (int i = 0; i < sub->GetInputParameterCount(); ++i)
                name(sub->GetInputParameter(i), at + "pin" + std::to_string(i));
            for (int i = 0; i < sub->GetOutputParameterCount(); ++i)
                name(sub->GetOutputParameter(i), at + "pout" + std::to_string(i));
        }
        return ends;
    }
    std::string Describe() {
        std::map<QZ_ID, std::string> ends = Ends();
        auto end = [&ends](QZ_ID id) { return id == 0 ? std::string("none") : ends.count(id) ? ends[id] : "outside"; };
        std::ostringstream out;
        out << "height " << static_cast<VScript*>(scriptNode->GetObject())->GetHeight() << '\n';
        for (int b = 0; b < script->GetSubBehaviorCount(); ++b) {
            QzBehavior* sub = script->GetSubBehavior(b);
            VNode* node = GetNodeFromQzObject(sub);
            out << "b" << b << ' ' << (sub->GetName() ? sub->GetName() : "") << " priority " << sub->GetPriority()
                << " holds " << sub->GetSubBehaviorCount() << '/' << sub->GetSubBehaviorLinkCount();
            if (node)
                out << " at " << node->GetPosition().x << ',' << node->GetPosition().y << " drawn links "
                    << DrawnLinks(node)
                    << (static_cast<VParamAble*>(node->GetObject())->IsMinimized() ? " closed" : "");
            out << '\n';
            for (int i = 0; i < sub->GetInputParameterCount(); ++i) {
                QzParameterIn* p = sub->GetInputParameter(i);
                out << "  pin" << i << " from " << end(p->GetSourceID()) << '\n';
            }
            for (int i = 0; i < sub->GetOutputParameterCount(); ++i)
                out << "  pout" << i << " = " << Bytes(sub->GetOutputParameter(i)) << '\n';
        }
        for (int i = 0; i < script->GetSubBehaviorLinkCount(); ++i) {
            QzBehaviorLink* l = script->GetSubBehaviorLink(i);
            out << "link " << end(l->GetInID()) << " -> " << end(l->GetOutID()) << " delay "
                << l->GetInitialActivationDelay() << '\n';
        }
        for (int i = 0; i < script->GetLocalParameterCount(); ++i)
            out << "local" << i << " = " << Bytes(script->GetLocalParameter(i)) << '\n';
        return out.str();
    }
    // `first` started by the script's start, and starting `second`.
    void StartAndChain(VNode* first, VNode* second) {
        VNode* start = static_cast<VScript*>(scriptNode->GetObject())->GetStarter()->GetNode();
        Link(start, start, Box(first)->GetInputIOPin(0), first);
        Link(Box(first)->GetOutputIOPin(0), first, Box(second)->GetInputIOPin(0), second);
    }
    // `boxes` selected with the links of the first, as a band over them
    // takes them.
    void SelectWithLinks(const std::vector<VNode*>& boxes) {
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        for (VNode* box : boxes) view->GetSelection().AddToSelection(box, 1, 0);
        CUIKList ties;
        static_cast<VParamAble*>(boxes.front()->GetObject())->GetLinks(&ties, 0);
        for (ties.Rewind(); !ties.IsAtEnd(); ties.Next())
            if (auto* l = static_cast<VNode*>(ties.GetCurrent()); l && IsVNodeKindOf(l, VT_LINK))
                view->GetSelection().AddToSelection(l, 1, 0);
    }
    VNode* setter = nullptr;
    VNode* parameterLink = nullptr;
};

TEST_F(PasteUndo, UndoRedoAndUndoAgainGiveBackTheScriptExactly) {
    const std::string before = Describe();
    ASSERT_EQ(script->GetSubBehaviorCount(), 3);
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    for (VNode* n : {delayer, counter, setter, link, parameterLink}) view->GetSelection().AddToSelection(n, 1, 0);
    view->HandleKey('C', 0, 1, 0);
    ASSERT_EQ(theClipBoard.GetCount(), 3);
    PasteAt(VPointF(300, 420));
    ASSERT_EQ(script->GetSubBehaviorCount(), 6);
    ASSERT_EQ(editor->History().UndoCount(), 1u);
    const std::string pasted = Describe();
    ASSERT_NE(pasted.find("b5 Parameter Setter"), std::string::npos) << pasted;
    ASSERT_NE(pasted.find("pin0 from b4.pout0"), std::string::npos) << "the parameter link is pasted too";

    Ask(UINotify::Undo);
    EXPECT_EQ(Describe(), before) << "after undo";
    Ask(UINotify::Redo);
    EXPECT_EQ(Describe(), pasted) << "after redo";
    Ask(UINotify::Undo);
    EXPECT_EQ(Describe(), before) << "after the second undo";
    EXPECT_EQ(editor->History().UndoCount(), 0u);
    EXPECT_EQ(editor->History().RedoCount(), 1u);

    // A paste refused over the script's header adds no step and keeps the
    // redo step.
    PasteAt(VPointF(60, 420));
    EXPECT_EQ(script->GetSubBehaviorCount(), 3);
    EXPECT_EQ(editor->History().UndoCount(), 0u);
    EXPECT_EQ(editor->History().RedoCount(), 1u);
}

// A box dragged by the mouse in a script grown by pastes: the press names
// the script, its copy is made at the drag's first step, before the box
// moves; undo, redo and undo again give back the script exactly (places,
// links, parameters, the band's height).
TEST_F(PasteUndo, ABoxDraggedInAScriptGrownByPastesUndoneAndRedoneExactly) {
    stest::DragAnswer::value = 1;
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    for (VNode* n : {delayer, counter, setter, link, parameterLink}) view->GetSelection().AddToSelection(n, 1, 0);
    view->HandleKey('C', 0, 1, 0);
    for (int round = 0; round < 6; ++round) PasteAt(VPointF(300, 420 + 140 * round));
    ASSERT_EQ(script->GetSubBehaviorCount(), 21);
    // An open box, the one dragged.
    VNode* group = AddGraphBehavior(scriptNode, "Group", 900, 100, 100, 60);
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    Window()->Draw(nullptr, true, nullptr, false);
    const std::size_t steps = editor->History().UndoCount();
    const std::string before = Describe();
    const POINT from = CenterOf(group);
    view->GetSelection().SelectOnly(view->GetVectorWindow(), group, 0);
    Press(from.x, from.y);
    ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScMove);
    MoveTo(from.x + 20, from.y + 30);
    MoveTo(from.x + 40, from.y + 60);
    Release(from.x + 40, from.y + 60);
    Idle();
    const std::string dragged = Describe();
    ASSERT_NE(dragged, before) << "the box moved";
    ASSERT_EQ(editor->History().UndoCount(), steps + 1);

    Ask(UINotify::Undo);
    EXPECT_EQ(Describe(), before) << "after undo";
    Ask(UINotify::Redo);
    EXPECT_EQ(Describe(), dragged) << "after redo";
    Ask(UINotify::Undo);
    EXPECT_EQ(Describe(), before) << "after the second undo";
}

// The pasted boxes and links, still selected, deleted at once: the script is
// the one before the paste (its boxes, links, parameters and places) in the
// band the paste made taller; undo gives back the paste exactly and redo
// takes it again.
TEST_F(PasteUndo, ThePastedSelectionDeletedAtOnceAndItsUndoAndRedo) {
    const std::string before = Describe();
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    for (VNode* n : {delayer, counter, setter, link, parameterLink}) view->GetSelection().AddToSelection(n, 1, 0);
    view->HandleKey('C', 0, 1, 0);
    PasteAt(VPointF(300, 420));
    ASSERT_EQ(script->GetSubBehaviorCount(), 6);
    const std::string pasted = Describe();
    ASSERT_GE(view->GetSelection().GetSelectionCount(), 5) << "the paste selects what it made";

    Window()->SetPickedNode(nullptr);
    view->OnCommand(kScCmdDeleteSelection);
    Idle();
    const std::string deleted = Describe();
    // The band keeps the height the paste gave it; below it, all is as before.
    auto belowHeight = [](const std::string& text) { return text.substr(text.find('\n')); };
    auto height = [](const std::string& text) { return text.substr(0, text.find('\n')); };
    EXPECT_EQ(belowHeight(deleted), belowHeight(before)) << "the pasted boxes and their links go, nothing else";
    EXPECT_EQ(height(deleted), height(pasted));
    ASSERT_EQ(editor->History().UndoCount(), 2u);
    Ask(UINotify::Undo);
    EXPECT_EQ(Describe(), pasted) << "the deletion undone";
    Ask(UINotify::Redo);
    EXPECT_EQ(Describe(), deleted) << "the deletion redone";
    Ask(UINotify::Undo);
    Ask(UINotify::Undo);
    EXPECT_EQ(Describe(), before) << "the paste undone after its deletion";
}

// Boxes deleted from amid the script, tied by activation and parameter
// links to boxes that stay: undo gives back the script exactly (the boxes
// at their places in the script's order and drawing, their links to those
// that stayed with their delays, the parameters' sources), redo deletes
// them again and a second undo gives it back again.
TEST_F(PasteUndo, BoxesDeletedFromAmidTheScriptComeBackWithTheirTiesExactly) {
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    for (VNode* n : {delayer, counter, setter, link, parameterLink}) view->GetSelection().AddToSelection(n, 1, 0);
    view->HandleKey('C', 0, 1, 0);
    for (int round = 0; round < 3; ++round) PasteAt(VPointF(300, 420 + 140 * round));
    ASSERT_EQ(script->GetSubBehaviorCount(), 12);
    // The places of the boxes chosen, in the script's behaviors; `links`:
    // with their links to the boxes that stay selected too; `pins`: with
    // their pins as well, as a band over them takes them (only the boxes
    // are kept: the first box, which stays, is not drawn anew by undo);
    // `onScript`: the pointer on the script's empty room when Delete is
    // pressed, not on a box.
    struct Case {
        const char* what;
        std::vector<int> places;
        bool links;
        bool pins = false;
        bool onScript = false;
    };
    const Case cases[] = {
        {"a box tied both ways", {1}, false},
        {"a box with its links selected", {4}, true},
        {"two neighbours with their pins and links", {4, 5}, true, true},
        {"two neighbours with their pins and links, the pointer on the script", {4, 5}, true, true, true},
        {"two neighbours and the link between them", {4, 5}, true},
        {"boxes spread across the script", {1, 5, 6, 10}, false},
        {"a box at the start of the pasted ones", {3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->History().Clear();
        const std::string before = Describe();
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        std::vector<VNode*> chosen;
        for (int place : c.places) chosen.push_back(GetNodeFromQzObject(script->GetSubBehavior(place)));
        for (VNode* n : chosen) {
            ASSERT_NE(n, nullptr);
            view->GetSelection().AddToSelection(n, 1, 0);
        }
        if (c.links)
            for (VNode* n : chosen) {
                CUIKList found;
                static_cast<VParamAble*>(n->GetObject())->GetLinks(&found, 0);
                for (found.Rewind(); !found.IsAtEnd(); found.Next())
                    if (auto* l = static_cast<VNode*>(found.GetCurrent()); l && IsVNodeKindOf(l, VT_LINK))
                        view->GetSelection().AddToSelection(l, 1, 0);
            }
        if (c.pins)
            for (VNode* n : chosen) {
                for (int i = 0; i < Box(n)->GetInputCount(); ++i)
                    view->GetSelection().AddToSelection(Box(n)->GetInputIOPin(i), 1, 0);
                for (int i = 0; i < Box(n)->GetOutputCount(); ++i)
                    view->GetSelection().AddToSelection(Box(n)->GetOutputIOPin(i), 1, 0);
            }
        VNode* first = GetNodeFromQzObject(script->GetSubBehavior(0));
        Window()->SetPickedNode(c.onScript ? scriptNode : chosen.front());
        view->OnCommand(kScCmdDeleteSelection);
        Idle();
        ASSERT_EQ(script->GetSubBehaviorCount(), 12 - static_cast<int>(c.places.size()));
        const std::string deleted = Describe();
        ASSERT_EQ(editor->History().UndoCount(), 1u);
        Ask(UINotify::Undo);
        EXPECT_EQ(Describe(), before) << "after undo";
        if (c.pins) {
            EXPECT_EQ(GetNodeFromQzObject(script->GetSubBehavior(0)), first) << "the first box drawn anew";
        }
        Ask(UINotify::Redo);
        EXPECT_EQ(Describe(), deleted) << "after redo";
        Ask(UINotify::Undo);
        EXPECT_EQ(Describe(), before) << "after the second undo";
    }
}

// Boxes one of which the script's start starts, deleted: only they are kept
// for undo (the box that stays keeps its drawing), and undo brings them
// back with the link from the start, exactly; redo and undo again too.
TEST_F(PasteUndo, BoxesStartedByTheScriptDeletedComeBackAloneWithTheStartsLink) {
    const struct {
        const char* what;
        bool next;  // the next box and the link to it too
    } cases[] = {
        {"the started box", false},
        {"the started box, the next and the link between", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        editor->History().Clear();
        const std::string before = Describe();
        ASSERT_NE(before.find("link script.in0 -> b0.in0"), std::string::npos) << before;
        // The boxes as drawn now: an undo draws those it brings back anew.
        VNode* started = GetNodeFromQzObject(script->GetSubBehavior(0));
        VNode* next = GetNodeFromQzObject(script->GetSubBehavior(1));
        ASSERT_NE(started, nullptr);
        ASSERT_NE(next, nullptr);
        std::vector<VNode*> chosen{started};
        if (c.next) {
            chosen.push_back(next);
            CUIKList ties;
            static_cast<VParamAble*>(next->GetObject())->GetLinks(&ties, 0);
            for (ties.Rewind(); !ties.IsAtEnd(); ties.Next())
                if (auto* l = static_cast<VNode*>(ties.GetCurrent());
                    l && IsVNodeKindOf(l, VT_LINK) && static_cast<VLink*>(l->GetObject())->GetSource() == started)
                    chosen.push_back(l);
            ASSERT_EQ(chosen.size(), 3u);
        }
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        for (VNode* n : chosen) view->GetSelection().AddToSelection(n, 1, 0);
        Window()->SetPickedNode(started);
        view->OnCommand(kScCmdDeleteSelection);
        Idle();
        const std::string deleted = Describe();
        ASSERT_NE(deleted, before);
        ASSERT_EQ(editor->History().UndoCount(), 1u);
        Ask(UINotify::Undo);
        EXPECT_EQ(Describe(), before) << "after undo";
        EXPECT_EQ(GetNodeFromQzObject(BehaviorOf(setter)), setter) << "the box that stayed was not drawn anew";
        Ask(UINotify::Redo);
        EXPECT_EQ(Describe(), deleted) << "after redo";
        Ask(UINotify::Undo);
        EXPECT_EQ(Describe(), before) << "after the second undo";
    }
}

// Gestures of the mouse on boxes of a script grown by pastes: a drag of one
// box or of the selection, the bar of an open box closing it, a click that
// only selects. Each edit is one step whose undo gives back the script
// exactly (places, links, parameters, what each box holds, whether it is
// closed), whose redo gives back the edit and whose second undo the script
// again; a click edits nothing and adds no step.
TEST_F(PasteUndo, GesturesOnBoxesUndoneAndRedoneExactly) {
    stest::DragAnswer::value = 1;
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    for (VNode* n : {delayer, counter, setter, link, parameterLink}) view->GetSelection().AddToSelection(n, 1, 0);
    view->HandleKey('C', 0, 1, 0);
    for (int round = 0; round < 2; ++round) PasteAt(VPointF(300, 420 + 140 * round));
    VNode* group = AddGraphBehavior(scriptNode, "Group", 900, 100, 160, 100);
    AddBehavior(group, Block(zblocks::kDelayer), 940, 140);
    AddGraphBehavior(scriptNode, "Other", 900, 260, 160, 100);
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    Window()->Draw(nullptr, true, nullptr, false);
    auto drawnOf = [this](const char* name) -> VNode* {
        for (int i = 0; i < script->GetSubBehaviorCount(); ++i)
            if (QzBehavior* b = script->GetSubBehavior(i); b->GetName() && std::string(b->GetName()) == name)
                return GetNodeFromQzObject(b);
        return nullptr;
    };
    auto drag = [this](VNode* box, int dx, int dy) { DragBox(box, dx, dy); };
    auto click = [this](VNode* node) { ClickOn(node); };
    struct Case {
        const char* what;
        std::function<void()> gesture;
        bool edits;
        // Only the moved boxes are kept for undo: those beside them are
        // not drawn anew by it.
        bool alone = false;
    };
    // "Other" started by the script's start and starting "Group".
    StartAndChain(drawnOf("Other"), drawnOf("Group"));
    const Case cases[] = {
        {"boxes with the links a band takes dragged",
         [&] {
             SelectWithLinks({drawnOf("Other"), drawnOf("Group")});
             ASSERT_EQ(view->GetSelection().GetSelectionCount(), 4);
             drag(drawnOf("Other"), 30, 40);
         },
         true, true},
        {"boxes a band takes with their pins and links dragged",
         [&] {
             CtrlBand(VPointF(880, 80), VPointF(1080, 380));
             ASSERT_TRUE(view->GetSelection().IsInSelection(drawnOf("Other")));
             ASSERT_TRUE(view->GetSelection().IsInSelection(drawnOf("Group")));
             int pins = 0;
             for (int i = 0; i < view->GetSelection().GetSelectionCount(); ++i)
                 pins += IsVNodeKindOf(view->GetSelection().GetSelectedElement(i), VT_BEHAVIORIO) ? 1 : 0;
             ASSERT_GT(pins, 0) << "a band takes the boxes' pins too";
             drag(drawnOf("Other"), 30, 40);
         },
         true, true},
        {"an open box dragged",
         [&] {
             view->GetSelection().SelectOnly(view->GetVectorWindow(), drawnOf("Group"), 0);
             drag(drawnOf("Group"), 40, 30);
         },
         true},
        {"the selection of two boxes dragged",
         [&] {
             view->GetSelection().SelectOnly(view->GetVectorWindow(), drawnOf("Other"), 0);
             view->GetSelection().AddToSelection(drawnOf("Group"), 1, 0);
             drag(drawnOf("Other"), 60, 20);
         },
         true},
        {"an open box closed by its bar",
         [&] { click(static_cast<VBehavior*>(drawnOf("Other")->GetObject())->FindChildById(VLID_MINIMIZEBAR)); }, true},
        {"a click that selects a box", [&] { click(drawnOf("Group")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->History().Clear();
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        const std::string before = Describe();
        c.gesture();
        const std::string after = Describe();
        if (!c.edits) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(editor->History().UndoCount(), 0u);
            continue;
        }
        ASSERT_NE(after, before) << "the gesture changed the script";
        ASSERT_EQ(editor->History().UndoCount(), 1u);
        Ask(UINotify::Undo);
        EXPECT_EQ(Describe(), before) << "after undo";
        if (c.alone) {
            EXPECT_EQ(GetNodeFromQzObject(BehaviorOf(setter)), setter) << "the box beside was drawn anew";
        }
        Ask(UINotify::Redo);
        EXPECT_EQ(Describe(), after) << "after redo";
        Ask(UINotify::Undo);
        EXPECT_EQ(Describe(), before) << "after the second undo";
    }
}

// A box closed by its bar while a parameter outside it reads the box's own
// through no drawn link: the closing is one step, whose undo gives back the
// script exactly (the reader reading the box's parameter again), whose redo
// gives back the closed box and whose second undo the script again.
TEST_F(PasteUndo, ABoxClosedWhileAParameterOutsideReadsItWithNoLinkUndoneExactly) {
    VNode* other = AddGraphBehavior(scriptNode, "Other", 900, 100, 160, 100);
    QzParameterOut* value =
        BehaviorOf(other)->CreateOutputParameter("Value", BehaviorOf(counter)->GetOutputParameter(0)->GetGUID());
    ASSERT_NE(value, nullptr);
    Box(other)->Update();
    VNode* reader = AddBehavior(scriptNode, Block(zblocks::kParameterSetter), 700, 300);
    ASSERT_EQ(BehaviorOf(reader)->GetInputParameter(0)->SetDirectSource(value), 0);
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    Window()->Draw(nullptr, true, nullptr, false);
    editor->History().Clear();
    const std::string before = Describe();
    ASSERT_NE(before.find("b4 Parameter Setter"), std::string::npos) << before;
    ASSERT_NE(before.find("pin0 from b3.pout0"), std::string::npos) << "the reader reads the box's parameter";

    VNode* bar = Box(other)->FindChildById(VLID_MINIMIZEBAR);
    ASSERT_NE(bar, nullptr);
    const POINT at = CenterOf(bar);
    Press(at.x, at.y);
    Release(at.x, at.y);
    Idle();
    const std::string after = Describe();
    ASSERT_NE(after.find("b3 Other priority 0 holds 0/0 at 900,100 drawn links 0 closed"), std::string::npos) << after;
    ASSERT_EQ(editor->History().UndoCount(), 1u) << "the closing is a step";
    Ask(UINotify::Undo);
    EXPECT_EQ(Describe(), before) << "after undo";
    Ask(UINotify::Redo);
    EXPECT_EQ(Describe(), after) << "after redo";
    Ask(UINotify::Undo);
    EXPECT_EQ(Describe(), before) << "after the second undo";
}

// A later edit undone first puts back a script of new objects: the paste's
// undo still finds what it added.
TEST_F(PasteUndo, APasteUndoneAfterALaterEditUndoneToo) {
    const std::string before = Describe();
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    for (VNode* n : {delayer, counter, link}) view->GetSelection().AddToSelection(n, 1, 0);
    view->HandleKey('C', 0, 1, 0);
    PasteAt(VPointF(300, 420));
    const std::string pasted = Describe();
    // The later edit: the last pasted behavior deleted.
    VNode* later = GetNodeFromQzObject(script->GetSubBehavior(script->GetSubBehaviorCount() - 1));
    ASSERT_NE(later, nullptr);
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    view->GetSelection().AddToSelection(later, 1, 0);
    Window()->SetPickedNode(later);
    view->OnCommand(kScCmdDeleteSelection);
    Idle();
    ASSERT_EQ(editor->History().UndoCount(), 2u);
    Ask(UINotify::Undo);
    EXPECT_EQ(Describe(), pasted);
    Ask(UINotify::Undo);
    EXPECT_EQ(Describe(), before);
}

// Two local boxes of the script copied and pasted: each goes where it was
// copied from, moved by the paste's offset; a coordinate of exactly 0 counts
// as absent, and that box goes one grid unit right of the previous one.
TEST_F(Editing, PastedBoxesKeepTheirPlacesAndAZeroCoordinateFollowsThePrevious) {
    auto* box = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* first = box->AddLocalParameter(400, 40, nullptr, 0x1000, 0);
    VNode* second = box->AddLocalParameter(440, 80, nullptr, 0x1000, 0);
    ASSERT_TRUE(first && second);
    first->SetAbsolutePosition(VPointF(400, 40));
    second->SetAbsolutePosition(VPointF(0, 80));
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    for (VNode* n : {first, second}) view->GetSelection().AddToSelection(n, 1, 0);
    ASSERT_EQ(view->OnCommand(kScCmdCopySelection), 0);
    const int before = script->GetLocalParameterCount();
    PointAt(VPointF(400, 140));
    Window()->SetPickedNode(scriptNode);
    ASSERT_EQ(view->OnCommand(kScCmdPaste), 0);
    ASSERT_EQ(script->GetLocalParameterCount(), before + 2);
    // The origin is (0, 40), so the offset is (400, 100).
    const VPointF at[] = {VPointF(800, 140), VPointF(820, 180)};
    for (int i = 0; i < 2; ++i) {
        VNode* made = box->GetLocalParameterNodeOf(script->GetLocalParameter(before + i));
        ASSERT_NE(made, nullptr) << i;
        EXPECT_FLOAT_EQ(made->GetAbsolutePosition().x, at[i].x) << i;
        EXPECT_FLOAT_EQ(made->GetAbsolutePosition().y, at[i].y) << i;
    }
}

// Paste as Shortcut places each shortcut by its clipboard index: with item
// 0 (a behavior) skipped, no offset is taken and the shortcut lands where
// its parameter was copied from.
TEST_F(Editing, ShortcutsAfterASkippedFirstItemKeepNoOffset) {
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    auto* box = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* local = box->AddLocalParameter(400, 40, nullptr, 0x1000, 0);
    ASSERT_NE(local, nullptr);
    local->SetAbsolutePosition(VPointF(400, 40));
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    for (VNode* n : {delayer, local}) view->GetSelection().AddToSelection(n, 1, 0);
    ASSERT_EQ(view->OnCommand(kScCmdCopySelection), 0);
    const int before = box->GetShortcutCount();
    PointAt(VPointF(600, 200));
    Window()->SetPickedNode(scriptNode);
    ASSERT_EQ(view->OnCommand(kScCmdPasteAsShortcut), 0);
    ASSERT_EQ(box->GetShortcutCount(), before + 1);
    VNode* made = box->GetShortcutNode(before);
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->GetAbsolutePosition().x, 400.0f);
    EXPECT_FLOAT_EQ(made->GetAbsolutePosition().y, 40.0f);
}

}  // namespace

namespace {

using etest::Editing;

// A copied block leaves its original as it was (no drawn graph kept on it)
// and is pasted cut off from what fed the original; a box inside a copied
// behavior travels with the behavior only; a box pasted keeps its display.
TEST_F(Editing, ACopyTakesItsElementsAloneAndThePasteKeepsTheirDisplay) {
    auto* column = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* setter = AddBehavior(scriptNode, Block(zblocks::kParameterSetter), 300, 100);
    auto* setterBox = static_cast<VBehavior*>(setter->GetObject());
    QzBehavior* original = BehaviorOf(setter);
    VNode* feeder = column->AddLocalParameter(200, 40, nullptr, 0x1000, 0);
    static_cast<QzParameterLocal*>(feeder->GetObject()->GetQzObject())
        ->SetType(original->GetInputParameter(0)->GetType());
    Link(feeder, scriptNode, setterBox->GetInputParameterPin(0), setter);
    ASSERT_EQ(original->GetInputParameter(0)->GetDirectSource(), feeder->GetObject()->GetQzObject());
    VNode* named = column->AddLocalParameter(460, 40, nullptr, 0x200, 0);
    VNode* group = AddGraphBehavior(scriptNode, "Group", 300, 200, 200, 120);
    VNode* inner =
        static_cast<VBehaviorContainer*>(group->GetObject())->AddLocalParameter(340, 240, nullptr, 0x1000, 0);
    ASSERT_TRUE(named && inner);

    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    for (VNode* n : {setter, named, group, inner}) view->GetSelection().AddToSelection(n, 1, 0);
    ASSERT_EQ(view->OnCommand(kScCmdCopySelection), 0);
    EXPECT_EQ(theClipBoard.GetCount(), 3) << "the inner box goes with its behavior";
    EXPECT_EQ(original->GetInterfaceChunk(), nullptr);
    EXPECT_EQ(original->GetFlags() & QZBEHAVIOR_TOPLEVEL, 0u);

    const int behaviors = script->GetSubBehaviorCount(), locals = script->GetLocalParameterCount();
    PointAt(VPointF(300, 340));
    Window()->SetPickedNode(scriptNode);
    ASSERT_EQ(view->OnCommand(kScCmdPaste), 0);
    ASSERT_EQ(script->GetSubBehaviorCount(), behaviors + 2);
    ASSERT_EQ(script->GetLocalParameterCount(), locals + 1);
    QzBehavior* pasted = script->GetSubBehavior(behaviors);
    ASSERT_NE(pasted, original);
    EXPECT_EQ(pasted->GetInputParameter(0)->GetDirectSource(), nullptr);
    EXPECT_EQ(original->GetInputParameter(0)->GetDirectSource(), feeder->GetObject()->GetQzObject());
    EXPECT_EQ(BehaviorOf(GetNodeFromQzObject(script->GetSubBehavior(behaviors + 1)))->GetLocalParameterCount(), 1);
    VNode* box = column->GetLocalParameterNodeOf(script->GetLocalParameter(locals));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(static_cast<VParamLocal*>(box->GetObject())->GetDisplayMode(), 0x200u);
}

// A link from a local parameter box travels with the box and the block it
// feeds: the pasted block reads the pasted box, the original still reads
// the original.
TEST_F(Editing, ALinkFromACopiedBoxFeedsThePastedBlockFromThePastedBox) {
    auto* column = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* setter = AddBehavior(scriptNode, Block(zblocks::kParameterSetter), 300, 100);
    QzBehavior* original = BehaviorOf(setter);
    VNode* feeder = column->AddLocalParameter(200, 40, nullptr, 0x1000, 0);
    auto* fed = static_cast<QzParameterLocal*>(feeder->GetObject()->GetQzObject());
    fed->SetType(original->GetInputParameter(0)->GetType());
    VNode* tie =
        Link(feeder, scriptNode, static_cast<VBehavior*>(setter->GetObject())->GetInputParameterPin(0), setter);
    ASSERT_NE(tie, nullptr);

    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    for (VNode* n : {feeder, setter, tie}) view->GetSelection().AddToSelection(n, 1, 0);
    ASSERT_EQ(view->OnCommand(kScCmdCopySelection), 0);
    const int behaviors = script->GetSubBehaviorCount(), locals = script->GetLocalParameterCount();
    PointAt(VPointF(300, 300));
    Window()->SetPickedNode(scriptNode);
    ASSERT_EQ(view->OnCommand(kScCmdPaste), 0);
    ASSERT_EQ(script->GetSubBehaviorCount(), behaviors + 1);
    ASSERT_EQ(script->GetLocalParameterCount(), locals + 1);
    QzParameterLocal* pastedBox = script->GetLocalParameter(locals);
    ASSERT_NE(pastedBox, fed);
    EXPECT_EQ(script->GetSubBehavior(behaviors)->GetInputParameter(0)->GetDirectSource(), pastedBox);
    EXPECT_EQ(original->GetInputParameter(0)->GetDirectSource(), fed);
}

// A script is held as it is, and not pasted into a graph.
TEST_F(Editing, ACopiedScriptIsNotPastedIntoTheSchematic) {
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    for (VNode* n : {scriptNode, delayer}) view->GetSelection().AddToSelection(n, 1, 0);
    ASSERT_EQ(view->OnCommand(kScCmdCopySelection), 0);
    ASSERT_EQ(theClipBoard.GetCount(), 2);
    EXPECT_EQ(theClipBoard.ItemAt(0), script->GetID());
    EXPECT_EQ(theClipBoard.GetSourceID(script->GetID()), script->GetID());
    PointAt(VPointF(300, 300));
    Window()->SetPickedNode(scriptNode);
    ASSERT_EQ(view->OnCommand(kScCmdPaste), 0);
    EXPECT_NE(Lines().find("Script will not be paste in schematic"), std::string::npos) << Lines();
    EXPECT_EQ(script->GetSubBehaviorCount(), 2) << "the block is pasted all the same";
}

}  // namespace

namespace {

using etest::Editing;

// Where a paste may go: not on a script whose graph is hidden or that is
// closed, not on a closed behavior, unless the clipboard holds nothing but
// parameters.
TEST_F(Editing, APasteGoesOnlyWhereItCanBeTaken) {
    VNode* setter = AddBehavior(scriptNode, Block(zblocks::kParameterSetter), 300, 100);
    VNode* closed = AddGraphBehavior(scriptNode, "Closed", 500, 100, 120, 80);
    auto* closedBox = static_cast<VBehavior*>(closed->GetObject());
    closedBox->Minimize(1);
    ASSERT_TRUE(closedBox->IsMinimized());
    auto* band = static_cast<VScript*>(scriptNode->GetObject());
    enum class Copied { Block, Parameter };
    enum class Place { HiddenScript, ClosedScript, ClosedBehavior };
    struct Case {
        Copied copied;
        Place place;
        const char* refusal;  // null: taken
    };
    const Case cases[] = {
        {Copied::Block, Place::HiddenScript, "Cannot paste anything on script with hidden graph"},
        {Copied::Block, Place::ClosedScript, "Cannot paste anything on a minmized script"},
        {Copied::Block, Place::ClosedBehavior, "Cannot paste anything on a minmized behavior/building block"},
        {Copied::Parameter, Place::ClosedBehavior, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.copied) << " " << static_cast<int>(c.place));
        if (app.log) app.log->lines.clear();
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        view->GetSelection().AddToSelection(
            c.copied == Copied::Block ? setter : static_cast<VBehavior*>(setter->GetObject())->GetInputParameterPin(0),
            1, 0);
        ASSERT_EQ(view->OnCommand(kScCmdCopySelection), 0);
        band->SetGraphHidden(c.place == Place::HiddenScript);
        if (c.place == Place::ClosedScript) band->Minimize(1);
        const int blocks = script->GetSubBehaviorCount();
        const int parameters = BehaviorOf(closed)->GetInputParameterCount();
        PointAt(VPointF(560, 120));
        Window()->SetPickedNode(c.place == Place::ClosedBehavior ? closed : scriptNode);
        EXPECT_EQ(view->OnCommand(kScCmdPaste), 0);
        if (c.place == Place::ClosedScript) band->Minimize(1);
        band->SetGraphHidden(0);
        EXPECT_EQ(script->GetSubBehaviorCount(), blocks);
        if (c.refusal) {
            EXPECT_NE(Lines().find(c.refusal), std::string::npos) << Lines();
            EXPECT_EQ(BehaviorOf(closed)->GetInputParameterCount(), parameters);
        } else {
            EXPECT_EQ(Lines().find("Cannot paste"), std::string::npos) << Lines();
            EXPECT_EQ(BehaviorOf(closed)->GetInputParameterCount(), parameters + 1);
        }
    }
}

// A pasted operation joins its target's operations, cut off from what fed
// the original; a pasted block is no top-level behavior; a pasted
// shortcut is known to its source.
TEST_F(Editing, PastedOperationsBlocksAndShortcutsJoinTheirPlaces) {
    auto* column = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* opNode = AddAdditionOperation(scriptNode);
    ASSERT_NE(opNode, nullptr);
    auto* op = static_cast<VParamOp*>(opNode->GetObject());
    opNode->SetPosition(VPointF(320, 200));
    SetNodeForQzObject(op->GetQzOperation(), opNode);
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 60);
    VNode* source = column->AddLocalParameter(480, 60, nullptr, 0x1000, 0);
    // The operation fed by the box: its copy is not.
    Link(source, scriptNode, op->FindChildById(VLID_INPARAM), opNode);
    ASSERT_NE(op->GetQzOperation()->GetInParameter1()->GetDirectSource(), nullptr);
    VNode* shortcut = AddShortcutBox(scriptNode, source, VPointF(560, 60));
    ASSERT_NE(shortcut, nullptr);

    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    for (VNode* n : {opNode, delayer, shortcut}) view->GetSelection().AddToSelection(n, 1, 0);
    ASSERT_EQ(view->OnCommand(kScCmdCopySelection), 0);
    const int operations = script->GetParameterOperationCount(), blocks = script->GetSubBehaviorCount();
    const int shortcuts = column->GetShortcutCount();
    PointAt(VPointF(320, 300));
    Window()->SetPickedNode(scriptNode);
    ASSERT_EQ(view->OnCommand(kScCmdPaste), 0);
    ASSERT_EQ(script->GetParameterOperationCount(), operations + 1);
    EXPECT_EQ(GetNodeFromQzObject(script->GetParameterOperation(operations))->GetParent(), scriptNode);
    EXPECT_EQ(script->GetParameterOperation(operations)->GetInParameter1()->GetDirectSource(), nullptr);
    ASSERT_EQ(script->GetSubBehaviorCount(), blocks + 1);
    EXPECT_EQ(script->GetSubBehavior(blocks)->GetFlags() & QZBEHAVIOR_TOPLEVEL, 0u);
    ASSERT_EQ(column->GetShortcutCount(), shortcuts + 1);
    VNode* made = column->GetShortcutNode(shortcuts);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<VParam*>(made->GetObject())->GetSourceNode(), source);
    CUIKList known;
    static_cast<VParam*>(source->GetObject())->GetShortcutNodes(&known);
    EXPECT_TRUE(known.Contains(made));
}

}  // namespace

namespace {

using etest::Editing;

// An output pin exported onto its behavior is known by the exported pin:
// a shortcut pasted from it shows the pin outside.
TEST_F(Editing, AShortcutOfAnExportedOutputShowsThePinOutside) {
    VNode* group = AddGraphBehavior(scriptNode, "Group", 240, 60, 400, 250);
    VNode* setter = AddBehavior(group, Block(zblocks::kParameterSetter), 320, 140);
    VNode* pin = static_cast<VBehavior*>(setter->GetObject())->GetOutputParameterPin(0);
    ASSERT_NE(pin, nullptr);
    SchematicEditState& s = view->GetEditState();
    s.crossedNode = pin;
    s.crossSourceNode = setter;
    s.crossTargetNode = scriptNode;
    pin->SetAbsolutePosition(VPointF(700, 160));
    ASSERT_EQ(view->GetMoveSet().CreateParameterLink(pin), 1);
    s.crossedNode = s.crossSourceNode = s.crossTargetNode = nullptr;
    auto* inner = static_cast<VParamPin*>(pin->GetObject());
    ASSERT_TRUE(inner->HasTwin());
    VNode* outside = inner->GetTwin();
    ASSERT_EQ(outside, static_cast<VBehavior*>(group->GetObject())->GetOutputParameterPin(0));

    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    view->GetSelection().AddToSelection(pin, 1, 0);
    ASSERT_EQ(view->OnCommand(kScCmdCopySelection), 0);
    auto* column = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    const int before = column->GetShortcutCount();
    PointAt(VPointF(700, 400));
    Window()->SetPickedNode(scriptNode);
    ASSERT_EQ(view->OnCommand(kScCmdPasteAsShortcut), 0);
    ASSERT_EQ(column->GetShortcutCount(), before + 1);
    VNode* made = column->GetShortcutNode(before);
    EXPECT_EQ(static_cast<VParam*>(made->GetObject())->GetSourceNode(), outside);
}

// A shortcut whose source is drawn nowhere pastes as a shortcut of the same
// parameter.
TEST_F(Editing, AShortcutOfAParameterDrawnNowhereStaysAShortcut) {
    QzBehavior* elsewhere = CreateQzBehavior("Elsewhere");
    elsewhere->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    elsewhere->UseGraph();
    ASSERT_EQ(owner->AddScript(elsewhere), 0);
    QzParameterLocal* far = elsewhere->CreateLocalParameter("far", QZPARAM_INTEGER);
    ASSERT_EQ(GetNodeFromQzObject(far), nullptr);
    auto* column = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* shortcut = column->AddShortcut(400, 60, far, 0x1000, 1, -1);
    ASSERT_NE(shortcut, nullptr);
    static_cast<VParam*>(shortcut->GetObject())->SetSourceQzObject(far);
    view->GetShortcuts().AddShortcutId(shortcut);

    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    view->GetSelection().AddToSelection(shortcut, 1, 0);
    ASSERT_EQ(view->OnCommand(kScCmdCopySelection), 0);
    const int before = column->GetShortcutCount();
    PointAt(VPointF(500, 300));
    Window()->SetPickedNode(scriptNode);
    ASSERT_EQ(view->OnCommand(kScCmdPaste), 0);
    ASSERT_EQ(column->GetShortcutCount(), before + 1);
    auto* made = static_cast<VParam*>(column->GetShortcutNode(before)->GetObject());
    EXPECT_TRUE(made->IsShortcut());
    EXPECT_EQ(made->GetSourceQzID(), far->GetID());
}

}  // namespace
