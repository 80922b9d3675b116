// The script band: heights in whole units, the minimum its contents need,
// minimizing and restoring, the parts of its left part and the snapshot.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "host/EngineObjectHelpers.h"
#include "model_fixture.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamOp.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VShapes.h"

using vtest::App;

namespace {

// Gives a script placed in a node and mirroring a fresh behavior. The behavior is switched to a
// graph before the script takes it. The script comes back through the pointer and is usable until
// the caller releases the node. Nothing here calls Update, so tests that look up parts by id call
// it, or BuildParts, first.
VNode* MakeScript(VScript** script, const char* name = "script") {
    auto* node = new VNode;
    *script = new VScript(9);
    node->SetObject(*script);
    QzBehavior* b = CreateQzBehavior(name);
    b->UseGraph();
    (*script)->SetQzObject(b);
    return node;
}

// A link element in a node of its own, released with the holder.
struct FakeLinkNode {
    // MakeLink fills in the link pointer and returns the node that carries it. The null
    // initialisers below run before this body, so they do not wipe what it stores.
    FakeLinkNode() { node = vtest::MakeLink(&link); }
    ~FakeLinkNode() { node->Release(); }
    vtest::FakeLink* link = nullptr;
    VNode* node = nullptr;
};

// Records the notifications it hears, with their data.
class Listener : public CUIKNotificationReceiver {
public:
    // Keeps the data pointer as it came. The tests only compare it, so it need not outlive the
    // notification.
    int ReceiveNotification(CUIKNotification* n) override {
        heard.emplace_back(n->GetNotificationID(), n->GetData());
        return 0;
    }
    std::vector<std::pair<std::uint32_t, void*>> heard;
};

}  // namespace

TEST(VScript, AnEmptyScriptNeedsSixUnits) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s);
    // Six units of 20 give 120, the floor for a band without contents.
    EXPECT_FLOAT_EQ(s->ComputeMinimumHeight(), 120.0f);
    struct Case {
        float asked, got;
    };
    // SetHeight first rounds to the nearest unit, halves going up: 130 is 6.5 units and becomes 7,
    // or 140; 149 is 7.45 and also becomes 140; 150 is 7.5 and becomes 160. The 50 falls below the
    // minimum and is raised to 120.
    const Case cases[] = {{50, 120}, {130, 140}, {149, 140}, {150, 160}, {400, 400}};
    for (const Case& c : cases) {
        s->SetHeight(c.asked);
        EXPECT_FLOAT_EQ(s->GetHeight(), c.got) << c.asked;
        EXPECT_TRUE(s->GetRect() == VRectF(0, 0, 140, c.got));
    }
    node->Release();
}

// Each kind of content reaches its own depth below its place: an operation
// box two units, the starter one, a bend point half a unit, any other
// element its own height; the band is then one unit more, in whole units.
TEST(VScript, EachKindOfContentNeedsItsOwnDepth) {
    App app;
    struct Case {
        const char* what;
        // A factory, so that each object is made only when its case runs and goes with that case's
        // node. A lambda converts to this pointer only if it returns exactly VObject*, hence the
        // casts in the table.
        VObject* (*make)();
        float minimum;
    };
    // With the content at 200 and a unit of 20: the operation gives 200 + 40 + 20 = 260, the
    // starter 200 + 20 + 20 = 240. The bend point gives 200 + 10 + 20 = 230, or 11.5 units, and
    // the rectangle 200 + 30 + 20 = 250, or 12.5 units. The fraction is dropped, leaving 220 and
    // 240, unlike SetHeight, which rounds to the nearest unit.
    const Case cases[] = {
        {"operation", [] { return static_cast<VObject*>(new VParamOp(1)); }, 260.0f},
        {"starter", [] { return static_cast<VObject*>(new VStarter(1)); }, 240.0f},
        {"bend point", [] { return static_cast<VObject*>(new VFilledRect(1)); }, 220.0f},
        {"rectangle",
         [] {
             auto* r = new VRectangle(1);
             r->SetRect(VRectF(0, 0, 30, 30));
             return static_cast<VObject*>(r);
         },
         240.0f},
    };
    for (const Case& c : cases) {
        VScript* s = nullptr;
        VNode* node = MakeScript(&s);
        auto* content = new VNode;
        content->SetObject(c.make());
        node->AddChild(content);
        content->SetPosition(VPointF(200, 200));
        EXPECT_FLOAT_EQ(s->ComputeMinimumHeight(), c.minimum) << c.what;
        node->Release();
    }
}

