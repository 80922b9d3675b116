// Undo and redo of the schematic's edits, asked through the application's
// notifications as Ctrl+Z and Ctrl+Y ask: a link drawn by mouse and
// deleted comes back in the engine and in the drawing, a deleted box and a
// moved one come back where they were, a resized one to its size, a closed
// one opens again, a band dragged taller goes back to its height, the
// script keeps its id and its connections with parameters outside it, and
// the history is bounded and dropped with the composition.
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "EditingFixture.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzScene.h"
#include "host/Layout3DShortcuts.h"
#include "host/Notifications.h"
#include "schematic/editor/history/SchematicHistory.h"
#include "schematic/editor/view/SchematicViewDebugParts.h"
#include "schematic/editor/parts/SchematicViewParts.h"

namespace {

using etest::Editing;

class Undo : public Editing {
protected:
    void SetUp() override {
        Editing::SetUp();
        stest::DragAnswer::value = 1;
        editor->History().Clear();
    }
    void TearDown() override {
        editor->History().Clear();
        Editing::TearDown();
    }
    static VBehavior* Box(VNode* n) { return static_cast<VBehavior*>(n->GetObject()); }
    void Click(POINT p) {
        Press(p.x, p.y);
        Release(p.x, p.y);
    }
    void Ask(std::uint32_t id) {
        SendUINotification(id, nullptr, nullptr);
        Idle();
        Follow();
    }
    // The script the owner holds after each step.
    void Follow() {
        ASSERT_EQ(owner->GetScriptCount(), 1);
        script = owner->GetScript(0);
        scriptNode = GetNodeFromQzObject(script);
        ASSERT_NE(scriptNode, nullptr);
    }
    // The drawn behavior of the script's sub-behavior named `name`.
    VNode* Drawn(const char* name) {
        for (int i = 0; i < script->GetSubBehaviorCount(); ++i)
            if (QzBehavior* b = script->GetSubBehavior(i); b && b->GetName() && std::string(b->GetName()) == name)
                return GetNodeFromQzObject(b);
        return nullptr;
    }
    int DrawnLinks(VNode* behavior) {
        CUIKList links;
        static_cast<VParamAble*>(behavior->GetObject())->GetLinks(&links, 0);
        int count = 0;
        for (links.Rewind(); !links.IsAtEnd(); links.Next())
            if (auto* n = static_cast<VNode*>(links.GetCurrent()); n && IsVNodeKindOf(n, VT_LINK)) ++count;
        return count;
    }
    // A delayer and a counter, opened and drawn, their names kept for
    // finding them in restored scripts.
    void TwoBlocks() {
        QzBehavior* delayer = Block(zblocks::kDelayer);
        QzBehavior* counter = Block(zblocks::kPerFrameCounter);
        delayer->SetName("First");
        counter->SetName("Second");
        for (VNode* n : {AddBehavior(scriptNode, delayer, 220, 60), AddBehavior(scriptNode, counter, 520, 200)})
            if (Box(n)->IsMinimized()) Box(n)->Minimize(1);
        Window()->Draw(nullptr, true, nullptr, false);
    }
    // The link action from the first's output to the second's input.
    void LinkByMouse() {
        VNode* first = Drawn("First");
        VNode* second = Drawn("Second");
        Command(kTbLink);
        Click(PointOn(first, Box(first)->GetOutputIOPin(0)));
        Click(PointOn(second, Box(second)->GetInputIOPin(0)));
        Idle();
    }
    void DeleteOnly(VNode* node) {
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        view->GetSelection().AddToSelection(node, 1, 0);
        Window()->SetPickedNode(node);
        view->OnCommand(kScCmdDeleteSelection);
        Idle();
    }
    QzParameterIn* InputNamed(QzBehavior* b, const char* name) {
        for (int i = 0; i < b->GetInputParameterCount(); ++i)
            if (QzParameterIn* p = b->GetInputParameter(i); p && p->GetName() && std::string(p->GetName()) == name)
                return p;
        return nullptr;
    }
    QzParameterOut* OutputNamed(QzBehavior* b, const char* name) {
        for (int i = 0; i < b->GetOutputParameterCount(); ++i)
            if (QzParameterOut* p = b->GetOutputParameter(i); p && p->GetName() && std::string(p->GetName()) == name)
                return p;
        return nullptr;
    }
    static bool PushesTo(QzParameterOut* from, QzParameterOut* to) {
        for (int i = 0; i < from->GetDestinationCount(); ++i)
            if (from->GetDestination(i) == to) return true;
        return false;
    }
    // The drawn behavior at `path` ("Group/Mid/Deep"), boxes nested in
    // boxes found by their names.
    VNode* DrawnAt(const std::string& path) {
        QzBehavior* b = script;
        std::stringstream parts(path);
        for (std::string name; b && std::getline(parts, name, '/');) {
            QzBehavior* found = nullptr;
            for (int i = 0; i < b->GetSubBehaviorCount() && !found; ++i)
                if (QzBehavior* sub = b->GetSubBehavior(i); sub->GetName() && name == sub->GetName()) found = sub;
            b = found;
        }
        return b ? GetNodeFromQzObject(b) : nullptr;
    }
    // The script as text, boxes nested in boxes too, without ids: each
    // behavior by the path of its names with its place, size, whether it is
    // closed and its drawn links; its inputs and outputs; its parameters,
    // each named by the behavior that owns it (an exported one shows where
    // it comes from) with what it reads or pushes to; the activation links
    // of each graph with their delays.
    std::string DescribeDeep() {
        std::map<QZ_ID, std::string> names;
        std::vector<std::pair<std::string, QzBehavior*>> all;
        std::function<void(QzBehavior*, const std::string&)> walk = [&](QzBehavior* b, const std::string& at) {
            all.emplace_back(at, b);
            for (int i = 0; i < b->GetInputCount(); ++i)
                names[b->GetInput(i)->GetID()] = at + ".in" + std::to_string(i);
            for (int i = 0; i < b->GetOutputCount(); ++i)
                names[b->GetOutput(i)->GetID()] = at + ".out" + std::to_string(i);
            for (int i = 0; i < b->GetSubBehaviorCount(); ++i) {
                QzBehavior* sub = b->GetSubBehavior(i);
                walk(sub, at + "/" + (sub->GetName() ? sub->GetName() : "?"));
            }
        };
        walk(script, "script");
        for (const auto& [at, b] : all) {
            for (int i = 0; i < b->GetInputParameterCount(); ++i)
                if (QzParameterIn* p = b->GetInputParameter(i); p->GetOwner() == b)
                    names[p->GetID()] = at + ".pin" + std::to_string(i);
            for (int i = 0; i < b->GetOutputParameterCount(); ++i)
                if (QzParameterOut* p = b->GetOutputParameter(i); p->GetOwner() == b)
                    names[p->GetID()] = at + ".pout" + std::to_string(i);
        }
        auto name = [&names](QZ_ID id) { return id == 0 ? std::string("none") : names.count(id) ? names[id] : "?"; };
        std::ostringstream out;
        out << "height " << static_cast<VScript*>(scriptNode->GetObject())->GetHeight() << '\n';
        for (const auto& [at, b] : all) {
            out << at << " holds " << b->GetSubBehaviorCount() << '/' << b->GetSubBehaviorLinkCount() << " io "
                << b->GetInputCount() << '/' << b->GetOutputCount();
            if (VNode* node = b == script ? nullptr : GetNodeFromQzObject(b)) {
                const VRectF r = node->GetBoundingRect();
                out << " at " << node->GetPosition().x << ',' << node->GetPosition().y << " size " << r.Width() << 'x'
                    << r.Height() << " drawn links " << DrawnLinks(node) << (Box(node)->IsMinimized() ? " closed" : "");
            }
            out << '\n';
            for (int i = 0; i < b->GetInputParameterCount(); ++i) {
                QzParameterIn* p = b->GetInputParameter(i);
                out << "  pin " << name(p->GetID()) << " from " << name(p->GetSourceID()) << '\n';
            }
            for (int i = 0; i < b->GetOutputParameterCount(); ++i) {
                QzParameterOut* p = b->GetOutputParameter(i);
                out << "  pout " << name(p->GetID()) << " to";
                for (int d = 0; d < p->GetDestinationCount(); ++d)
                    out << ' ' << (p->GetDestination(d) ? name(p->GetDestination(d)->GetID()) : "gone");
                out << '\n';
            }
            for (int i = 0; i < b->GetSubBehaviorLinkCount(); ++i) {
                QzBehaviorLink* l = b->GetSubBehaviorLink(i);
                out << "  link " << name(l->GetInID()) << " -> " << name(l->GetOutID()) << " delay "
                    << l->GetInitialActivationDelay() << '\n';
            }
        }
        return out.str();
    }
    // Undo, redo and undo again of the one step `edit` made: each gives back
    // the script's description exactly; redo leaves the edit done.
    // The node selected alone and dragged by the mouse 40 right, 20 down.
    void DragSelected(VNode* node) {
        view->GetSelection().SelectOnly(view->GetVectorWindow(), node, 0);
        const POINT from = CenterOf(node);
        Press(from.x, from.y);
        MoveTo(from.x + 20, from.y + 10);
        MoveTo(from.x + 40, from.y + 20);
        Release(from.x + 40, from.y + 20);
        Idle();
    }
    void ExpectUndoneAndRedoneExactly(const std::function<void()>& edit) {
        editor->History().Clear();
        const std::string before = DescribeDeep();
        edit();
        const std::string after = DescribeDeep();
        ASSERT_NE(after, before) << "the gesture changed the script " << Lines();
        ASSERT_EQ(editor->History().UndoCount(), 1u);
        ExpectUndoRedoTwice(before, after, [this] { return DescribeDeep(); });
    }
    // Undo, redo, undo and redo again: each gives back its description.
    void ExpectUndoRedoTwice(const std::string& before, const std::string& after,
                             const std::function<std::string()>& describe) {
        for (const char* round : {"first", "second"}) {
            Ask(UINotify::Undo);
            EXPECT_EQ(describe(), before) << "after the " << round << " undo";
            Ask(UINotify::Redo);
            EXPECT_EQ(describe(), after) << "after the " << round << " redo";
        }
    }
    // A box "Group" drawn in the script holding "Mid", a box holding the
    // parameter setter "Deep" and the box "Core", and the setter "Near";
    // beside the group the counter "Second", linked from the group's output.
    void NestedBoxes() {
        VNode* group = AddGraphBehavior(scriptNode, "Group", 240, 100, 460, 320);
        VNode* mid = AddGraphBehavior(group, "Mid", 270, 170, 240, 180);
        AddGraphBehavior(mid, "Core", 400, 270, 90, 60);
        QzBehavior* deep = Block(zblocks::kParameterSetter);
        deep->SetName("Deep");
        QzBehavior* near = Block(zblocks::kParameterSetter);
        near->SetName("Near");
        QzBehavior* second = Block(zblocks::kPerFrameCounter);
        second->SetName("Second");
        VNode* nodes[] = {AddBehavior(mid, deep, 300, 240), AddBehavior(group, near, 560, 300),
                          AddBehavior(scriptNode, second, 780, 200)};
        for (VNode* n : nodes)
            if (Box(n)->IsMinimized()) Box(n)->Minimize(1);
        Link(Box(group)->GetOutputIOPin(0), group, Box(nodes[2])->GetInputIOPin(0), nodes[2]);
        Window()->Draw(nullptr, true, nullptr, false);
    }
    VNode* OnlyLink() {
        CUIKList links;
        static_cast<VParamAble*>(Drawn("First")->GetObject())->GetLinks(&links, 0);
        for (links.Rewind(); !links.IsAtEnd(); links.Next())
            if (auto* n = static_cast<VNode*>(links.GetCurrent()); n && IsVNodeKindOf(n, VT_LINK)) return n;
        return nullptr;
    }
};

TEST_F(Undo, ADeletedLinkComesBackInTheEngineAndTheDrawingAndRedoTakesItAgain) {
    TwoBlocks();
    LinkByMouse();
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1) << Lines();
    VNode* link = OnlyLink();
    ASSERT_NE(link, nullptr);
    DeleteOnly(link);
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 0);
    EXPECT_EQ(editor->History().UndoCount(), 2u);

    SetLevelModified(0);
    Ask(UINotify::Undo);
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1);
    EXPECT_EQ(script->GetSubBehaviorCount(), 2);
    QzBehaviorLink* back = script->GetSubBehaviorLink(0);
    ASSERT_NE(Drawn("First"), nullptr);
    ASSERT_NE(Drawn("Second"), nullptr);
    EXPECT_EQ(back->GetInID(), BehaviorOf(Drawn("First"))->GetOutput(0)->GetID());
    EXPECT_EQ(back->GetOutID(), BehaviorOf(Drawn("Second"))->GetInput(0)->GetID());
    EXPECT_EQ(DrawnLinks(Drawn("First")), 1);
    EXPECT_EQ(DrawnLinks(Drawn("Second")), 1);
    EXPECT_EQ(IsLevelModified(), 1) << "an undo changes the composition";

    Ask(UINotify::Redo);
    EXPECT_EQ(script->GetSubBehaviorLinkCount(), 0);
    EXPECT_EQ(DrawnLinks(Drawn("First")), 0);

    // Back to before the link, then forward through both edits.
    Ask(UINotify::Undo);
    Ask(UINotify::Undo);
    EXPECT_EQ(script->GetSubBehaviorLinkCount(), 0);
    EXPECT_EQ(editor->History().UndoCount(), 0u);
    EXPECT_EQ(editor->History().RedoCount(), 2u);
    Ask(UINotify::Undo);
    EXPECT_EQ(owner->GetScriptCount(), 1) << "nothing left to undo does nothing";
    Ask(UINotify::Redo);
    EXPECT_EQ(script->GetSubBehaviorLinkCount(), 1);
    Ask(UINotify::Redo);
    EXPECT_EQ(script->GetSubBehaviorLinkCount(), 0);
}

