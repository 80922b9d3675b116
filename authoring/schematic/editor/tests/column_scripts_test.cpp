// The script column: scripts and building blocks added to it, its order,
// the bulk showing and hiding of scripts, and the trace of a step.
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzScene.h"
#include "SchematicFixture.h"
#include "host/Host.h"
#include "blocks/Blocks.h"
#include "host/Notifications.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VShapes.h"
#include "uikit/UIKApp.h"

namespace {

// Drives the script column the way the editor does and reads the result back from the drawn nodes.
// A case usually builds engine scripts with `NewScript`, hands them to the column's `AddScript`,
// asks for a layout and then checks positions, list order, flags or the picture. The cases share
// the fixture's `view`, whose column, selection, toolbar and trace list carry state from one step
// to the next within a case. An engine object needs its owner before the column sees it, and
// positions count only after the call that lays them out. The later cases follow traces, renames
// and the switch between windows.
class Column : public stest::Schematic {
protected:
    // The base fixture runs first, so that a script it puts in the column is gone before the case
    // begins. Left there, it would push down the absolute heights the cases expect, such as 0, 100
    // and 200.
    void SetUp() override {
        stest::Schematic::SetUp();
        // Each case starts from an empty column.
        view->ResetView();
    }

    // The type is set before the script is handed to its owner, so the owner receives it as a
    // script. A null holder gives a script without owner. A refused `AddScript` is recorded as a
    // failure, but the script is still returned and the case goes on.
    static QzBehavior* NewScript(QzBeObject* holder, const char* name) {
        QzBehavior* s = CreateQzBehavior(name);
        s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        if (holder) {
            EXPECT_EQ(holder->AddScript(s), 0);
        }
        return s;
    }

    // Reads the names in list order, not by height on screen, so a case that cares about both must
    // check positions too. An entry without behavior or name yields "?", which keeps the result as
    // long as the list.
    std::vector<std::string> ColumnNames() {
        std::vector<std::string> names;
        CUIKList* scripts = &view->GetScriptColumn().Scripts();
        for (int i = 0; i < scripts->GetCount(); ++i) {
            auto* node = static_cast<VNode*>(scripts->GetAt(i));
            QzBehavior* b = static_cast<VScript*>(node->GetObject())->GetQzBehavior();
            names.emplace_back(b && b->GetName() ? b->GetName() : "?");
        }
        return names;
    }