TEST(VScript, ContentsMoveRightOfTheLeftPartAndRaiseTheMinimum) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s);
    auto* inner = new VNode;
    auto* box = new VBehavior(1);
    inner->SetObject(box);
    box->SetQzObject(CreateQzBehavior("deep"));
    box->SetRect(0, 0, 100, 100);
    box->Update();
    node->AddChild(inner);
    inner->SetPosition(VPointF(60, 200));
    // The box's element is 140 high: its bottom counts 100 below its top.
    EXPECT_FLOAT_EQ(s->ComputeMinimumHeight(), 320.0f);
    // Placed at 60, the box stood inside the left part, which is 140 wide. ComputeMinimumHeight
    // moves it out as a side effect, so this holds only after the call above.
    EXPECT_FLOAT_EQ(inner->GetPosition().x, 140.0f);
    s->SetHeight(100);
    // The contents now need 320 (200 + 100 + 20), so a request for 100 is raised to that and not
    // to the 120 of an empty band.
    EXPECT_FLOAT_EQ(s->GetHeight(), 320.0f);
    // The content width is the rightmost edge plus a margin of 100, five units.
    EXPECT_FLOAT_EQ(s->ComputeContentWidth(nullptr), inner->GetBoundingRect().right + 100.0f);
    node->Release();
}

// A behavior that local parameters feed keeps a unit of room above it for
// them at the band's top; one fed by nothing may stand at the top itself.
TEST(VScript, ABehaviorFedByLocalsStaysAUnitBelowTheBandsTop) {
    App app;
    struct Case {
        bool fed;
        float y, placed;
    };
    // The room is a lower limit and not an offset: a fed behavior at 0 or 10 ends at 20, while one
    // at 60 is already clear and stays.
    const Case cases[] = {{true, 0, 20}, {true, 10, 20}, {true, 60, 60}, {false, 0, 0}};
    for (const Case& c : cases) {
        VScript* s = nullptr;
        VNode* node = MakeScript(&s);
        auto* inner = new VNode;
        auto* box = new VBehavior(1);
        inner->SetObject(box);
        box->SetQzObject(CreateQzBehavior("fed"));
        box->Update();
        node->AddChild(inner);
        inner->SetPosition(VPointF(200, c.y));
        // The source and destination types mark this link as a local parameter feeding a behavior.
        // It is made for every case, but only the fed ones attach it to the box.
        FakeLinkNode feed;
        feed.link->owner = node;
        feed.link->sourceType = VT_PARAMLOCAL;
        feed.link->destinationType = VT_PARAMTARGET;
        if (c.fed) box->AddLink(feed.node);
        // Called for its side effect, since this is where a fed behavior is pushed down. The
        // height it returns is of no interest here.
        s->ComputeMinimumHeight();
        EXPECT_FLOAT_EQ(inner->GetPosition().y, c.placed) << c.fed << " " << c.y;
        // The box lets go of the link while both still exist: the box goes with the node on the
        // next line, and the link's node goes when the holder leaves scope.
        if (c.fed) box->RemoveLink(feed.node);
        node->Release();
    }
}

TEST(VScript, MinimizingShrinksToOneUnitAndRestores) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s);
    s->Update();
    s->SetHeight(200);
    ASSERT_EQ(s->Minimize(1), 0);
    EXPECT_EQ(s->IsMinimized(), 1);
    // Minimized, the band is one unit high.
    EXPECT_FLOAT_EQ(s->GetHeight(), 20.0f);
    // Minimized, the band counts only its left part as content width, which is 140.
    EXPECT_FLOAT_EQ(s->GetContentWidth(), 140.0f);
    EXPECT_EQ(s->FindChildById(VLID_SCRIPT_ICON)->IsVisible(), 0);
    // Minimize is a toggle. The same call with the same argument restores the band, so the
    // argument does not choose the state.
    ASSERT_EQ(s->Minimize(1), 0);
    EXPECT_EQ(s->IsMinimized(), 0);
    EXPECT_FLOAT_EQ(s->GetHeight(), 200.0f);
    EXPECT_EQ(s->FindChildById(VLID_SCRIPT_ICON)->IsVisible(), 1);
    // Without a node nothing changes.
    VScript loose;
    EXPECT_EQ(loose.Minimize(1), -1017);
    node->Release();
}