// The press that ends a link drawn by mouse makes the link at once: the
// link is one step of its own, and undo and redo take it and give it back.
TEST_F(Undo, ALinkDrawnByMouseIsOneStepOfItsOwn) {
    TwoBlocks();
    const std::size_t steps = editor->History().UndoCount();
    LinkByMouse();
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1) << Lines();
    EXPECT_EQ(editor->History().UndoCount(), steps + 1);

    Ask(UINotify::Undo);
    EXPECT_EQ(script->GetSubBehaviorLinkCount(), 0);
    EXPECT_EQ(DrawnLinks(Drawn("First")), 0);
    EXPECT_EQ(editor->History().UndoCount(), steps);
    Ask(UINotify::Redo);
    EXPECT_EQ(script->GetSubBehaviorLinkCount(), 1);
    EXPECT_EQ(DrawnLinks(Drawn("Second")), 1);
}

// Links drawn by mouse between boxes, each one step: undo gives back the
// script exactly as before the link (its behaviors in order, their
// parameters and where those read from, the activation links in order with
// their delays, the drawn links of each box), redo gives back the link and
// a second undo the script again.
TEST_F(Undo, LinksDrawnByMouseUndoneAndRedoneExactly) {
    TwoBlocks();
    QzBehavior* third = Block(zblocks::kPerFrameCounter);
    third->SetName("Third");
    VNode* thirdNode = AddBehavior(scriptNode, third, 520, 330);
    if (Box(thirdNode)->IsMinimized()) Box(thirdNode)->Minimize(1);
    Window()->Draw(nullptr, true, nullptr, false);
    auto describe = [this] {
        std::map<QZ_ID, std::string> names;
        for (int b = 0; b < script->GetSubBehaviorCount(); ++b) {
            QzBehavior* sub = script->GetSubBehavior(b);
            const std::string at = sub->GetName() ? sub->GetName() : "?";
            for (int i = 0; i < sub->GetInputCount(); ++i)
                names[sub->GetInput(i)->GetID()] = at + ".in" + std::to_string(i);
            for (int i = 0; i < sub->GetOutputCount(); ++i)
                names[sub->GetOutput(i)->GetID()] = at + ".out" + std::to_string(i);
            for (int i = 0; i < sub->GetOutputParameterCount(); ++i)
                names[sub->GetOutputParameter(i)->GetID()] = at + ".pout" + std::to_string(i);
        }
        auto name = [&names](QZ_ID id) { return id == 0 ? std::string("none") : names.count(id) ? names[id] : "?"; };
        std::ostringstream out;
        for (int b = 0; b < script->GetSubBehaviorCount(); ++b) {
            QzBehavior* sub = script->GetSubBehavior(b);
            VNode* node = GetNodeFromQzObject(sub);
            out << (sub->GetName() ? sub->GetName() : "?") << " drawn links " << (node ? DrawnLinks(node) : -1)
                << " at " << (node ? node->GetPosition().x : 0) << ',' << (node ? node->GetPosition().y : 0) << '\n';
            for (int i = 0; i < sub->GetInputParameterCount(); ++i)
                out << "  pin" << i << " from " << name(sub->GetInputParameter(i)->GetSourceID()) << '\n';
        }
        for (int i = 0; i < script->GetSubBehaviorLinkCount(); ++i) {
            QzBehaviorLink* l = script->GetSubBehaviorLink(i);
            out << "link " << name(l->GetInID()) << " -> " << name(l->GetOutID()) << " delay "
                << l->GetInitialActivationDelay() << '\n';
        }
        return out.str();
    };
    auto linkByMouse = [this](const char* from, const char* to) {
        VNode* a = Drawn(from);
        VNode* b = Drawn(to);
        Command(kTbLink);
        Click(PointOn(a, Box(a)->GetOutputIOPin(0)));
        Click(PointOn(b, Box(b)->GetInputIOPin(0)));
        Idle();
    };
    struct Case {
        const char* what;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"a first activation link", "First", "Second"},
        {"a second one from the same output", "First", "Third"},
        {"one into an input already linked", "Third", "Second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->History().Clear();
        const std::string before = describe();
        const int links = script->GetSubBehaviorLinkCount();
        linkByMouse(c.from, c.to);
        ASSERT_EQ(script->GetSubBehaviorLinkCount(), links + 1) << Lines();
        const std::string after = describe();
        ASSERT_EQ(editor->History().UndoCount(), 1u);
        ExpectUndoRedoTwice(before, after, describe);
    }
}