    // The cast is unchecked: the node must hold a script. A block's box has a different object
    // type and must not be passed here.
    static VScript* ScriptOf(VNode* node) { return static_cast<VScript*>(node->GetObject()); }
};

TEST_F(Column, ScriptsStackFromTheTopWithTheirStartElement) {
    QzBeObject* a = CreateQzBeObject("A");
    QzBehavior* first = NewScript(a, "First");
    QzBehavior* second = NewScript(a, "Second");
    // Zero inputs at this point prove that the single input found after the add was made by the
    // column.
    ASSERT_EQ(first->GetInputCount(), 0);

    VNode* n1 = view->GetScriptColumn().AddScript(first, 0);
    ASSERT_TRUE(IsVNodeKindOf(n1, VT_SCRIPT));
    EXPECT_FLOAT_EQ(n1->GetPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(n1->GetPosition().y, 0.0f);
    // This height of 100 is the step of the stack: the next script is expected at 0 + 100 = 100.
    EXPECT_FLOAT_EQ(ScriptOf(n1)->GetHeight(), 100.0f);
    VStarter* start = ScriptOf(n1)->GetStarter();
    ASSERT_NE(start, nullptr);
    EXPECT_STREQ(start->GetName(), "Start");
    EXPECT_FLOAT_EQ(start->GetNode()->GetPosition().x, 140.0f);
    EXPECT_FLOAT_EQ(start->GetNode()->GetPosition().y, 40.0f);
    // A script without inputs gets its "Start" input, which the element shows.
    ASSERT_EQ(first->GetInputCount(), 1);
    EXPECT_STREQ(first->GetInput(0)->GetName(), "Start");
    // The start element stands for the engine input itself, so both sides must name the same
    // object and not merely carry the same name.
    EXPECT_EQ(start->GetQzObject(), first->GetInput(0));
    EXPECT_TRUE(first->GetFlags() & QZBEHAVIOR_TOPLEVEL);

    VNode* n2 = view->GetScriptColumn().AddScript(second, 0);
    EXPECT_FLOAT_EQ(n2->GetPosition().y, 100.0f);
    // Added again, a script goes to the bottom computed from every listed
    // script, its own height included, and is listed once.
    EXPECT_EQ(view->GetScriptColumn().AddScript(first, 0), n1);
    // Two listed scripts of 100 each give 2 x 100 = 200, although the first one left its old place
    // at 0. No layout is asked for here, so the gap at the top stays.
    EXPECT_FLOAT_EQ(n1->GetPosition().y, 200.0f);
    EXPECT_EQ(view->GetScriptColumn().Scripts().GetCount(), 2);

    QzBehavior* hidden = NewScript(a, "Hidden");
    // A second argument of 1 adds the script with its graph hidden, and such a script gets no
    // start element.
    VNode* n3 = view->GetScriptColumn().AddScript(hidden, 1);
    EXPECT_EQ(ScriptOf(n3)->GetStarter(), nullptr);
    EXPECT_EQ(ScriptOf(n3)->IsGraphHidden(), 1);
}

TEST_F(Column, ABlockGoesBelowTheScriptsContentLinkedFromStart) {
    // This script takes up the first 100 units, so the one under test starts at 100. With a start
    // at 0, a block placed from the column's top could not be told from one placed from its
    // script's top.
    view->GetScriptColumn().AddScript(NewScript(CreateQzBeObject("Other"), "Before"), 0);
    // A block goes into its owner's first shown script.
    QzBeObject* a = CreateQzBeObject("A");
    QzBehavior* s = NewScript(a, "S");
    VNode* sn = view->GetScriptColumn().AddScript(s, 0);
    const float sy = sn->GetPosition().y;
    ASSERT_FLOAT_EQ(sy, 100.0f);

    QzBehavior* delayer = Block(zblocks::kDelayer);
    // The block gets its owner in the engine first, because `AddScript` finds the target script
    // through that owner; without one it returns null.
    ASSERT_EQ(s->AddSubBehavior(delayer), 0);
    VNode* d = view->GetScriptColumn().AddScript(delayer, 0);
    ASSERT_TRUE(IsVNodeKindOf(d, VT_BEHAVIOR));
    EXPECT_EQ(d->GetParent(), sn);
    EXPECT_FLOAT_EQ(d->GetPosition().x, 220.0f);
    // With the script at 100 and still empty, the block's top is expected at 100 + 40 = 140.
    EXPECT_FLOAT_EQ(d->GetPosition().y, sy + 40.0f);
    ASSERT_EQ(s->GetSubBehaviorLinkCount(), 1);
    QzBehaviorLink* link = s->GetSubBehaviorLink(0);
    // Both delays must be zero, the current one and the one a reset would restore, so the block
    // follows "Start" without waiting a frame.
    EXPECT_EQ(link->GetActivationDelay(), 0);
    EXPECT_EQ(link->GetInitialActivationDelay(), 0);
    // Either end of the link may hold the script's input, so the check does not depend on which
    // side the engine calls in and which out.
    const bool fromStart = link->GetInBehaviorIO() == s->GetInput(0) || link->GetOutBehaviorIO() == s->GetInput(0);
    const bool toBlock =
        link->GetInBehaviorIO() == delayer->GetInput(0) || link->GetOutBehaviorIO() == delayer->GetInput(0);
    EXPECT_TRUE(fromStart && toBlock);
    // Both ends list the link, as they list one drawn from "Start" by hand.
    EXPECT_EQ(static_cast<VParamAble*>(d->GetObject())->GetLinkCount(), 1);
    // The script's side is counted as well, since a link listed only by the block would be missed
    // by code that walks the script's links.
    EXPECT_EQ(static_cast<VParamAble*>(sn->GetObject())->GetLinkCount(), 1);

    // Shown alone, the box takes its link from "Start" off the screen, and
    // brings it back when everything shows again.
    VNode* startLink = static_cast<VParamAble*>(d->GetObject())->GetLinkAt(0);
    ASSERT_NE(startLink, nullptr);
    // The link has to be visible beforehand, otherwise the check after isolating the box would
    // pass without anything having been hidden.
    ASSERT_TRUE(startLink->IsVisible());
    static_cast<VBehavior*>(d->GetObject())->SetIsolated(true);
    EXPECT_FALSE(startLink->IsVisible());
    static_cast<VBehavior*>(d->GetObject())->SetIsolated(false);
    EXPECT_TRUE(startLink->IsVisible());

    // The next block goes below the first box's bottom less one unit.
    QzBehavior* counter = Block(zblocks::kPerFrameCounter);
    ASSERT_EQ(s->AddSubBehavior(counter), 0);
    // The bottom is read before the next block is added, so that the expected place comes from the
    // column as the placement found it.
    const float bottom = d->GetBoundingRect().bottom;
    VNode* c = view->GetScriptColumn().AddScript(counter, 0);
    // One unit is 20 and the usual offset 40, so the block starts 20 below the old bottom: a
    // bottom of 200 gives 200 - 20 + 40 = 220.
    EXPECT_FLOAT_EQ(c->GetPosition().y, bottom - 20.0f + 40.0f);
    // Its box is as wide as its name: the title is centred and clipped to
    // the box.
    auto* cb = static_cast<VBehavior*>(c->GetObject());
    auto* title = static_cast<VText*>(cb->FindChildById(VLID_TITLE)->GetObject());
    EXPECT_GE(cb->GetMainBoxWidth(), static_cast<float>(title->GetTextExtents(1.0f, nullptr).cx));

    // A behavior without inputs is placed but not linked.
    QzBehavior* plain = CreateQzBehavior("NoInput");
    ASSERT_EQ(s->AddSubBehavior(plain), 0);
    ASSERT_NE(view->GetScriptColumn().AddScript(plain, 0), nullptr);
    // The delayer and the counter account for the two links; the behavior without inputs must not
    // add a third.
    EXPECT_EQ(s->GetSubBehaviorLinkCount(), 2);
    EXPECT_TRUE(zelktest::MatchesPicture(FramePicture(), stest::Kept("column-blocks-linked-from-start")));
}

TEST_F(Column, ABlockWithoutOwnerIsRefused) {
    QzBehavior* loose = Block(zblocks::kDelayer);
    EXPECT_EQ(view->GetScriptColumn().AddScript(loose, 0), nullptr);
    // The refusal is checked in the log as well as by the null result, because the line is what
    // tells the user why nothing appeared.
    EXPECT_NE(Lines().find("Warning : schematic view, behavior without owner (::AddScript)"), std::string::npos);
}

TEST_F(Column, TheOrderGoesByOwnerKindThenOwnerAndScriptNames) {
    // The level, place and scene names run against the expected order: "Zlevel" comes first and
    // "Ascene" after the plain objects. An order by owner name alone would therefore fail.
    QzLevel* level = CreateQzLevel("Zlevel");
    QzPlace* place = CreateQzPlace("Yplace");
    QzScene* scene = CreateQzScene("Ascene");
    QzBeObject* b = CreateQzBeObject("B");
    QzBeObject* a = CreateQzBeObject("A");
    Qz3dEntity* e = CreateQz3dEntity("E");
    ASSERT_TRUE(level && place && scene && e);
    // Added in an order unlike the sorted one.
    struct Entry {
        QzBeObject* holder;
        const char* name;
    };
    // The positions in this table matter later: the two "dup" entries are numbers 8 and 9, and the
    // stability check looks them up in `made` by those indices.
    const Entry entries[] = {{scene, "s"}, {nullptr, "Free"}, {b, "y"},   {e, "e"},   {a, "z"},          {place, "p"},
                             {b, "x"},     {level, "l"},      {a, "dup"}, {a, "dup"}, {nullptr, "Apart"}};
    std::vector<QzBehavior*> made;
    // The scripts are all created before the first one is added, and `made` keeps the table's
    // order, so an index means the same entry in both.
    for (const Entry& en : entries) made.push_back(NewScript(en.holder, en.name));
    for (QzBehavior* s : made) view->GetScriptColumn().AddScript(s, 0);
    // The order is read only after a layout, since adding the scripts leaves the column to be put
    // in order.
    view->GetScriptColumn().UpdateScriptLayout(view->GetVectorWindow());

    const std::string beObject = QzClassIDToString(QZCID_BEOBJECT);
    const std::string entity = QzClassIDToString(e->GetClassID());
    // Plain objects and entities rank by the text of their class name, so the case compares the
    // two texts instead of fixing an order. Within the plain objects the owner decides first, then
    // the script: A gives dup, dup, z and B gives x, y.
    std::vector<std::string> others = beObject < entity ? std::vector<std::string>{"dup", "dup", "z", "x", "y", "e"}
                                                        : std::vector<std::string>{"e", "dup", "dup", "z", "x", "y"};
    std::vector<std::string> expected{"l", "p"};
    expected.insert(expected.end(), others.begin(), others.end());
    expected.push_back("s");
    // Scripts without owner last, by their own names.
    expected.push_back("Apart");
    expected.push_back("Free");
    EXPECT_EQ(ColumnNames(), expected);
    EXPECT_EQ(view->GetScriptColumn().AreSorted(), 1);
    // Equal keys keep the order they were added in.
    CUIKList* scripts = &view->GetScriptColumn().Scripts();
    std::vector<QzBehavior*> dups;
    for (int i = 0; i < scripts->GetCount(); ++i) {
        QzBehavior* s = ScriptOf(static_cast<VNode*>(scripts->GetAt(i)))->GetQzBehavior();
        if (std::string(s->GetName()) == "dup") dups.push_back(s);
    }
    // The count is asserted first, because the two lines below index the vector without a check of
    // their own.
    ASSERT_EQ(dups.size(), 2u);
    EXPECT_EQ(dups[0], made[8]);
    EXPECT_EQ(dups[1], made[9]);

    // With the sort toggle off a new script stays at the end.
    view->GetScriptColumn().SetSortAllowed(0);
    // By the sort rule this script would come first, as its owner is the level and "a" precedes
    // "l". Finding it last shows that the sort was really skipped.
    view->GetScriptColumn().AddScript(NewScript(level, "a"), 0);
    view->GetScriptColumn().UpdateScriptLayout(view->GetVectorWindow());
    EXPECT_EQ(ColumnNames().back(), "a");

    // Switched on again, a sort asked to restack moves the script up.
    view->GetScriptColumn().SetSortAllowed(1);
    // The column is marked unsorted before the sort is requested, so that `SortScripts` does not
    // take the present order as settled.
    view->GetScriptColumn().MarkUnsorted();
    EXPECT_EQ(view->GetScriptColumn().SortScripts(1), 0);
    ASSERT_EQ(ColumnNames().front(), "a");
    // The list order alone would not show that the nodes moved. Comparing the heights of the first
    // two proves that the argument 1 restacked them as well.
    EXPECT_LT(static_cast<VNode*>(scripts->GetAt(0))->GetPosition().y,
              static_cast<VNode*>(scripts->GetAt(1))->GetPosition().y);
}

TEST_F(Column, NotificationSixtyTwoShowsScriptsAtTheBottomInTheirOrder) {
    QzBeObject* o = CreateQzBeObject("O");
    QzBehavior* A = NewScript(o, "A");
    QzBehavior* B = NewScript(o, "B");
    QzBehavior* C = NewScript(o, "C");
    for (QzBehavior* s : {A, B, C}) view->GetScriptColumn().AddScript(s, 0);
    view->GetScriptColumn().UpdateScriptLayout(view->GetVectorWindow());
    // The sorted start is asserted so that the later order can only come from the notification.
    ASSERT_EQ(ColumnNames(), (std::vector<std::string>{"A", "B", "C"}));
    QzObjectArray* array = CreateQzObjectArray();
    // B goes in before A on purpose. Scripts moved down in array order leave C on top, then B,
    // then A; handling them in column order would give C, A, B.
    array->InsertRear(B);
    array->InsertRear(A);
    SendUINotification(UINotify::ShowScripts, nullptr, array);
    EXPECT_EQ(ColumnNames(), (std::vector<std::string>{"C", "B", "A"}));
    // The sort has to be off afterwards, or the next layout would undo the requested order and
    // return to A, B, C.
    EXPECT_EQ(view->GetScriptColumn().IsSortEnabled(), 0);

    // 63 hides them: they leave the column's height.
    SendUINotification(UINotify::HideScripts, nullptr, array);
    // The array serves both notifications, so it is deleted only after the second one has been
    // sent.
    DeleteQzObjectArray(array);
    VNode* c = GetNodeFromQzObject(C);
    EXPECT_FALSE(GetNodeFromQzObject(A)->IsVisible());
    // C stood at the top of the list already, and the two hidden scripts below it take no height,
    // so it lies at 0.
    EXPECT_FLOAT_EQ(c->GetPosition().y, 0.0f);
    EXPECT_EQ(view->GetScriptColumn().IsBehaviorScriptShown(A), 0);
    EXPECT_EQ(view->GetScriptColumn().IsBehaviorScriptShown(C), 1);
}

TEST_F(Column, BulkOperationsLayOutTheColumnOnlyWhenSomethingChanged) {
    QzBeObject* o = CreateQzBeObject("O");
    QzBehavior* A = NewScript(o, "A");
    QzBehavior* B = NewScript(o, "B");
    VNode* a = view->GetScriptColumn().AddScript(A, 0);
    VNode* b = view->GetScriptColumn().AddScript(B, 0);
    view->GetScriptColumn().UpdateScriptLayout(view->GetVectorWindow());
    // A node moved by hand (on the grid) shows whether the column was laid out again.
    auto moved = [&]() { return b->GetPosition().y == 1000.0f; };
    auto move = [&]() { b->SetPosition(VPointF(0.0f, 1000.0f)); };

    // The operations share one signature, so a pointer to member lets a single loop run them;
    // `laidOut` says whether the call is expected to restack.
    struct Step {
        const char* what;
        int (SchematicScriptColumn::*op)(CUIKVectorWindow*);
        bool laidOut;
    };
    // The rows depend on their order. "Hide all" leaves nothing for the second call to do, and
    // "show all" then has hidden scripts to bring back. Expanding and collapsing lay the column
    // out even when nothing is selected, unlike hiding and showing.
    const Step steps[] = {
        {"hide all", &SchematicScriptColumn::HideAllScripts, true},
        {"hide all again", &SchematicScriptColumn::HideAllScripts, false},
        {"hide selected, none selected", &SchematicScriptColumn::HideSelectedScripts, false},
        {"show all", &SchematicScriptColumn::ShowAllScripts, true},
        {"show all, none hidden", &SchematicScriptColumn::ShowAllScripts, false},
        {"expand selected, none collapsed", &SchematicScriptColumn::ExpandSelectedScripts, true},
        {"collapse selected, none selected", &SchematicScriptColumn::CollapseSelectedScripts, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The mark is set again before each row, because a layout in the row before has moved `b`
        // away from 1000.
        move();
        (view->GetScriptColumn().*s.op)(view->GetVectorWindow());
        EXPECT_EQ(!moved(), s.laidOut);
    }
    // None of these operations may switch the sort off, in contrast to the notification that shows
    // scripts in a given order.
    EXPECT_EQ(view->GetScriptColumn().IsSortEnabled(), 1);

    // A script still selected counts as a change of "hide all".
    view->GetScriptColumn().HideAllScripts(view->GetVectorWindow());
    view->GetSelection().AddToSelection(a, 0, 0);
    move();
    view->GetScriptColumn().HideAllScripts(view->GetVectorWindow());
    EXPECT_FALSE(moved());
    EXPECT_EQ(view->GetSelection().IsInSelection(a), 0);

    // Only the owner's first script in column order answers for it.
    view->GetScriptColumn().ShowAllScripts(view->GetVectorWindow());
    // Both scripts belong to `o`. Once A, the first of them, is out of view, the owner counts as
    // not shown although B is still visible.
    ScriptOf(a)->SetViewMinimized(1);
    EXPECT_EQ(view->GetScriptColumn().IsObjectScriptShown(o), 0);
    EXPECT_EQ(view->GetScriptColumn().IsObjectScriptShown(nullptr), 0);
    // The argument is an owner and not a script, so the answer has to be 0 and not that of one of
    // its scripts.
    EXPECT_EQ(view->GetScriptColumn().IsBehaviorScriptShown(o), 0);

    // Only the selected script collapses; hiding the unselected ones twice
    // lays the column out once.
    view->GetScriptColumn().ShowAllScripts(view->GetVectorWindow());
    view->GetSelection().AddToSelection(a, 0, 0);
    view->GetScriptColumn().CollapseSelectedScripts(view->GetVectorWindow());
    EXPECT_TRUE(ScriptOf(a)->IsMinimized());
    EXPECT_FALSE(ScriptOf(b)->IsMinimized());
    view->GetScriptColumn().HideUnselectedScripts(view->GetVectorWindow());
    EXPECT_EQ(ScriptOf(b)->IsViewMinimized(), 1);
    EXPECT_EQ(ScriptOf(a)->IsViewMinimized(), 0);
    // `a` is selected again so that it surely counts as selected. Otherwise the call would hide it
    // too, which is a change and would trigger a layout.
    view->GetSelection().AddToSelection(a, 0, 0);
    move();
    view->GetScriptColumn().HideUnselectedScripts(view->GetVectorWindow());
    EXPECT_TRUE(moved());
}

// Hiding takes the hidden scripts and whatever was selected inside any
// script out of the selection; `ShowScripts` brings a hidden script back.
TEST_F(Column, HidingDeselectsAndNotificationSixtyTwoShowsAHiddenScript) {
    // Two different owners make the order plain: "First" puts A above B whatever the script names
    // are.
    QzBehavior* A = NewScript(CreateQzBeObject("First"), "A");
    QzBehavior* B = NewScript(CreateQzBeObject("Second"), "B");
    VNode* a = view->GetScriptColumn().AddScript(A, 0);
    VNode* b = view->GetScriptColumn().AddScript(B, 0);
    QzBehavior* delayer = Block(zblocks::kDelayer);
    ASSERT_EQ(B->AddSubBehavior(delayer), 0);
    VNode* inside = view->GetScriptColumn().AddScript(delayer, 0);
    // The block must really sit in `b`, because the case is about a selection inside a script that
    // is not selected itself.
    ASSERT_EQ(inside->GetParent(), b);
    view->GetScriptColumn().UpdateScriptLayout(view->GetVectorWindow());

    view->GetSelection().AddToSelection(a, 0, 0);
    view->GetSelection().AddToSelection(inside, 0, 0);
    // Only `a` is selected as a script, so only `a` is hidden. The block's selection goes as well,
    // even though its script stays in view.
    view->GetScriptColumn().HideSelectedScripts(view->GetVectorWindow());
    EXPECT_EQ(ScriptOf(a)->IsViewMinimized(), 1);
    EXPECT_EQ(ScriptOf(b)->IsViewMinimized(), 0);
    EXPECT_EQ(view->GetSelection().IsInSelection(a), 0);
    EXPECT_EQ(view->GetSelection().IsInSelection(inside), 0);

    // A selected block does not make its script selected, so the next call treats `b` as
    // unselected and hides it.
    view->GetSelection().AddToSelection(inside, 0, 0);
    view->GetScriptColumn().HideUnselectedScripts(view->GetVectorWindow());
    EXPECT_EQ(ScriptOf(b)->IsViewMinimized(), 1);
    EXPECT_EQ(view->GetSelection().IsInSelection(inside), 0);

    QzObjectArray* array = CreateQzObjectArray();
    array->InsertRear(A);
    SendUINotification(UINotify::ShowScripts, nullptr, array);
    DeleteQzObjectArray(array);
    EXPECT_EQ(view->GetScriptColumn().IsBehaviorScriptShown(A), 1);
    // The array held A alone, so B has to stay hidden; the notification shows what it is given and
    // not the whole column.
    EXPECT_EQ(view->GetScriptColumn().IsBehaviorScriptShown(B), 0);
    EXPECT_TRUE(zelktest::MatchesPicture(FramePicture(), stest::Kept("column-one-script-shown-one-hidden")));
}

TEST_F(Column, AnAnchoredRestackLeavesTheScriptsAboveInPlace) {
    QzBeObject* o = CreateQzBeObject("O");
    QzBehavior* A = NewScript(o, "A");
    QzBehavior* B = NewScript(o, "B");
    QzBehavior* C = NewScript(o, "C");
    VNode* a = view->GetScriptColumn().AddScript(A, 0);
    VNode* b = view->GetScriptColumn().AddScript(B, 0);
    VNode* c = view->GetScriptColumn().AddScript(C, 0);
    // Neither 40 nor 500 is a height the stack would give, which is 0 and 100, so a restack that
    // touched these two scripts would show.
    a->SetPosition(VPointF(0.0f, 40.0f));
    b->SetPosition(VPointF(0.0f, 500.0f));
    view->GetScriptColumn().RestackScripts(B);
    EXPECT_FLOAT_EQ(a->GetPosition().y, 40.0f);
    EXPECT_FLOAT_EQ(b->GetPosition().y, 500.0f);
    // The script given as anchor keeps its place, and the next one follows at its bottom: 500 +
    // 100 = 600.
    EXPECT_FLOAT_EQ(c->GetPosition().y, 600.0f);
    // A minimised script is hidden and the next one moves up by its height.
    ScriptOf(b)->SetViewMinimized(1);
    // A null anchor restacks from the top: A returns to 0, B is skipped, and C lands at 0 + 100 =
    // 100.
    view->GetScriptColumn().RestackScripts(nullptr);
    EXPECT_FALSE(b->IsVisible());
    EXPECT_FLOAT_EQ(c->GetPosition().y, 100.0f);
    // A frozen layout changes nothing.
    view->GetScriptColumn().SetLayoutFrozen(1);
    // Moving a node by hand still works while the layout is frozen. A layout that ran would put C
    // back to 100 instead of leaving it at 60.
    c->SetPosition(VPointF(0.0f, 60.0f));
    view->GetScriptColumn().UpdateScriptLayout(view->GetVectorWindow());
    EXPECT_FLOAT_EQ(c->GetPosition().y, 60.0f);
    view->GetScriptColumn().SetLayoutFrozen(0);
}

TEST_F(Column, ATraceSelectsWhatRanAndMarksItAfterTheNextStep) {
    QzBeObject* o = CreateQzBeObject("O");
    QzBehavior* s = NewScript(o, "S");
    view->GetScriptColumn().AddScript(s, 0);
    QzBehavior* delayer = Block(zblocks::kDelayer);
    ASSERT_EQ(s->AddSubBehavior(delayer), 0);
    VNode* d = view->GetScriptColumn().AddScript(delayer, 0);
    view->GetScriptColumn().UpdateScriptLayout(view->GetVectorWindow());
    auto* box = static_cast<VBehavior*>(d->GetObject());

    // The engine does not run here; the flag that marks an executed behavior is set by hand. The
    // other flags are kept, since the behavior's type and state live in the same word.
    delayer->SetFlags(delayer->GetFlags() | QZBEHAVIOR_EXECUTEDTHISFRAME);
    view->UpdateTraceDisplay();
    EXPECT_TRUE(box->IsSelected());
    // The trace list holds node ids packed into pointer-sized words, so a lookup has to wrap the
    // id in the same way.
    EXPECT_EQ(view->GetTracedNodeIds()->Contains(UIKWord(d->GetID())), 1);

    delayer->SetFlags(delayer->GetFlags() & ~QZBEHAVIOR_EXECUTEDTHISFRAME);
    view->UpdateTraceDisplay();
    // Deselected, its changed mark set so that the drawing repaints it.
    EXPECT_FALSE(box->IsSelected());
    EXPECT_TRUE(box->IsFlag4Set());
    // A node is listed only for the step it ran in; an entry left behind would be unmarked again
    // on later steps.
    EXPECT_EQ(view->GetTracedNodeIds()->GetCount(), 0);

    // Trace off: every mark goes and button 53 is unchecked.
    delayer->SetFlags(delayer->GetFlags() | QZBEHAVIOR_EXECUTEDTHISFRAME);
    view->UpdateTraceDisplay();
    // The button is checked by hand first, so that finding it unchecked at the end proves that
    // clearing the marks did it.
    view->GetToolbar().SetButtonCheck(kTbTrace, 1);
    // The host's trace mode goes off before the marks are cleared, so the button state is judged
    // against a host that no longer traces.
    GetHost()->SetTraceMode(0);
    view->ClearTraceMarks();
    EXPECT_FALSE(box->IsSelected());
    EXPECT_FALSE(box->IsMarked());
    EXPECT_FALSE(box->IsFlag4Set());
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbTrace), 0);
}

TEST_F(Column, ALinkThatFiredInARunningScriptIsTracedForThatStepOnly) {
    QzBehavior* running = NewScript(CreateQzBeObject("O"), "S");
    // The script needs a graph of its own before blocks and links can be put into it.
    running->UseGraph();
    VNode* sn = view->GetScriptColumn().AddScript(running, 0);
    // The default height of 100 would be tight for boxes placed at 60, so the script is made
    // taller before the layout.
    ScriptOf(sn)->SetHeight(300);
    view->GetScriptColumn().UpdateScriptLayout(view->GetVectorWindow());
    VNode* a = AddBehavior(sn, Block(zblocks::kDelayer), 220, 60);
    VNode* b = AddBehavior(sn, Block(zblocks::kDelayer), 420, 60);
    auto box = [](VNode* n) { return static_cast<VBehavior*>(n->GetObject()); };
    // The call is guarded by the state because the same call on an open box closes it; without the
    // test, a box that is already open would be shut.
    for (VNode* n : {a, b})
        if (box(n)->IsMinimized()) box(n)->Minimize(1);
    VNode* ln = Manager()->CreateObjectInGraph(VT_LINK, Window());
    auto* link = static_cast<VLink*>(ln->GetObject());
    // Both ends are set before the engine link is asked for, and each box then lists the link, as
    // for one drawn by hand.
    ASSERT_EQ(link->SetSourcePin(box(a)->GetOutputIOPin(0), a), 0);
    ASSERT_EQ(link->SetDestinationPin(box(b)->GetInputIOPin(0), b), 0);
    box(a)->AddLink(ln);
    box(b)->AddLink(ln);
    QzBehaviorLink* engineLink = link->GetQzLink();
    ASSERT_NE(engineLink, nullptr);
    // The engine link has to belong to the running script, as making the drawn one does not by
    // itself put it in the script's list here.
    ASSERT_EQ(running->AddSubBehaviorLink(engineLink), 0);
    Window()->Draw(nullptr, true, nullptr, false);

    // Only the script and the source block are marked as run. The target is left out, so the link
    // is traced on its own flag and not because both ends ran.
    for (QzBehavior* ran : {running, box(a)->GetQzBehavior()})
        ran->SetFlags(ran->GetFlags() | QZBEHAVIOR_EXECUTEDTHISFRAME);
    engineLink->SetFlags(engineLink->GetFlags() | QZLINK_FIRED);
    view->UpdateTraceDisplay();
    EXPECT_TRUE(link->IsSelected());
    EXPECT_EQ(view->GetTracedNodeIds()->Contains(UIKWord(ln->GetID())), 1);

    // The script and the source block keep their executed flags; only the link's own flag goes,
    // and that alone must end its trace.
    engineLink->SetFlags(engineLink->GetFlags() & ~QZLINK_FIRED);
    view->UpdateTraceDisplay();
    EXPECT_FALSE(link->IsSelected());
    EXPECT_EQ(view->GetTracedNodeIds()->Contains(UIKWord(ln->GetID())), 0);
}

TEST_F(Column, ShowingAScriptFromTheDraftSwitchesToTheScriptWindow) {
    // A second window of mode 2 stands for the draft.
    auto* draft = new CUIKVectorWindow;
    draft->SetManager(editor->CreateManager());
    // The id is one above the script window's, so that the two child windows of the frame can be
    // told apart.
    ASSERT_EQ(draft->Create("draft", RECT{7, 21, 600, 400}, frame, kVectorWindowId + 1, false), 0);
    draft->SetMode(2);
    draft->SetOwnerView(view);
    // The window is found by mode only once it is in the view's window set, so it is added after
    // its mode is set.
    view->GetWindowSet().windows.AddTail(draft);
    CUIKVectorWindow* script = view->GetWindowSet().FindWindowByMode(1);
    EXPECT_EQ(view->GetWindowSet().FindWindowByMode(2), draft);
    EXPECT_EQ(view->GetWindowSet().FindWindowByMode(3), nullptr);
    ASSERT_EQ(view->SetActiveWindowMode(2), 1);
    // The result tells whether the mode changed: 1 for the first call, 0 for repeating the mode
    // that is already active.
    EXPECT_EQ(view->SetActiveWindowMode(2), 0);
    view->ActivateWindowByMode(2);
    ASSERT_EQ(view->GetVectorWindow(), draft);

    QzBeObject* o = CreateQzBeObject("O");
    QzBehavior* s = NewScript(o, "S");
    view->GetScriptColumn().AddScript(s, 0);
    // The script is put out of view and then collapsed as well, because showing it has to undo
    // both states and they are kept apart.
    ScriptOf(GetNodeFromQzObject(s))->SetViewMinimized(1);
    ScriptOf(GetNodeFromQzObject(s))->Minimize(1);
    ASSERT_TRUE(ScriptOf(GetNodeFromQzObject(s))->IsMinimized());
    view->GetScriptColumn().ShowScriptOf(view->GetVectorWindow(), o);
    EXPECT_FALSE(ScriptOf(GetNodeFromQzObject(s))->IsMinimized()) << "a collapsed script opens";
    EXPECT_EQ(view->GetVectorWindow(), script);
    // The window set's record of the active mode has to follow the window, or a later request for
    // mode 2 would be taken for no change.
    EXPECT_EQ(view->GetWindowSet().activeWindowMode, 1);
    EXPECT_EQ(ScriptOf(GetNodeFromQzObject(s))->IsViewMinimized(), 0);
}

}  // namespace