TEST(VScript, PartsOfTheLeftPart) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s, "Mover");
    s->Update();
    VNode* name = s->FindChildById(VLID_SCRIPT_NAME);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(static_cast<VText*>(name->GetObject())->GetText(), "Mover");
    // The name starts one unit in, which leaves the first cell of the row to the minimize button
    // at (0, 0).
    EXPECT_TRUE(name->GetPosition() == VPointF(20, 0));
    VNode* owner = s->FindChildById(VLID_SCRIPT_OWNERNAME);
    ASSERT_NE(owner, nullptr);
    EXPECT_STREQ(static_cast<VText*>(owner->GetObject())->GetText(), "no name");
    EXPECT_TRUE(owner->GetObject()->GetRect() == VRectF(0, 1, 100, 19));
    EXPECT_EQ(s->ShowsDefaultIcon(), 1);
    EXPECT_EQ(s->HasSnapshot(), nullptr);
    VNode* icon = s->FindChildById(VLID_SCRIPT_ICON);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(static_cast<VBitmapShape*>(icon->GetObject())->GetResourceId(), 835);
    EXPECT_TRUE(icon->GetPosition() == VPointF(20, 40));
    EXPECT_EQ(s->FindChildById(VLID_SCRIPT_HIDDENNOTICE), nullptr);
    // Given null, SetDefaultName composes the name from the script's owner. There is none here, so
    // a placeholder takes the owner's place.
    s->SetDefaultName(nullptr);
    EXPECT_STREQ(s->GetName(), "<no owner> script");
    // Ids from 0x5000 to 0x5FFF and from 0x6000 to 0x6FFF carry the index in their low 12 bits, so
    // 0x5003 gives 3 and 0x6FFF gives 0xFFF. The ids 0x1000 and 0x7000 lie outside both ranges and
    // give -1.
    const std::pair<int, int> ids[] = {{0x5003, 3}, {0x5000, 0},     {0x5FFF, 0xFFF}, {0x6001, 1},
                                       {0x6000, 0}, {0x6FFF, 0xFFF}, {0x1000, -1},    {0x7000, -1}};
    for (auto [id, index] : ids) EXPECT_EQ(s->GetPinIndex(id), index);
    // This node has no object and is no child of the band, so the answer rests on its position
    // alone: 5 below the band's top is inside, 5 above is not. A null node counts as outside.
    auto* below = new VNode;
    below->SetPosition(VPointF(0, 5));
    EXPECT_TRUE(s->IsInsideGraph(below));
    below->SetPosition(VPointF(0, -5));
    EXPECT_FALSE(s->IsInsideGraph(below));
    EXPECT_FALSE(s->IsInsideGraph(nullptr));
    below->Release();
    node->Release();
}

TEST(VScript, FlagsAreIndependent) {
    VScript s;
    // The setters return the former value, not the new one. That is why the first call of each
    // gives 0 and clearing the focus mark at the end gives 1.
    EXPECT_EQ(s.SetViewMinimized(1), 0);
    EXPECT_EQ(s.IsViewMinimized(), 1);
    EXPECT_EQ(s.IsMinimized(), 0);
    s.SetGraphHidden(1);
    EXPECT_EQ(s.SetPickedInside(1), 0);
    // Three flags are set by now and each has a bit of its own, so together they read 7. The
    // separate minimized state of the band stays 0 throughout.
    EXPECT_EQ(s.GetScriptFlags(), 7u);
    EXPECT_EQ(s.SetFocusMark(1), 0);
    EXPECT_EQ(s.SetFocusMark(0), 1);
}

TEST(VScript, PriorityLabelStandsInTheLeftColumnUnlessMinimized) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s);
    s->Update();
    node->SetPosition(VPointF(200, 30));
    vtest::Canvas canvas(300, 200);
    theSchematicSettings.showPriorities = 1;
    s->DrawPriority(&canvas.dc, VPointF(5, 0), 1.0f);
    VNode* label = s->GetPriorityNode();
    // The label's x comes from the point passed in, 5 + 20 = 25, and ignores the band's 200. Its y
    // follows the band: 30 plus four units is 110.
    EXPECT_TRUE(label->GetPosition() == VPointF(25, 110));
    EXPECT_EQ(label->GetObject()->GetBackColor(), GetUIColor(2));
    // A minimized band leaves the label where it was.
    ASSERT_EQ(s->Minimize(1), 0);
    // Had the label followed the band to 60, it would now stand at 140 and not at 110.
    node->SetPosition(VPointF(200, 60));
    s->DrawPriority(&canvas.dc, VPointF(5, 0), 1.0f);
    // The settings are global to the program, so the switch is put back before the last check and
    // later tests find it off.
    theSchematicSettings.showPriorities = 0;
    EXPECT_TRUE(label->GetPosition() == VPointF(25, 110));
    node->Release();
}

TEST(VScript, AddedHeightKeepsOneUnitOpenAndFiveWhenMinimized) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s);
    s->Update();
    s->SetHeight(200);
    // AddHeight does not stop at the minimum for the contents as SetHeight does: 200 - 500 ends at
    // one unit, 20, and not at 120.
    s->AddHeight(-500);
    EXPECT_FLOAT_EQ(s->GetHeight(), 20.0f);
    EXPECT_FLOAT_EQ(s->GetRect().bottom, 20.0f);
    s->SetHeight(200);
    ASSERT_EQ(s->Minimize(1), 0);
    // Minimized, the band is 20 high and 10 more would make 30, but the result is raised to five
    // units, 100.
    s->AddHeight(10);
    EXPECT_FLOAT_EQ(s->GetHeight(), 100.0f);
    node->Release();
}