// Gestures that work inside a box drawn in the script: pins dragged out of
// boxes nested one and two levels deep through the borders they cross
// (each crossed box exports the parameter, its new pin joined by a twin
// link to the one below) and links drawn between boxes nested in the box.
// Each is one step: undo gives back the script exactly (what each box
// holds, its pins, exported parameters and links, what each parameter
// reads), redo gives back the edit and a second undo the script again.
TEST_F(Undo, GesturesThroughBordersOfNestedBoxesUndoneAndRedoneExactly) {
    ASSERT_NO_FATAL_FAILURE(NestedBoxes());
    auto dragPin = [this](const char* path, int dy) {
        VNode* box = DrawnAt(path);
        ASSERT_NE(box, nullptr) << path;
        const POINT from = PointOn(box, Box(box)->GetInputParameterPin(0));
        Press(from.x, from.y);
        ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScMove) << path;
        MoveTo(from.x, from.y + dy / 2);
        MoveTo(from.x, from.y + dy);
        Release(from.x, from.y + dy);
        Idle();
    };
    auto linkByMouse = [this](const char* from, bool fromInput, const char* to, bool toInput) {
        VNode* a = DrawnAt(from);
        VNode* b = DrawnAt(to);
        ASSERT_TRUE(a && b);
        Command(kTbLink);
        Click(PointOn(a, fromInput ? Box(a)->GetInputIOPin(0) : Box(a)->GetOutputIOPin(0)));
        Click(PointOn(b, toInput ? Box(b)->GetInputIOPin(0) : Box(b)->GetOutputIOPin(0)));
        Idle();
    };
    auto exported = [this](const char* path) { return BehaviorOf(DrawnAt(path))->GetInputParameterCount(); };
    struct Case {
        const char* what;
        std::function<void()> gesture;
        // The boxes that export the pin afterwards (none for a link).
        std::vector<const char*> exporters;
    };
    const Case cases[] = {
        {"an input pin one level deep dragged out onto the script", [&] { dragPin("Group/Near", -260); }, {"Group"}},
        {"an input pin two levels deep dragged out onto the script",
         [&] { dragPin("Group/Mid/Deep", -200); },
         {"Group/Mid", "Group"}},
        {"a link from a box two levels deep to the output of the box holding it",
         [&] { linkByMouse("Group/Mid/Deep", false, "Group/Mid", false); },
         {}},
        {"a link from a box one level deep to another nested box",
         [&] { linkByMouse("Group/Near", false, "Group/Mid", true); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> counts;
        for (const char* path : c.exporters) counts.push_back(exported(path));
        ExpectUndoneAndRedoneExactly(c.gesture);
        for (std::size_t i = 0; i < c.exporters.size(); ++i)
            EXPECT_EQ(exported(c.exporters[i]), counts[i] + 1) << c.exporters[i] << " exports the pin";
    }
}

// A pin of a box drawn in the script dragged out onto the script crosses
// no box that could export it: the graph is as it was and no step is made.
TEST_F(Undo, APinDraggedOutOfABoxDrawnInTheScriptMakesNoStep) {
    QzBehavior* setter = Block(zblocks::kParameterSetter);
    setter->SetName("Alone");
    VNode* box = AddBehavior(scriptNode, setter, 400, 200);
    Window()->Draw(nullptr, true, nullptr, false);
    editor->History().Clear();
    const std::string before = DescribeDeep();
    const POINT from = PointOn(box, Box(box)->GetInputParameterPin(0));
    Press(from.x, from.y);
    ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScMove);
    MoveTo(from.x, from.y - 60);
    MoveTo(from.x, from.y - 120);
    Release(from.x, from.y - 120);
    Idle();
    EXPECT_EQ(DescribeDeep(), before);
    EXPECT_EQ(editor->History().UndoCount(), 0u);
}