// A renamed block's box takes the new name; a renamed owner's scripts show
// it in their captions.
TEST_F(Column, ARenameReachesTheBoxAndTheCaptionsOfTheOwnersScripts) {
    QzBeObject* a = CreateQzBeObject("A");
    QzBehavior* s = NewScript(a, "S");
    VNode* sn = view->GetScriptColumn().AddScript(s, 0);
    QzBehavior* delayer = Block(zblocks::kDelayer);
    ASSERT_EQ(s->AddSubBehavior(delayer), 0);
    VNode* d = view->GetScriptColumn().AddScript(delayer, 0);
    ASSERT_NE(d, nullptr);
    // The caption's node is found before the rename and read again after it, so the change must
    // reach this very node and not a replacement.
    VNode* ownerName = ScriptOf(sn)->FindChildById(VLID_SCRIPT_OWNERNAME);
    ASSERT_NE(ownerName, nullptr);

    // The names are changed in the engine only. The drawn texts are expected to follow from the
    // two `OnObjectRenamed` calls, one for the block and one for the owner.
    delayer->SetName(const_cast<char*>("Wait a bit"));
    a->SetName(const_cast<char*>("Renamed owner"));
    EXPECT_EQ(view->OnObjectRenamed(delayer), 0);
    EXPECT_EQ(view->OnObjectRenamed(a), 0);
    VNode* title = static_cast<VBehavior*>(d->GetObject())->FindChildById(VLID_TITLE);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->GetObject()->GetName(), "Wait a bit");
    EXPECT_STREQ(ownerName->GetObject()->GetName(), "Renamed owner");
}