TEST(VScript, LocalBoxesLeaveTheLeftPartAndTheContentTopStopsAtTheBand) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s);
    node->SetPosition(VPointF(0, 100));
    VNode* local = s->AddLocalParameter(20, 30, nullptr, VPL_MODE_NAME, 0);
    ASSERT_NE(local, nullptr);
    local->SetPosition(VPointF(20, 30));
    s->ComputeMinimumHeight();
    EXPECT_FLOAT_EQ(local->GetPosition().x, 140.0f);
    // Only the first content may stand above the band.
    auto child = [&](float y) {
        auto* n = new VNode;
        n->SetObject(new VRectangle(7));
        node->AddChild(n);
        n->SetPosition(VPointF(200, y));
        return n;
    };
    local->SetPosition(VPointF(140, 40));
    VNode* low = child(140);
    VNode* high = child(70);
    // Offsets 40 (the box), 40 and -30 counted as 0.
    EXPECT_FLOAT_EQ(s->GetContentTop(), 0.0f);
    // Both rectangles go before the next check, so that the local box and one new rectangle are
    // the only contents measured.
    low->Release();
    high->Release();
    local->SetPosition(VPointF(140, -30));
    VNode* below = child(140);
    // The first offset, -30, stays: -1.5 units truncate to -1.
    EXPECT_FLOAT_EQ(s->GetContentTop(), -20.0f);
    below->Release();
    node->Release();

    // A band in no graph measures no content, its local boxes included.
    VScript loose;
    QzBehavior* b = CreateQzBehavior("loose");
    b->UseGraph();
    loose.SetQzObject(b);
    VNode* far = loose.AddLocalParameter(0, 0, nullptr, VPL_MODE_NAME, 0);
    ASSERT_NE(far, nullptr);
    far->SetPosition(VPointF(500, 0));
    // The box at 500 adds nothing, so only the margin of 100 is left.
    EXPECT_FLOAT_EQ(loose.ComputeContentWidth(nullptr), 100.0f);
}

TEST(VScript, MinimizingHidesWhatTheBandHoldsAndRestoringShowsIt) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s);
    s->Update();
    s->SetHeight(200);
    // This script has no owner, so the icon is set by class id to give the minimizing below
    // something to hide.
    s->SetOwnerIcon(QZCID_CAMERA);
    s->UpdateHideIcon(0);
    FakeLinkNode link;
    s->AddLink(link.node);
    VNode* local = s->AddLocalParameter(160, 40, nullptr, VPL_MODE_NAME, 0);
    auto* starterNode = new VNode;
    auto* starter = new VStarter;
    starterNode->SetObject(starter);
    s->SetStarter(starter);
    auto* inner = new VNode;
    inner->SetObject(new VRectangle(7));
    node->AddChild(inner);
    auto button = [&]() {
        return static_cast<VBitmapShape*>(s->FindChildById(VLID_SCRIPT_MINIMIZE)->GetObject())->GetResourceId();
    };
    // Looks the part up without a null check, so use it only for parts that are known to exist.
    auto shown = [&](int id) { return s->FindChildById(id)->IsVisible(); };
    VNode* hide = s->FindChildById(VLID_SCRIPT_HIDEICON);
    ASSERT_NE(hide, nullptr);
    EXPECT_TRUE(hide->GetPosition() == VPointF(120, 40));
    EXPECT_EQ(button(), 25);

    // Passing 0 toggles as well. The button's picture changes with the state, 25 while the band is
    // open and 24 while it is minimized.
    ASSERT_EQ(s->Minimize(0), 0);
    EXPECT_EQ(link.node->IsVisible(), 0);
    EXPECT_EQ(local->IsVisible(), 0);
    EXPECT_EQ(starterNode->IsVisible(), 0);
    EXPECT_EQ(inner->IsVisible(), 0);
    EXPECT_EQ(node->IsVisible(), 1);
    EXPECT_EQ(button(), 24);
    EXPECT_EQ(shown(VLID_SCRIPT_ICON), 0);
    EXPECT_EQ(shown(VLID_SCRIPT_OWNERNAME), 0);
    EXPECT_EQ(shown(VLID_SCRIPT_OWNERICON), 0);
    EXPECT_EQ(shown(VLID_SCRIPT_NAME), 1);
    // Only the first row is left when minimized, so the hide icon moves up from y 40 to 0, level
    // with the name, and returns to 40 on restoring.
    EXPECT_TRUE(hide->GetPosition() == VPointF(120, 0));
    // The height from before minimizing is kept here, and restoring goes back to it.
    EXPECT_FLOAT_EQ(s->GetSavedHeight(), 200.0f);

    ASSERT_EQ(s->Minimize(0), 0);
    EXPECT_EQ(link.node->IsVisible(), 1);
    EXPECT_EQ(local->IsVisible(), 1);
    EXPECT_EQ(starterNode->IsVisible(), 1);
    EXPECT_EQ(inner->IsVisible(), 1);
    EXPECT_EQ(button(), 25);
    EXPECT_EQ(shown(VLID_SCRIPT_OWNERNAME), 1);
    EXPECT_EQ(shown(VLID_SCRIPT_OWNERICON), 1);
    EXPECT_TRUE(hide->GetPosition() == VPointF(120, 40));
    // The links come off before the band goes, because the link's node belongs to the holder
    // above. The starter's node was never added to the band's node and is released by hand.
    s->RemoveAllLinks();
    starterNode->Release();
    node->Release();
}