// Gestures inside a box drawn in the script and on its size: boxes nested
// one and two levels deep dragged within the box holding them, the box and
// one nested in it resized by their grips, a box two levels deep closed by
// its bar. Each is one step: undo gives back the script exactly, redo the
// edit and a second undo the script again.
TEST_F(Undo, GesturesInsideBoxesAndResizesUndoneAndRedoneExactly) {
    ASSERT_NO_FATAL_FAILURE(NestedBoxes());
    auto drag = [this](const char* path, int part, int dx, int dy) {
        VNode* box = DrawnAt(path);
        ASSERT_NE(box, nullptr) << path;
        VNode* under = part ? Box(box)->FindChildById(part) : box;
        ASSERT_NE(under, nullptr) << path;
        view->GetSelection().SelectOnly(view->GetVectorWindow(), box, 0);
        const POINT from = CenterOf(under);
        Press(from.x, from.y);
        ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), part ? kScResizeBehavior : kScMove) << path;
        MoveTo(from.x + dx / 2, from.y + dy / 2);
        MoveTo(from.x + dx, from.y + dy);
        Release(from.x + dx, from.y + dy);
        Idle();
    };
    struct Case {
        const char* what;
        std::function<void()> gesture;
    };
    const Case cases[] = {
        {"a box one level deep dragged within its box", [&] { drag("Group/Mid", 0, 40, 20); }},
        {"a box two levels deep dragged within its box", [&] { drag("Group/Mid/Core", 0, -40, -20); }},
        {"a box drawn in the script resized", [&] { drag("Group", VLID_RESIZEGRIP, 60, 40); }},
        {"a box one level deep resized", [&] { drag("Group/Mid", VLID_RESIZEGRIP, 40, 40); }},
        {"a box two levels deep closed by its bar",
         [&] { Click(CenterOf(Box(DrawnAt("Group/Mid/Core"))->FindChildById(VLID_MINIMIZEBAR))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectUndoneAndRedoneExactly(c.gesture);
    }
}

// A shortcut in the script to a local parameter of a box, and a gesture
// inside that box: undo and redo give back the script exactly, and the
// shortcut still stands for the box's parameter (a copy of the box alone
// would take the parameter away from under it).
// An output outside the script that pushes to a parameter of a box pushes
// to that box's parameter again after undo and redo of a gesture inside
// the box, which builds the box again.
TEST_F(Undo, AnOutputPushingToABoxPushesToItThroughUndoOfAGestureInTheBox) {
    ASSERT_NO_FATAL_FAILURE(NestedBoxes());
    QzParameterOut* pusher = CreateQzParameterOut("Pusher", etest::kFloatType);
    pusher->SetOwner(QzGetCurrentLevel());
    QzParameterOut* held = BehaviorOf(DrawnAt("Group"))->CreateOutputParameter("Held", etest::kFloatType);
    ASSERT_EQ(pusher->AddDestination(held), QZ_OK);
    auto pushes = [&] {
        QzParameterOut* now = OutputNamed(BehaviorOf(DrawnAt("Group")), "Held");
        return now && PushesTo(pusher, now);
    };
    const std::size_t steps = editor->History().UndoCount();
    DragSelected(DrawnAt("Group/Mid"));
    ASSERT_EQ(editor->History().UndoCount(), steps + 1);
    ASSERT_TRUE(pushes()) << "after the gesture";
    Ask(UINotify::Undo);
    EXPECT_TRUE(pushes()) << "after undo";
    Ask(UINotify::Redo);
    EXPECT_TRUE(pushes()) << "after redo";
    QzDeleteObject(pusher);
}

TEST_F(Undo, AShortcutToAParameterOfABoxSurvivesUndoOfAGestureInTheBox) {
    ASSERT_NO_FATAL_FAILURE(NestedBoxes());
    VNode* group = DrawnAt("Group");
    VNode* local =
        static_cast<VBehaviorContainer*>(group->GetObject())->AddLocalParameter(600, 140, nullptr, 0x2000, 0);
    ASSERT_NE(local, nullptr);
    local->SetAbsolutePosition(VPointF(600, 140));
    ASSERT_NE(AddShortcutBox(scriptNode, local, VPointF(800, 60)), nullptr);
    Window()->Draw(nullptr, true, nullptr, false);
    auto stands = [this] {
        auto* column = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
        VNode* shortcut = column->GetShortcutCount() == 1 ? column->GetShortcutNode(0) : nullptr;
        QzBehavior* box = BehaviorOf(DrawnAt("Group"));
        return shortcut && box->GetLocalParameterCount() == 1 &&
               static_cast<VParam*>(shortcut->GetObject())->GetSourceQzObject() == box->GetLocalParameter(0);
    };
    ASSERT_TRUE(stands());
    auto drag = [this] {
        VNode* mid = DrawnAt("Group/Mid");
        DragSelected(mid);
    };
    ExpectUndoneAndRedoneExactly(drag);
    EXPECT_TRUE(stands()) << "after redo";
    Ask(UINotify::Undo);
    EXPECT_TRUE(stands()) << "after undo";
}

// The same with a shortcut in the script to the first output of a block
// nested in the box: undone and redone, the shortcut still stands for the
// block's output.
TEST_F(Undo, AShortcutToAnOutputOfABlockInABoxSurvivesUndoOfAGestureInTheBox) {
    ASSERT_NO_FATAL_FAILURE(NestedBoxes());
    VNode* pin = static_cast<VBehavior*>(DrawnAt("Group/Mid/Deep")->GetObject())->GetOutputParameterPin(0);
    ASSERT_NE(pin, nullptr);
    ASSERT_NE(AddShortcutBox(scriptNode, pin, VPointF(800, 60)), nullptr);
    Window()->Draw(nullptr, true, nullptr, false);
    auto stands = [this] {
        auto* column = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
        VNode* shortcut = column->GetShortcutCount() == 1 ? column->GetShortcutNode(0) : nullptr;
        QzBehavior* deep = BehaviorOf(DrawnAt("Group/Mid/Deep"));
        return shortcut && deep->GetOutputParameterCount() > 0 &&
               static_cast<VParam*>(shortcut->GetObject())->GetSourceQzObject() == deep->GetOutputParameter(0);
    };
    ASSERT_TRUE(stands());
    ExpectUndoneAndRedoneExactly([this] { DragSelected(DrawnAt("Group/Mid")); });
    EXPECT_TRUE(stands()) << "after redo";
    Ask(UINotify::Undo);
    EXPECT_TRUE(stands()) << "after undo";
}

// The view with the program's own debugging tools, where breakpoints are
// set.
class UndoWithTools : public Undo {
protected:
    void SetUp() override {
        previous_ = GetDebuggingToolsWindowMaker();
        InstallSchematicViewParts();
        Undo::SetUp();
    }
    void TearDown() override {
        Undo::TearDown();
        SetDebuggingToolsWindowMaker(previous_);
    }
    DebuggingToolsWindowMaker previous_ = nullptr;
};

// A breakpoint set on a box after an edit stays on that box when the edit
// is undone and redone: the box is drawn again from the kept graph.
TEST_F(UndoWithTools, ABreakpointOnABoxStaysThroughUndoAndRedo) {
    TwoBlocks();
    LinkByMouse();
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1) << Lines();
    ASSERT_NE(view->GetPanels().debuggingTools, nullptr);
    ASSERT_EQ(view->GetPanels().debuggingTools->AddBreakpoint(Drawn("First")), 1);
    auto marked = [this](const char* name) {
        VNode* node = Drawn(name);
        return node && static_cast<VBehaviorContainer*>(node->GetObject())->HasBreakpoint();
    };
    Ask(UINotify::Undo);
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 0);
    EXPECT_TRUE(marked("First")) << "undoing the link";
    EXPECT_FALSE(marked("Second"));
    Ask(UINotify::Redo);
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1);
    EXPECT_TRUE(marked("First")) << "redoing it";
    EXPECT_FALSE(marked("Second"));
}

// A breakpoint set on a link stays on it when the link is undone and redone
// (the link comes back from the step the undo kept), and when an edit made
// after it, the deletion of another box, is undone and redone; the
// debugger's table names the link drawn now.
TEST_F(UndoWithTools, ABreakpointOnALinkStaysThroughUndoAndRedo) {
    TwoBlocks();
    LinkByMouse();
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1) << Lines();
    DebuggingToolsWindowBase* tools = view->GetPanels().debuggingTools;
    ASSERT_NE(tools, nullptr);
    ASSERT_EQ(tools->AddBreakpoint(OnlyLink()), 1);
    auto marked = [this, tools] {
        VNode* link = OnlyLink();
        if (!link || !static_cast<VLink*>(link->GetObject())->HasBreakpoint()) return false;
        // The table holds the link drawn now: taken out, it is set again.
        const bool held = tools->RemoveBreakpointByElementId(static_cast<std::uint32_t>(link->GetID())) == 1;
        return held && tools->AddBreakpoint(link) == 1;
    };
    Ask(UINotify::Undo);
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 0);
    Ask(UINotify::Redo);
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1);
    EXPECT_TRUE(marked()) << "undoing and redoing the link";

    // A third box, deleted after the breakpoint was set.
    QzBehavior* third = Block(zblocks::kDelayer);
    third->SetName("Third");
    AddBehavior(scriptNode, third, 220, 320);
    Window()->Draw(nullptr, true, nullptr, false);
    DeleteOnly(Drawn("Third"));
    ASSERT_EQ(Drawn("Third"), nullptr);
    Ask(UINotify::Undo);
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1);
    ASSERT_NE(Drawn("Third"), nullptr);
    EXPECT_TRUE(marked()) << "undoing the deletion";
    Ask(UINotify::Redo);
    EXPECT_TRUE(marked()) << "redoing it";
}