// Editing a behavior shows its graph from the box's place; a behavior
// without a box is refused with a status line.
TEST_F(Column, EditingABehaviorMovesTheOriginToItsBox) {
    QzBeObject* a = CreateQzBeObject("A");
    QzBehavior* s = NewScript(a, "S");
    // A script on top keeps the block away from height 0, where an origin that never moved would
    // look the same as one that did.
    view->GetScriptColumn().AddScript(NewScript(a, "Above"), 0);
    view->GetScriptColumn().AddScript(s, 0);
    QzBehavior* delayer = Block(zblocks::kDelayer);
    ASSERT_EQ(s->AddSubBehavior(delayer), 0);
    VNode* d = view->GetScriptColumn().AddScript(delayer, 0);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->GetPosition().y, 0.0f);
    // A box the window's manager does not list yet is entered into it
    // (the box is kept alive while it is out of the lists).
    d->AddRef();
    ASSERT_EQ(Manager()->RemoveObject(d), 0);
    // The list can be null when the graph has no elements left, so each check tests the pointer
    // before searching it.
    CUIKList* listed = Manager()->GetElementList(d->GetObject()->GetGraph());
    ASSERT_FALSE(listed && listed->Contains(d));

    EXPECT_EQ(view->EditBehavior(delayer), 0);
    listed = Manager()->GetElementList(d->GetObject()->GetGraph());
    EXPECT_TRUE(listed && listed->Contains(d));
    // The extra reference is given back only after editing has listed the box again; releasing it
    // earlier could destroy the node still in use.
    d->Release();
    const VPointF origin = Manager()->GetOrigin(Window());
    EXPECT_FLOAT_EQ(origin.x, d->GetPosition().x);
    EXPECT_FLOAT_EQ(origin.y, d->GetPosition().y);

    // The two refusals have their own codes: -3 for no behavior at all, -1 for a behavior that has
    // no box.
    EXPECT_EQ(view->EditBehavior(nullptr), -3);
    QzBehavior* unseen = CreateQzBehavior("Unseen");
    EXPECT_EQ(view->EditBehavior(unseen), -1);
    EXPECT_NE(Lines().find("CUIKSchematicView::EditBehavior, cannot edit a that behavior"), std::string::npos);
    // This behavior never got an owner or a box, so the case has to delete it itself.
    QzDeleteObject(unseen);
}