TEST(VScript, ARebuildMakesEachPartOnceAndAHiddenGraphSaysSo) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s, "Mover");
    s->Update();
    const int parts = s->GetChildCount();
    s->RebuildFromQzBehavior();
    // The parts are reused: a rebuild that added a second name or button would raise this count.
    EXPECT_EQ(s->GetChildCount(), parts);
    auto* name = static_cast<VText*>(s->FindChildById(VLID_SCRIPT_NAME)->GetObject());
    // The name's node stands at x 20, so a width of 120 ends exactly at the left part's edge, 140.
    EXPECT_TRUE(name->GetRect() == VRectF(0, 1, 120, 19));
    EXPECT_EQ(name->GetFontHeight(), 12);
    EXPECT_STREQ(name->GetFace(), "Arial");
    EXPECT_EQ(name->GetColor(), GetUIColor(7));
    EXPECT_EQ(name->GetBackColor(), GetUIColor(1));
    EXPECT_EQ(name->IsCenteredVertically(), 1);
    EXPECT_EQ(name->IsCenteredHorizontally(), 0);
    EXPECT_EQ(name->IsFilled() | name->IsFramed() | name->IsFitted(), 0);
    VNode* buttonNode = s->FindChildById(VLID_SCRIPT_MINIMIZE);
    ASSERT_NE(buttonNode, nullptr);
    auto* button = static_cast<VBitmapShape*>(buttonNode->GetObject());
    EXPECT_EQ(button->GetResourceId(), 25);
    EXPECT_TRUE(button->GetRect() == VRectF(0, 0, 20, 20));
    EXPECT_EQ(button->GetBackColor(), GetUIColor(1));
    EXPECT_TRUE(buttonNode->GetPosition() == VPointF(0, 0));
    // Without an owner the caption says so.
    s->UpdateCaption();
    EXPECT_STREQ(s->FindChildById(VLID_SCRIPT_OWNERNAME)->GetObject()->GetName(), "none");

    s->SetGraphHidden(1);
    s->RebuildFromQzBehavior();
    VNode* noticeNode = s->FindChildById(VLID_SCRIPT_HIDDENNOTICE);
    ASSERT_NE(noticeNode, nullptr);
    auto* notice = static_cast<VText*>(noticeNode->GetObject());
    EXPECT_STREQ(notice->GetText(), "--Hidden script graph--");
    // The width is measured here and not written as a number, because it depends on the font. One
    // unit is added to the text's own width.
    const float width = static_cast<float>(notice->GetTextExtents(1.0f, nullptr).cx) + 20.0f;
    // The notice starts at 160, one unit to the right of the left part.
    EXPECT_TRUE(notice->GetRect() == VRectF(160, 0, 160 + width, 20));
    EXPECT_EQ(notice->GetBackColor(), GetUIColor(2));
    EXPECT_EQ(notice->IsFitted(), 0);

    // A behavior whose owner has no name.
    QzBeObject* holder = CreateQzBeObject(nullptr);
    ASSERT_EQ(holder->AddScript(s->GetQzBehavior()), 0);
    s->SetDefaultName(nullptr);
    EXPECT_STREQ(s->GetName(), "<no named owner> script");
    s->BuildParts();
    EXPECT_NE(s->FindChildById(VLID_SCRIPT_OWNERICON), nullptr);
    node->Release();
}