// A breakpoint on a link drawn between two boxes nested in a box stays on
// it when a gesture inside that box is undone and redone, as it stays
// through any undo.
TEST_F(UndoWithTools, ABreakpointOnALinkInsideABoxStaysThroughUndoOfAGestureInTheBox) {
    ASSERT_NO_FATAL_FAILURE(NestedBoxes());
    VNode* near = DrawnAt("Group/Near");
    VNode* mid = DrawnAt("Group/Mid");
    Command(kTbLink);
    Click(PointOn(near, Box(near)->GetOutputIOPin(0)));
    Click(PointOn(mid, Box(mid)->GetInputIOPin(0)));
    Idle();
    DebuggingToolsWindowBase* tools = view->GetPanels().debuggingTools;
    ASSERT_NE(tools, nullptr);
    auto inner = [this]() -> VNode* {
        CUIKList links;
        static_cast<VParamAble*>(DrawnAt("Group/Near")->GetObject())->GetLinks(&links, 0);
        for (links.Rewind(); !links.IsAtEnd(); links.Next())
            if (auto* n = static_cast<VNode*>(links.GetCurrent()); n && IsVNodeKindOf(n, VT_LINK)) return n;
        return nullptr;
    };
    ASSERT_NE(inner(), nullptr) << Lines();
    ASSERT_EQ(tools->AddBreakpoint(inner()), 1);
    auto marked = [&] {
        VNode* link = inner();
        return link && static_cast<VLink*>(link->GetObject())->HasBreakpoint();
    };
    editor->History().Clear();
    mid = DrawnAt("Group/Mid");
    DragSelected(mid);
    ASSERT_EQ(editor->History().UndoCount(), 1u);
    Ask(UINotify::Undo);
    EXPECT_TRUE(marked()) << "after undo";
    Ask(UINotify::Redo);
    EXPECT_TRUE(marked()) << "after redo";
    Ask(UINotify::Undo);
    EXPECT_TRUE(marked()) << "after the second undo";
}

// A breakpoint set on a link among pasted boxes stays on it when the paste
// is undone and redone: redo builds the boxes and their link again.
TEST_F(UndoWithTools, ABreakpointOnAPastedLinkStaysThroughUndoAndRedoOfThePaste) {
    TwoBlocks();
    LinkByMouse();
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1) << Lines();
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    for (VNode* n : {Drawn("First"), Drawn("Second"), OnlyLink()}) view->GetSelection().AddToSelection(n, 1, 0);
    view->HandleKey('C', 0, 1, 0);
    PointAt(VPointF(220, 400));
    Window()->SetPickedNode(scriptNode);
    view->HandleKey('V', 0, 1, 0);
    Idle();
    ASSERT_EQ(script->GetSubBehaviorCount(), 4);
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 2);
    // The link of the boxes pasted below the others.
    auto pastedLink = [this]() -> VNode* {
        for (int i = 0; i < script->GetSubBehaviorCount(); ++i) {
            VNode* box = GetNodeFromQzObject(script->GetSubBehavior(i));
            if (!box || box->GetPosition().y < 300.0f) continue;
            CUIKList links;
            static_cast<VParamAble*>(box->GetObject())->GetLinks(&links, 0);
            for (links.Rewind(); !links.IsAtEnd(); links.Next())
                if (auto* n = static_cast<VNode*>(links.GetCurrent()); n && IsVNodeKindOf(n, VT_LINK)) return n;
        }
        return nullptr;
    };
    DebuggingToolsWindowBase* tools = view->GetPanels().debuggingTools;
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(pastedLink(), nullptr);
    ASSERT_EQ(tools->AddBreakpoint(pastedLink()), 1);

    Ask(UINotify::Undo);
    ASSERT_EQ(script->GetSubBehaviorCount(), 2);
    Ask(UINotify::Redo);
    ASSERT_EQ(script->GetSubBehaviorCount(), 4);
    VNode* back = pastedLink();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(static_cast<VLink*>(back->GetObject())->HasBreakpoint());
    EXPECT_FALSE(static_cast<VLink*>(OnlyLink()->GetObject())->HasBreakpoint()) << "the first boxes' link has none";
}

// An edit made before the composition played, undone while it is paused:
// the script and its boxes go on as the play left them, so that Play runs
// them without a Rewind.
TEST_F(Undo, WhatThePlayStartedGoesOnThroughUndoAndRedo) {
    TwoBlocks();
    script->Activate(0, 1);
    LinkByMouse();
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1) << Lines();
    // The play starts the script and its first box.
    script->Activate(1, 0);
    BehaviorOf(Drawn("First"))->ActivateInput(0, 1);
    for (std::uint32_t step : {UINotify::Undo, UINotify::Redo}) {
        Ask(step);
        EXPECT_NE(script->IsActive(), 0u) << step;
        EXPECT_NE(BehaviorOf(Drawn("First"))->IsInputActive(0), 0) << step;
        EXPECT_EQ(BehaviorOf(Drawn("Second"))->IsInputActive(0), 0) << step;
    }
}

TEST_F(Undo, ADeletedBoxAndAMovedOneComeBackWhereTheyWere) {
    AddGraphBehavior(scriptNode, "First", 220, 60, 100, 60);
    AddGraphBehavior(scriptNode, "Second", 420, 200, 100, 60);
    Window()->Draw(nullptr, true, nullptr, false);
    const VPointF placed = Drawn("Second")->GetPosition();
    const POINT from = CenterOf(Drawn("Second"));
    view->GetSelection().SelectOnly(view->GetVectorWindow(), Drawn("Second"), 0);
    Press(from.x, from.y);
    ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScMove);
    MoveTo(from.x + 40, from.y + 30);
    MoveTo(from.x + 80, from.y + 60);
    Release(from.x + 80, from.y + 60);
    Idle();
    const VPointF moved = Drawn("Second")->GetPosition();
    ASSERT_NE(moved.x, placed.x) << Lines();

    DeleteOnly(Drawn("First"));
    ASSERT_EQ(Drawn("First"), nullptr);
    Ask(UINotify::Undo);
    ASSERT_NE(Drawn("First"), nullptr);
    EXPECT_EQ(Drawn("Second")->GetPosition().x, moved.x);
    EXPECT_EQ(Drawn("Second")->GetPosition().y, moved.y);
    Ask(UINotify::Undo);
    EXPECT_EQ(Drawn("Second")->GetPosition().x, placed.x);
    EXPECT_EQ(Drawn("Second")->GetPosition().y, placed.y);
}