TEST(VScript, ClicksDoubleClicksAndHoverOnTheParts) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s, "A script whose name is far too long for its column");
    s->Update();
    s->UpdateHideIcon(0);
    // The active child stands for the part under the mouse. The handlers act on it, so each step
    // below sets it first.
    s->SetActiveChild(s->FindChildById(VLID_SCRIPT_HIDEICON));
    EXPECT_EQ(s->OnMouseUp(), 0);
    EXPECT_EQ(s->IsViewMinimized(), 1);
    s->OnMouseUp();
    EXPECT_EQ(s->IsViewMinimized(), 0);

    // A double click on a value box moves it to the next display mode.
    VNode* local = s->AddLocalParameter(160, 40, nullptr, VPL_MODE_NAME, 0);
    s->SetActiveChild(local);
    // The result tells the cases apart: -1100 after a value box has changed its mode, 0 after a
    // name text has toggled the band.
    EXPECT_EQ(s->OnDoubleClick(), -1100);
    EXPECT_EQ(static_cast<VParamLocal*>(local->GetObject())->GetDisplayMode(), VPL_MODE_VALUE);
    // A double click on a name text minimizes the band.
    s->SetActiveChild(s->FindChildById(VLID_SCRIPT_OWNERNAME));
    EXPECT_EQ(s->OnDoubleClick(), 0);
    EXPECT_EQ(s->IsMinimized(), 1);
    // Toggles the band open again, so that the hover checks run on a band at full height.
    s->Minimize(1);

    // A name wider than its column widens while the mouse is over it.
    VNode* nameNode = s->FindChildById(VLID_SCRIPT_NAME);
    auto* name = static_cast<VText*>(nameNode->GetObject());
    s->SetActiveChild(nameNode);
    // The result is 1 only if the text really widened. A leave with nothing to undo gives 0, as
    // the second OnHoverLeave below shows.
    ASSERT_EQ(s->OnHoverEnter(), 1);
    const float wide = static_cast<float>(name->GetTextExtents(1.0f, nullptr).cx) + 20.0f;
    EXPECT_TRUE(name->GetRect() == VRectF(0, 1, wide, 19));
    EXPECT_EQ(name->IsFilled() & name->IsFramed(), 1);
    EXPECT_EQ(name->IsCenteredHorizontally() & name->IsCenteredVertically(), 1);
    EXPECT_EQ(s->OnHoverLeave(), 1);
    EXPECT_TRUE(name->GetRect() == VRectF(0, 1, 120, 19));
    EXPECT_EQ(name->IsFilled() | name->IsFramed(), 0);
    EXPECT_EQ(name->IsCenteredHorizontally() | name->IsCenteredVertically(), 0);
    EXPECT_EQ(s->OnHoverLeave(), 0);
    // The owner's name goes back to its narrower column; a name that fits
    // does not widen.
    VNode* ownerNode = s->FindChildById(VLID_SCRIPT_OWNERNAME);
    auto* owner = static_cast<VText*>(ownerNode->GetObject());
    owner->SetText("An owner with a name much wider than the column");
    s->SetActiveChild(ownerNode);
    ASSERT_EQ(s->OnHoverEnter(), 1);
    s->OnHoverLeave();
    EXPECT_TRUE(owner->GetRect() == VRectF(0, 1, 100, 19));
    owner->SetText("x");
    EXPECT_EQ(s->OnHoverEnter(), 0);
    node->Release();
}

TEST(VScript, ValueBoxesAreRebuiltDownToOpenBehaviors) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s);
    s->Update();
    VNode* value = s->AddLocalParameter(160, 40, nullptr, VPL_MODE_VALUE, 0);
    s->AddLocalParameter(160, 80, nullptr, VPL_MODE_NAME, 0);
    auto* inner = new VNode;
    auto* box = new VBehavior(1);
    inner->SetObject(box);
    QzBehavior* b = CreateQzBehavior("inner");
    b->UseGraph();
    box->SetQzObject(b);
    box->SetRect(0, 0, 100, 100);
    box->Update();
    node->AddChild(inner);
    VNode* innerValue = box->AddLocalParameter(0, 0, nullptr, VPL_MODE_NAMEVALUE, 0);
    CUIKList rebuilt;
    // Only boxes that show a value are collected, in the value and name-with-value modes; the box
    // in plain name mode is left out. The script's own box comes first, then the one inside the
    // open inner behavior.
    EXPECT_TRUE(s->RefreshValueBoxes(&rebuilt));
    ASSERT_EQ(rebuilt.GetCount(), 2);
    EXPECT_EQ(rebuilt.GetHead(), value);
    EXPECT_EQ(rebuilt.GetTail(), innerValue);
    // A minimized behavior is not asked.
    box->Minimize(1);
    // A fresh list, so that the count covers this call alone: the script's own box without the
    // inner one.
    CUIKList again;
    s->RefreshValueBoxes(&again);
    EXPECT_EQ(again.GetCount(), 1);
    node->Release();
}

TEST(VScript, TheLeftPartIsDrawnAtTheViewsLeftEdgeWithItsSeparator) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s, "Drawn");
    s->Update();
    s->SetHeight(160);
    vtest::Canvas canvas(400, 200);
    // The band lies 300 to the right in the graph: its left part is still
    // drawn from the view's left edge, only the vertical scroll applies.
    ASSERT_EQ(s->DrawLeftPart(&canvas.dc, VPointF(0, 10), VPointF(300, 30), 1.0f), 0);
    const COLORREF fill = GetUIColor(1);
    EXPECT_EQ(canvas.At(5, 100), fill);
    EXPECT_EQ(canvas.At(139, 100), fill);
    EXPECT_EQ(canvas.At(5, 10), 0xFFFFFFu);
    // The separator at 140 runs the band's height from its top.
    EXPECT_EQ(canvas.At(140, 25), GetUIColor(7));
    EXPECT_EQ(canvas.At(140, 175), GetUIColor(7));
    EXPECT_EQ(canvas.At(140, 185), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(139, 185), 0xFFFFFFu);
    // The script's name is written in its cell of the left part, and the
    // caption is brought up to date.
    EXPECT_GT(canvas.CountNot(fill, 20, 21, 139, 39), 0);
    EXPECT_STREQ(s->FindChildById(VLID_SCRIPT_OWNERNAME)->GetObject()->GetName(), "none");
    // On paper without bitmaps the icon's cell stays empty while the name is
    // still written; with bitmaps the icon is printed too.
    for (int bitmaps : {0, 1}) {
        SchematicPrintSwitches.printing = 1;
        SchematicPrintSwitches.printBitmaps = bitmaps;
        // The checks count pixels that differ from the fill colour, so the left part has to be
        // filled on paper as it is on screen.
        SchematicPrintSwitches.fillScriptLeftPart = 1;
        canvas.Clear(0xFFFFFF);
        s->DrawLeftPart(&canvas.dc, VPointF(0, 10), VPointF(300, 30), 1.0f);
        // A fresh record resets the global switches straight after drawing, before any check and
        // before the next test draws.
        SchematicPrintSwitches = SchematicPrintSwitchesRecord();
        EXPECT_GT(canvas.CountNot(fill, 20, 21, 139, 39), 0) << bitmaps;
        // The icon stands 40 below the band's top, so its cell begins at 60 on the canvas.
        EXPECT_EQ(canvas.CountNot(fill, 20, 60, 72, 100) > 0, bitmaps == 1);
    }
    // At half size the separator stands at 70.
    canvas.Clear(0xFFFFFF);
    // Both directions scale: the separator moves from 140 to 70, and the height of 160 becomes 80,
    // so 75 is still on the line and 85 is past it.
    s->DrawLeftPart(&canvas.dc, VPointF(0, 0), VPointF(0, 0), 0.5f);
    EXPECT_EQ(canvas.At(70, 75), GetUIColor(7));
    EXPECT_EQ(canvas.At(70, 85), 0xFFFFFFu);
    node->Release();
}