// A box deleted from between others comes back to its place among the
// script's drawn boxes (the order they are drawn and saved in) and among
// its behaviors, not after the others.
TEST_F(Undo, ADeletedBoxComesBackToItsPlaceAmongTheDrawnBoxes) {
    AddGraphBehavior(scriptNode, "First", 220, 60, 100, 60);
    AddGraphBehavior(scriptNode, "Middle", 420, 60, 100, 60);
    AddGraphBehavior(scriptNode, "Last", 620, 60, 100, 60);
    Window()->Draw(nullptr, true, nullptr, false);
    auto order = [this] {
        std::vector<std::string> names;
        for (VNode* child : scriptNode->Children())
            if (IsVNodeKindOf(child, VT_BEHAVIOR)) names.push_back(BehaviorOf(child)->GetName());
        return names;
    };
    auto behaviors = [this] {
        std::vector<std::string> names;
        for (int i = 0; i < script->GetSubBehaviorCount(); ++i) names.push_back(script->GetSubBehavior(i)->GetName());
        return names;
    };
    const std::vector<std::string> drawnBefore = order(), behaviorsBefore = behaviors();
    ASSERT_EQ(drawnBefore.size(), 3u);
    DeleteOnly(Drawn("Middle"));
    ASSERT_EQ(Drawn("Middle"), nullptr);
    Ask(UINotify::Undo);
    ASSERT_NE(Drawn("Middle"), nullptr);
    EXPECT_EQ(order(), drawnBefore);
    EXPECT_EQ(behaviors(), behaviorsBefore);
}

TEST_F(Undo, AResizedBoxComesBackToItsSizeAndTheEditBeforeStays) {
    AddGraphBehavior(scriptNode, "Group", 240, 100, 300, 200);
    Window()->Draw(nullptr, true, nullptr, false);
    Window()->SetPickedNode(Drawn("Group"));
    view->OnCommand(kScCmdAddInput);
    const int inputs = BehaviorOf(Drawn("Group"))->GetInputCount();
    const VRectF placed = Drawn("Group")->GetBoundingRect();
    VNode* grip = Box(Drawn("Group"))->FindChildById(VLID_RESIZEGRIP);
    ASSERT_NE(grip, nullptr);
    const POINT from = CenterOf(grip);
    Press(from.x, from.y);
    ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScResizeBehavior) << Lines();
    MoveTo(from.x + 60, from.y + 40);
    MoveTo(from.x + 120, from.y + 80);
    Release(from.x + 120, from.y + 80);
    Idle();
    const VRectF resized = Drawn("Group")->GetBoundingRect();
    ASSERT_GT(resized.right, placed.right);
    EXPECT_TRUE(IsLevelModified());

    Ask(UINotify::Undo);
    EXPECT_EQ(Drawn("Group")->GetBoundingRect().right, placed.right) << "the undo takes the resize back";
    EXPECT_EQ(Drawn("Group")->GetBoundingRect().bottom, placed.bottom);
    EXPECT_EQ(BehaviorOf(Drawn("Group"))->GetInputCount(), inputs) << "and only the resize";
    Ask(UINotify::Redo);
    EXPECT_EQ(Drawn("Group")->GetBoundingRect().right, resized.right);
    EXPECT_EQ(Drawn("Group")->GetBoundingRect().bottom, resized.bottom);
}

TEST_F(Undo, ABoxClosedByItsBarOpensAgain) {
    AddGraphBehavior(scriptNode, "Group", 240, 100, 300, 200);
    Window()->Draw(nullptr, true, nullptr, false);
    SetLevelModified(0);
    VNode* bar = Box(Drawn("Group"))->FindChildById(VLID_MINIMIZEBAR);
    ASSERT_NE(bar, nullptr);
    Click(CenterOf(bar));
    Idle();
    ASSERT_TRUE(Box(Drawn("Group"))->IsMinimized()) << Lines();
    EXPECT_TRUE(IsLevelModified()) << "the composition keeps the box closed";

    Ask(UINotify::Undo);
    EXPECT_FALSE(Box(Drawn("Group"))->IsMinimized());
    Ask(UINotify::Redo);
    EXPECT_TRUE(Box(Drawn("Group"))->IsMinimized());
}

TEST_F(Undo, AScriptBandDraggedTallerComesBackToItsHeight) {
    auto* band = static_cast<VScript*>(scriptNode->GetObject());
    Window()->Draw(nullptr, true, nullptr, false);
    SetLevelModified(0);
    const float h0 = band->GetHeight();
    const float edge = scriptNode->GetPosition().y + h0 - 2.0f;
    POINT p = At(VPointF(600, edge));
    MoveTo(p.x, p.y, 0);
    Press(p.x, p.y);
    ASSERT_EQ(view->IsScriptBorderDragged(), 1);
    POINT q = At(VPointF(600, edge + 60.0f));
    MoveTo(q.x, q.y);
    Release(q.x, q.y);
    Idle();
    const float taller = band->GetHeight();
    ASSERT_GT(taller, h0);
    EXPECT_TRUE(IsLevelModified()) << "the composition keeps the band's height";

    Ask(UINotify::Undo);
    EXPECT_FLOAT_EQ(static_cast<VScript*>(scriptNode->GetObject())->GetHeight(), h0);
    Ask(UINotify::Redo);
    EXPECT_FLOAT_EQ(static_cast<VScript*>(scriptNode->GetObject())->GetHeight(), taller);
}

// What a step keeps of the engine (a copy of the script, copies of boxes
// kept apart) goes with the step: once the history is cleared, the
// composition holds as many behaviors as without it.
TEST_F(Undo, WhatTheStepsKeptGoesWithThem) {
    auto behaviors = [] {
        int count = 0;
        if (QzObjectArray* found = CreateQzObjectArray()) {
            if (QzGetObjectListByType(QZCID_BEHAVIOR, found, 1) == QZ_OK) count = found->GetCount();
            DeleteQzObjectArray(found);
        }
        return count;
    };
    AddGraphBehavior(scriptNode, "First", 220, 60, 100, 60);
    AddGraphBehavior(scriptNode, "Second", 420, 60, 100, 60);
    Window()->Draw(nullptr, true, nullptr, false);
    const int before = behaviors();
    Window()->SetPickedNode(Drawn("First"));
    view->OnCommand(kScCmdAddInput);
    ASSERT_EQ(editor->History().UndoCount(), 1u);
    EXPECT_GT(behaviors(), before) << "the script's copy";
    editor->History().Clear();
    EXPECT_EQ(behaviors(), before);

    DeleteOnly(Drawn("Second"));
    ASSERT_EQ(editor->History().UndoCount(), 1u);
    const int deleted = behaviors();
    EXPECT_EQ(deleted, before) << "the deleted box's copy stands for it";
    editor->History().Clear();
    EXPECT_EQ(behaviors(), deleted - 1);
}

TEST_F(Undo, TheHistoryKeepsItsLastStepsAndGoesWithTheComposition) {
    AddGraphBehavior(scriptNode, "Group", 240, 100, 300, 200);
    const int inputs = BehaviorOf(Drawn("Group"))->GetInputCount();
    const int edits = static_cast<int>(SchematicHistory::kDepth) + 3;
    for (int i = 0; i < edits; ++i) {
        Window()->SetPickedNode(Drawn("Group"));
        view->OnCommand(kScCmdAddInput);
    }
    ASSERT_EQ(BehaviorOf(Drawn("Group"))->GetInputCount(), inputs + edits) << Lines();
    EXPECT_EQ(editor->History().UndoCount(), SchematicHistory::kDepth);
    while (editor->History().UndoCount() > 0) Ask(UINotify::Undo);
    EXPECT_EQ(BehaviorOf(Drawn("Group"))->GetInputCount(), inputs + edits - static_cast<int>(SchematicHistory::kDepth));

    Ask(UINotify::Redo);
    SendUINotification(UINotify::ClearBegin, nullptr, nullptr);
    EXPECT_EQ(editor->History().UndoCount(), 0u);
    EXPECT_EQ(editor->History().RedoCount(), 0u);
}

// Parameters of the script tied to parameters outside it: a level's output
// read by the script's input, an outside input whose source a block's input
// shares, an outside input reading the script's output and an outside
// output that output pushes to. Undo and redo each give back the ties of
// the state they put back.
TEST_F(Undo, TiesWithParametersOutsideTheScriptComeBackWithIt) {
    TwoBlocks();
    QzObject* level = QzGetCurrentLevel();
    QzParameterOut* levelValue = CreateQzParameterOut("Level speed", etest::kFloatType);
    levelValue->SetOwner(level);
    QzParameterIn* speed = script->CreateInputParameter("Speed", etest::kFloatType);
    ASSERT_EQ(speed->SetDirectSource(levelValue), QZ_OK);
    QzParameterIn* firstIn = BehaviorOf(Drawn("First"))->CreateInputParameter("Shared", etest::kFloatType);
    QzParameterIn* common = CreateQzParameterIn("Common", etest::kFloatType);
    common->SetOwner(level);
    ASSERT_EQ(firstIn->ShareSourceWith(common), QZ_OK);
    QzParameterOut* result = script->CreateOutputParameter("Result", etest::kFloatType);
    QzParameterIn* reader = CreateQzParameterIn("Reader", etest::kFloatType);
    reader->SetOwner(level);
    ASSERT_EQ(reader->SetDirectSource(result), QZ_OK);
    QzParameterOut* pushed = CreateQzParameterOut("Pushed", etest::kFloatType);
    pushed->SetOwner(level);
    ASSERT_EQ(result->AddDestination(pushed), QZ_OK);

    auto expectTies = [&](const char* when) {
        QzParameterIn* speedNow = InputNamed(script, "Speed");
        QzParameterOut* resultNow = OutputNamed(script, "Result");
        ASSERT_NE(speedNow, nullptr) << when;
        ASSERT_NE(resultNow, nullptr) << when;
        EXPECT_EQ(speedNow->GetDirectSource(), levelValue) << when;
        QzParameterIn* sharedNow = InputNamed(BehaviorOf(Drawn("First")), "Shared");
        ASSERT_NE(sharedNow, nullptr) << when;
        EXPECT_EQ(sharedNow->GetSharedSource(), common) << when;
        EXPECT_EQ(reader->GetDirectSource(), resultNow) << when;
        EXPECT_TRUE(PushesTo(resultNow, pushed)) << when;
    };
    LinkByMouse();
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1) << Lines();
    expectTies("after the edit");
    Ask(UINotify::Undo);
    EXPECT_EQ(script->GetSubBehaviorLinkCount(), 0);
    expectTies("after undo");
    Ask(UINotify::Redo);
    EXPECT_EQ(script->GetSubBehaviorLinkCount(), 1);
    expectTies("after redo");

    for (QzObject* o : std::initializer_list<QzObject*>{levelValue, common, reader, pushed}) QzDeleteObject(o);
}

// A box whose parameter a parameter outside the script reads through no
// drawn link (directly, or by sharing its source) is not kept alone for
// the undo of its deletion: the box built again would leave that reader
// without its source. Undo gives the reader the box's parameter back.
TEST_F(Undo, ADeletedBoxReadFromOutsideComesBackRead) {
    struct Case {
        const char* name;
        bool shared;
    };
    for (const Case& c : {Case{"a direct reader", false}, Case{"a reader sharing the source", true}}) {
        SCOPED_TRACE(c.name);
        TwoBlocks();
        QzObject* level = QzGetCurrentLevel();
        QzParameterIn* reader = CreateQzParameterIn("Reader", etest::kFloatType);
        reader->SetOwner(level);
        QzBehavior* first = BehaviorOf(Drawn("First"));
        if (c.shared) {
            ASSERT_EQ(reader->ShareSourceWith(first->CreateInputParameter("Held", etest::kFloatType)), QZ_OK);
        } else {
            ASSERT_EQ(reader->SetDirectSource(first->CreateOutputParameter("Held", etest::kFloatType)), QZ_OK);
        }
        DeleteOnly(Drawn("First"));
        ASSERT_EQ(Drawn("First"), nullptr);
        Ask(UINotify::Undo);
        ASSERT_NE(Drawn("First"), nullptr);
        first = BehaviorOf(Drawn("First"));
        if (c.shared) {
            QzParameterIn* held = InputNamed(first, "Held");
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(reader->GetSharedSource(), held);
        } else {
            QzParameterOut* held = OutputNamed(first, "Held");
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(reader->GetDirectSource(), held);
        }
        Ask(UINotify::Redo);
        EXPECT_EQ(Drawn("First"), nullptr);
        QzDeleteObject(reader);
        for (const char* name : {"First", "Second"})
            if (VNode* n = Drawn(name)) DeleteOnly(n);
        editor->History().Clear();
    }
}

// What names the script by its id, the owner's list, a parameter holding
// it, the view's drawn script and its selection, still finds it after undo
// and redo: the script is put back, not replaced.
TEST_F(Undo, TheScriptKeepsItsIdSoWhatNamesItStillFindsIt) {
    const QZ_ID id = script->GetID();
    QzParameterOut* named = CreateQzParameterOut("Which script", "Script");
    QZ_ID value = id;
    ASSERT_EQ(named->SetValue(&value), QZ_OK);
    TwoBlocks();
    LinkByMouse();
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1) << Lines();

    for (std::uint32_t step : {UINotify::Undo, UINotify::Redo}) {
        Ask(step);
        EXPECT_EQ(owner->GetScript(0)->GetID(), id);
        QZ_ID held = 0;
        ASSERT_EQ(named->GetValue(&held), QZ_OK);
        QzObject* found = QzGetObject(held);
        ASSERT_EQ(found, script);
        EXPECT_EQ(script->GetSubBehaviorLinkCount(), step == UINotify::Undo ? 0 : 1);
        VNode* drawn = GetNodeFromQzObject(found);
        ASSERT_NE(drawn, nullptr);
        EXPECT_TRUE(view->GetScriptColumn().Scripts().Contains(drawn)) << "the view lists the script it draws";
        view->GetSelection().SelectOnly(view->GetVectorWindow(), drawn, 0);
        EXPECT_TRUE(view->GetSelection().IsInSelection(drawn));
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    }
    QzDeleteObject(named);
}

// A box dropped while the composition ran keeps its colours until the next
// reset: a step put back draws it so, and the view's mark follows the box.
TEST_F(Undo, ABoxDroppedWhilePlayingKeepsItsColoursThroughUndoAndRedo) {
    TwoBlocks();
    auto mainBox = [this](const char* name) {
        return static_cast<VBehavior*>(Drawn(name)->GetObject())->FindChildById(VLID_MAINBOX)->GetObject();
    };
    auto marked = [this](const char* name) {
        return view->GetBehaviorsDroppedWhilePlaying()->Contains(
            reinterpret_cast<void*>(static_cast<std::intptr_t>(Drawn(name)->GetID())));
    };
    mainBox("Second")->SetBackColor(GetUIColor(2));
    view->GetBehaviorsDroppedWhilePlaying()->AddTail(
        reinterpret_cast<void*>(static_cast<std::intptr_t>(Drawn("Second")->GetID())));
    LinkByMouse();
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1) << Lines();

    for (std::uint32_t step : {UINotify::Undo, UINotify::Redo}) {
        Ask(step);
        EXPECT_TRUE(marked("Second")) << (step == UINotify::Undo ? "undo" : "redo");
        EXPECT_FALSE(marked("First"));
        EXPECT_EQ(mainBox("Second")->GetBackColor(), GetUIColor(2));
        EXPECT_EQ(mainBox("First")->GetBackColor(), GetUIColor(1));
    }
    EXPECT_EQ(view->GetBehaviorsDroppedWhilePlaying()->GetCount(), 1) << "no mark is left of boxes gone";
    view->OnReset();
    EXPECT_EQ(mainBox("Second")->GetBackColor(), GetUIColor(1)) << "the reset gives the box its own colours";
}