TEST(VScript, ASnapshotIsStretchedToItsCellUnlessItFits) {
    App app;
    app.WithStatusBar();
    VScript* s = nullptr;
    VNode* node = MakeScript(&s);
    s->Update();
    // Makes a bitmap to be handed to SetSnapshot. The test does not delete it afterwards.
    auto bitmap = [](int w, int h) {
        auto* b = new CBitmap;
        b->CreateBitmap(w, h, 1, 32, nullptr);
        return b;
    };
    auto size = [](CBitmap* b) {
        BITMAP info{};
        b->GetBitmap(&info);
        return std::make_pair(static_cast<int>(info.bmWidth), static_cast<int>(info.bmHeight));
    };
    CBitmap* fits = bitmap(kScriptSnapshotWidth, kScriptSnapshotHeight);
    s->SetSnapshot(fits);
    // A bitmap that already has the cell's size is kept as the very same object. One of another
    // size is replaced by a stretched copy.
    EXPECT_EQ(s->HasSnapshot(), fits);
    EXPECT_EQ(s->ShowsDefaultIcon(), 0);
    EXPECT_TRUE(s->FindChildById(VLID_SCRIPT_ICON)->GetPosition() == VPointF(20, 40));
    // Stretching borrows the main window's context.
    app.mainFrame = &app.top;
    app.host.mainFrame = &app.top;
    s->SetSnapshot(bitmap(10, 10));
    ASSERT_NE(s->HasSnapshot(), nullptr);
    EXPECT_EQ(size(s->HasSnapshot()), std::make_pair(kScriptSnapshotWidth, kScriptSnapshotHeight));
    // A null snapshot brings back the default icon.
    s->SetSnapshot(nullptr);
    EXPECT_EQ(s->HasSnapshot(), nullptr);
    EXPECT_EQ(s->ShowsDefaultIcon(), 1);
    EXPECT_EQ(static_cast<VBitmapShape*>(s->FindChildById(VLID_SCRIPT_ICON)->GetObject())->GetResourceId(), 835);
    // Without that window the copy fails and the cell shows nothing.
    app.mainFrame = nullptr;
    app.host.mainFrame = nullptr;
    s->SetSnapshot(bitmap(10, 10));
    // A failed copy is a third state, with neither a snapshot nor the default icon. It differs
    // from passing null, and the user is told through the message checked below.
    EXPECT_EQ(s->ShowsDefaultIcon(), 0);
    EXPECT_EQ(s->HasSnapshot(), nullptr);
    EXPECT_NE(app.Lines().find("Resources low, you should save your level & quit"), std::string::npos);
    node->Release();
}