// A box nested in another, dropped while the composition ran, keeps its
// mark through the undo and redo of a gesture inside the box holding it.
TEST_F(Undo, ANestedBoxDroppedWhilePlayingKeepsItsMarkThroughUndoOfAGestureBesideIt) {
    ASSERT_NO_FATAL_FAILURE(NestedBoxes());
    auto entry = [this](const char* path) {
        return reinterpret_cast<void*>(static_cast<std::intptr_t>(DrawnAt(path)->GetID()));
    };
    view->GetBehaviorsDroppedWhilePlaying()->AddTail(entry("Group/Mid/Core"));
    editor->History().Clear();
    VNode* near = DrawnAt("Group/Mid");
    DragSelected(near);
    ASSERT_EQ(editor->History().UndoCount(), 1u);
    for (std::uint32_t step : {UINotify::Undo, UINotify::Redo, UINotify::Undo}) {
        Ask(step);
        EXPECT_TRUE(view->GetBehaviorsDroppedWhilePlaying()->Contains(entry("Group/Mid/Core")))
            << (step == UINotify::Undo ? "undo" : "redo");
    }
}

// A script deleted whole comes back as a new engine object: the scenes
// hold it as they held the deleted one, and a parameter that named the
// deleted one names it.
TEST_F(Undo, ADeletedScriptComesBackInItsScenesAndWhatNamedItFollows) {
    QzLevel* level = QzGetCurrentLevel();
    level->CreateLevelScene();
    QzScene* scene = level->GetLevelScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->AddObjectToScene(owner, 1), QZ_OK);
    scene->AddObjectToScene(script, 0);
    const QZ_SCENEOBJECT_FLAGS flags = QZ_SCENEOBJECT_RESTORE_AT_START | QZ_SCENEOBJECT_KEEP_STATE;
    scene->SetObjectFlags(script, flags);
    QzParameterOut* named = CreateQzParameterOut("Which script", "Script");
    QZ_ID value = script->GetID();
    ASSERT_EQ(named->SetValue(&value), QZ_OK);

    DeleteOnly(scriptNode);
    ASSERT_EQ(owner->GetScriptCount(), 0);
    Ask(UINotify::Undo);
    EXPECT_TRUE(script->IsInScene(scene, nullptr)) << "the script is in the scene again";
    EXPECT_EQ(scene->GetObjectFlags(script) & ~QZ_SCENEOBJECT_ACTIVE, flags) << "with its flags";
    QZ_ID held = 0;
    ASSERT_EQ(named->GetValue(&held), QZ_OK);
    EXPECT_EQ(held, script->GetID()) << "the parameter names the script back";
    QzDeleteObject(named);
}

// The 3D layout as a sender of notifications, nothing more.
class LayoutSender : public CUIKObject, public CUIK3DEditorShortcuts {
public:
    void InvalidateViews() override {}
    void RenderViews() override {}
    void InvalidateCurrentView() override {}
    QzObjectArray* GetSelection() override { return nullptr; }
    int IsSelectionLocked() override { return 0; }
    void SetSelectionLocked(int) override {}
    void ClearSelection(int) override {}
    void SelectObject(QzObject*, int) override {}
    void DeselectObject(QzObject*, int) override {}
    void OpenSetupForObject(QzObject*) override {}
    void SetRenderMode(int) override {}
    int IsModifierKeyDown() override { return 0; }
    QzRenderContext* GetToolViewRenderContext() override { return nullptr; }
    CUIKSetupLayout* GetSetupLayout() override { return nullptr; }
};

// The script the 3D layout's "Create Script" menu puts on an object.
QzBehavior* AddMadeScript(Qz3dEntity* on) {
    QzBehavior* s = CreateQzBehavior("Made script");
    s->CreateInput("Start");
    s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    s->UseGraph();
    s->SetCompatibleClassID(QZCID_BEOBJECT);
    on->AddScript(s);
    return s;
}

// A script the 3D layout made on an object from its menu goes with undo and
// comes back with redo; one another editor made leaves no step here.
TEST_F(Undo, AScriptTheLayoutMadeGoesWithUndoAndComesBackWithRedo) {
    LayoutSender layout;
    SetLive3DLayout(&layout);
    Qz3dEntity* made = CreateQz3dEntity("Made");
    QzBehavior* made_script = AddMadeScript(made);
    void* id = reinterpret_cast<void*>(static_cast<std::uintptr_t>(made_script->GetID()));
    const std::size_t steps = editor->History().UndoCount();
    SendUINotification(UINotify::ObjectCreated, nullptr, id);
    EXPECT_EQ(editor->History().UndoCount(), steps);
    SendUINotification(UINotify::ObjectCreated, &layout, id);
    EXPECT_EQ(editor->History().UndoCount(), steps + 1);

    SendUINotification(UINotify::Undo, nullptr, nullptr);
    Idle();
    EXPECT_EQ(made->GetScriptCount(), 0);
    SendUINotification(UINotify::Redo, nullptr, nullptr);
    Idle();
    ASSERT_EQ(made->GetScriptCount(), 1);
    EXPECT_STREQ(made->GetScript(0)->GetName(), "Made script");
    EXPECT_EQ(made->GetScript(0)->GetType(), QZBEHAVIOR_TYPE_SCRIPT);
    SendUINotification(UINotify::Undo, nullptr, nullptr);
    Idle();
    EXPECT_EQ(made->GetScriptCount(), 0);
    SetLive3DLayout(nullptr);
    QzDeleteObject(made->GetID());
}

// A band that undo or redo brings back is drawn as it was: a script deleted
// here and brought back by undo, the script the 3D layout made (a band lower
// than its contents would ask), taken by undo and brought back by redo,
// then deleted here and brought back by undo.
TEST_F(Undo, AScriptBroughtBackKeepsItsBand) {
    auto band = [](QzBehavior* s) {
        VNode* node = GetNodeFromQzObject(s);
        EXPECT_NE(node, nullptr);
        if (!node) return VRectF{};
        const VPointF at = node->GetPosition();
        const VRectF r = node->GetObject()->GetRect();
        return VRectF{at.x + r.left, at.y + r.top, at.x + r.right, at.y + r.bottom};
    };
    auto same = [](const VRectF& a, const VRectF& b) {
        EXPECT_FLOAT_EQ(a.left, b.left);
        EXPECT_FLOAT_EQ(a.top, b.top);
        EXPECT_FLOAT_EQ(a.right, b.right);
        EXPECT_FLOAT_EQ(a.bottom, b.bottom);
    };
    Window()->Draw(nullptr, true, nullptr, false);
    const VRectF before = band(script);
    DeleteOnly(scriptNode);
    ASSERT_EQ(owner->GetScriptCount(), 0);
    Ask(UINotify::Undo);
    {
        SCOPED_TRACE("deleted here and undone");
        same(band(script), before);
    }

    LayoutSender layout;
    SetLive3DLayout(&layout);
    Qz3dEntity* made = CreateQz3dEntity("Made");
    QzBehavior* made_script = AddMadeScript(made);
    SendUINotification(UINotify::ObjectCreated, &layout,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(made_script->GetID())));
    Idle();
    Window()->Draw(nullptr, true, nullptr, false);
    const VRectF first = band(made_script);
    SendUINotification(UINotify::Undo, nullptr, nullptr);
    Idle();
    ASSERT_EQ(made->GetScriptCount(), 0);
    SendUINotification(UINotify::Redo, nullptr, nullptr);
    Idle();
    ASSERT_EQ(made->GetScriptCount(), 1);
    {
        SCOPED_TRACE("made in the 3D layout, undone and redone");
        same(band(made->GetScript(0)), first);
    }
    DeleteOnly(GetNodeFromQzObject(made->GetScript(0)));
    ASSERT_EQ(made->GetScriptCount(), 0);
    SendUINotification(UINotify::Undo, nullptr, nullptr);
    Idle();
    ASSERT_EQ(made->GetScriptCount(), 1);
    {
        SCOPED_TRACE("a new band deleted here and undone");
        same(band(made->GetScript(0)), first);
    }
    SetLive3DLayout(nullptr);
    QzDeleteObject(made->GetID());
}

}  // namespace