TEST(VScript, TheOwnerIconTheHideIconAndTheOwnersSelection) {
    App app;
    auto* listener = new Listener;
    for (std::uint32_t id : {29u, 30u, 38u}) app.center->AddObserver(listener, id);
    VScript* s = nullptr;
    VNode* node = MakeScript(&s);
    s->Update();
    // Without an owner a click on the owner's name selects nothing.
    s->SetActiveChild(s->FindChildById(VLID_SCRIPT_OWNERNAME));
    s->OnMouseUp();
    EXPECT_TRUE(listener->heard.empty());

    QzBeObject* holder = CreateQzBeObject("Holder");
    ASSERT_EQ(holder->AddScript(s->GetQzBehavior()), 0);
    // The owner's icon is looked up after the parts are built again, now that the behavior belongs
    // to an object.
    s->BuildParts();
    VNode* iconNode = s->FindChildById(VLID_SCRIPT_OWNERICON);
    ASSERT_NE(iconNode, nullptr);
    auto* icon = static_cast<VBitmapShape*>(iconNode->GetObject());
    EXPECT_EQ(icon->GetIcon(), ClassIDToIconIndex(holder->GetClassID()));
    EXPECT_TRUE(iconNode->GetPosition() == VPointF(20, 20));
    EXPECT_EQ(iconNode->IsPickable(), 0);
    s->SetOwnerIcon(QZCID_CAMERA);
    // The same shape shows the new picture, so SetOwnerIcon changes the existing part and the
    // pointer taken above stays good.
    EXPECT_EQ(icon->GetIcon(), ClassIDToIconIndex(QZCID_CAMERA));
    // With one, the click announces the new selection.
    s->SetActiveChild(s->FindChildById(VLID_SCRIPT_OWNERNAME));
    s->OnMouseUp();
    ASSERT_EQ(listener->heard.size(), 1u);
    EXPECT_EQ(listener->heard[0].first, 38u);

    // The hide icon follows the view's flag, and tells the views.
    listener->heard.clear();
    s->UpdateHideIcon(1);
    VNode* hideNode = s->FindChildById(VLID_SCRIPT_HIDEICON);
    ASSERT_NE(hideNode, nullptr);
    auto* hide = static_cast<VBitmapShape*>(hideNode->GetObject());
    EXPECT_EQ(hide->GetResourceId(), 32);
    EXPECT_EQ(hide->GetBackColor(), GetUIColor(1));
    s->SetViewMinimized(1);
    s->UpdateHideIcon(1);
    EXPECT_EQ(hide->GetResourceId(), 33);
    s->UpdateHideIcon(0);
    using Heard = std::pair<std::uint32_t, void*>;
    // Three calls leave a single pair, in this order: 29 with the band's node, then 30 without
    // data. Not every update of the icon is announced.
    EXPECT_EQ(listener->heard, (std::vector<Heard>{{29u, node}, {30u, nullptr}}));
    listener->Release();
    node->Release();
}

TEST(VScript, DrawingHighlightNamingAndTheAutomaticFit) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s);
    s->Update();
    VNode* local = s->AddLocalParameter(160, 40, nullptr, VPL_MODE_NAME, 0);
    // The band itself draws only its local boxes; its left part is drawn
    // apart.
    vtest::Canvas canvas(400, 200);
    EXPECT_EQ(s->Draw(&canvas.dc, VPointF(0, 0), VPointF(0, 0), 1.0f), 0);
    EXPECT_EQ(canvas.CountNot(0xFFFFFF, 0, 0, 140, 200), 0);
    EXPECT_GT(canvas.CountNot(0xFFFFFF, 160, 40, 260, 60), 0);
    // Highlighting leaves the local boxes alone.
    s->SetHighlight(true);
    EXPECT_TRUE(s->FindChildById(VLID_SCRIPT_NAME)->GetObject()->IsHighlighted());
    EXPECT_FALSE(local->GetObject()->IsHighlighted());
    s->SetHighlight(false);
    // The new name reaches both the mirrored behavior and the text in the left part.
    s->SetName("Renamed");
    EXPECT_STREQ(s->GetQzBehavior()->GetName(), "Renamed");
    EXPECT_STREQ(static_cast<VText*>(s->FindChildById(VLID_SCRIPT_NAME)->GetObject())->GetText(), "Renamed");
    // With automatic fitting the band also shrinks to its contents.
    s->SetHeight(300);
    // With automatic fitting off, FitHeight leaves a band that is taller than it needs to be as it
    // is.
    s->FitHeight();
    EXPECT_FLOAT_EQ(s->GetHeight(), 300.0f);
    theSchematicSettings.autoResizeScripts = 1;
    s->FitHeight();
    theSchematicSettings.autoResizeScripts = 0;
    EXPECT_FLOAT_EQ(s->GetHeight(), s->GetMinHeight());
    // A node left of the graph's start measures from 0.
    auto* left = new VNode;
    left->SetObject(new VRectangle(7));
    left->GetObject()->SetRect(VRectF(0, 0, 10, 10));
    left->SetPosition(VPointF(-300, 0));
    // Given a node, the width is measured from that node alone, so the local box at 160 does not
    // count. The node's right edge at -290 is taken as 0, which leaves the margin of 100.
    EXPECT_FLOAT_EQ(s->ComputeContentWidth(left), 100.0f);
    left->Release();
    node->Release();
}

// A script built before it mirrors a behavior shows "no name" as its name.
TEST(VScript, AScriptWithoutItsBehaviorReadsNoName) {
    App app;
    // Built by hand because MakeScript would attach a behavior, and BuildParts has to manage here
    // without one.
    auto* node = new VNode;
    auto* s = new VScript(9);
    node->SetObject(s);
    s->BuildParts();
    VNode* name = s->FindChildById(VLID_SCRIPT_NAME);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(static_cast<VText*>(name->GetObject())->GetText(), "no name");
    node->Release();
}
