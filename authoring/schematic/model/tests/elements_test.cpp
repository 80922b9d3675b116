// Elements and nodes: the colour machine of highlight and selection, node
// trees, snapping positions, visibility, the engine-id map, isolation, and
// the deletion notice of parameter elements.
#include <gtest/gtest.h>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "model_fixture.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VGrid.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VShapes.h"

using vtest::App;

// Each block starts from a fresh rectangle, so no colour carries over from the block before. The
// pen shown follows a precedence: highlight over selection over the element's own colour.
TEST(VObject, HighlightAndSelectionRestoreTheRightColours) {
    App app;
    ASSERT_EQ(app.initialized, 1);
    // These are the resting fill and pen of a rectangle whose colours were never set; the blocks
    // return to them once highlight and selection are gone.
    const COLORREF back = GetUIColor(2), pen = GetUIColor(7);
    {  // select, highlight, unhighlight
        VRectangle r;
        EXPECT_EQ(r.SetSelected(true), 0);
        // A COLORREF is laid out as 0x00BBGGRR, so this is pure red.
        EXPECT_EQ(r.GetColor(), 0x0000FFu);
        EXPECT_EQ(r.SetHighlight(true), 0);
        EXPECT_EQ(r.GetColor(), GetUIColor(0));
        EXPECT_EQ(r.SetHighlight(false), 1);
        EXPECT_EQ(r.GetColor(), 0x0000FFu);
        EXPECT_EQ(r.GetBackColor(), back);
        // The results tell the calls apart: 0 for switching a state on, 1 for taking the highlight
        // off, and 2 here, where the element is selected already and nothing changes.
        EXPECT_EQ(r.SetSelected(true), 2);
        r.SetSelected(false);
        EXPECT_EQ(r.GetColor(), pen);
    }
    {  // highlight, select, unhighlight
        VRectangle r;
        r.SetHighlight(true);
        EXPECT_EQ(r.GetBackColor(), GetUIColor(3));
        r.SetSelected(true);
        r.SetHighlight(false);
        EXPECT_EQ(r.GetColor(), 0x0000FFu);
        EXPECT_EQ(r.GetBackColor(), back);
    }
    {  // a colour set while highlighted shows when the highlight goes
        VRectangle r;
        r.SetHighlight(true);
        r.SetColor(0x123456);
        EXPECT_EQ(r.GetColor(), GetUIColor(0));
        r.SetHighlight(false);
        EXPECT_EQ(r.GetColor(), 0x123456u);
    }
    {  // selecting and unselecting a highlighted element keeps the highlight
        VRectangle r;
        r.SetBackColor(0x0A0B0C);
        r.SetHighlight(true);
        // Unlike the pen in the block before, a fill set under the highlight is dropped. Both
        // writes of 0x010203 are lost, and 0x0A0B0C, set before the highlight, comes back at the
        // end. Each change of selection also puts the highlight's fill back over the write.
        r.SetBackColor(0x010203);
        r.SetSelected(true);
        EXPECT_EQ(r.GetColor(), GetUIColor(0));
        EXPECT_EQ(r.GetBackColor(), GetUIColor(3));
        r.SetBackColor(0x010203);
        r.SetSelected(false);
        EXPECT_EQ(r.GetColor(), GetUIColor(0));
        EXPECT_EQ(r.GetBackColor(), GetUIColor(3));
        r.SetHighlight(false);
        EXPECT_EQ(r.GetBackColor(), 0x0A0B0Cu);
    }
    {  // a fill set while selected goes with the selection
        VRectangle r;
        r.SetSelected(true);
        r.SetBackColor(0x0A0B0C);
        r.SetSelected(false);
        EXPECT_EQ(r.GetBackColor(), back);
        EXPECT_EQ(r.GetColor(), pen);
    }
}

TEST(VObject, NamesFollowTheMirroredEngineObject) {
    App app;
    QzBehavior* b = CreateQzBehavior("first");
    VRectangle r;
    // Without an engine object the name is null, not an empty string, and the class id is 0.
    EXPECT_EQ(r.GetName(), nullptr);
    EXPECT_EQ(r.GetQzClassID(), 0);
    r.SetQzObject(b);
    EXPECT_STREQ(r.GetName(), "first");
    // The name is read back from the behavior itself, so the element has to write through to it.
    r.SetName("second");
    EXPECT_STREQ(b->GetName(), "second");
    EXPECT_EQ(r.GetQzClassID(), 8);
    // An id that resolves to no object: the lookup gives null, while GetNameString still gives an
    // empty string that can be compared.
    r.SetQzID(0x7FFFFFF0);
    EXPECT_EQ(r.GetQzObject(), nullptr);
    EXPECT_STREQ(r.GetNameString(), "");
    // By now the element holds only the dead id, so the call has no object to destroy and must
    // still reset the id to 0.
    r.DestroyQzObject();
    EXPECT_EQ(r.GetQzID(), 0u);
}

TEST(VNode, PinsKeepTheirXUnderSetPositionAndSnapBothUnderOffset) {
    App app;
    VGrid grid;
    grid.SetSnapping(1);
    auto* node = new VNode;
    auto* pin = new VBehaviorIO;
    pin->SetInput();
    node->SetObject(pin);
    node->SetGrid(&grid);
    // With a spacing of 20, y = 27 goes to the nearest line, 20, while x = 13 stays as given.
    VPointF p = node->SetPosition(VPointF(13, 27));
    EXPECT_FLOAT_EQ(p.x, 13.0f);
    EXPECT_FLOAT_EQ(p.y, 20.0f);
    // The offset leads to (14, 21), and this time both axes snap, which gives (20, 20).
    node->Offset(1, 1);
    EXPECT_FLOAT_EQ(node->GetPosition().x, 20.0f);
    EXPECT_FLOAT_EQ(node->GetPosition().y, 20.0f);

    // A control point goes to the centre of a fifth-of-a-unit cell, and the
    // grid keeps its own spacing.
    auto* point = new VNode;
    point->SetObject(new VFilledRect);
    point->SetGrid(&grid);
    // A fifth of 20 is a cell of 4: 13 lies in 12..16 with its centre at 14, and 27 in 24..28 with
    // its centre at 26.
    EXPECT_TRUE(point->SetPosition(VPointF(13, 27)) == VPointF(14, 26));
    float sx = 0, sy = 0;
    // The three nodes share this one grid, so a finer spacing left behind by the control point
    // would change how the box below snaps.
    grid.GetSpacing(&sx, &sy);
    EXPECT_FLOAT_EQ(sx, 20.0f);
    EXPECT_FLOAT_EQ(sy, 20.0f);
    point->Release();

    // Any other element snaps both ways; children follow the snapped move.
    auto* box = new VNode;
    box->SetObject(new VRectangle);
    box->SetGrid(&grid);
    auto* child = new VNode;
    child->SetObject(new VRectangle);
    EXPECT_EQ(box->AddChild(child), 0);
    EXPECT_EQ(box->AddChild(child), -1010);
    // 27 goes to 20 and 33 to 40. The child ends at (20, 40) as well, so it was moved by the
    // snapped distance and not by the one asked for.
    box->SetPosition(VPointF(27, 33));
    EXPECT_FLOAT_EQ(box->GetPosition().x, 20.0f);
    EXPECT_FLOAT_EQ(child->GetPosition().x, 20.0f);
    EXPECT_FLOAT_EQ(child->GetPosition().y, 40.0f);
    // A move that the snap takes back moves the children by nothing.
    box->Offset(3, 4);
    // (23, 44) snaps back to (20, 40); children moved by the raw (3, 4) would drift away from
    // their parent.
    EXPECT_TRUE(box->GetPosition() == VPointF(20, 40));
    EXPECT_TRUE(child->GetPosition() == VPointF(20, 40));
    EXPECT_EQ(box->RemoveChild(node), -1011);
    // The child is released while still in the box, and has to leave its parent's list by itself.
    EXPECT_EQ(child->Release(), 0);
    EXPECT_EQ(box->GetChildCount(), 0);
    box->Release();
    node->Release();
}

TEST(VNode, KindTestsVisibilityAndFront) {
    App app;
    auto* a = new VNode;
    EXPECT_TRUE(IsVNodeKindOf(a, 268));
    // A bare node answers to its own kind, 268, but to 257 only once it carries an element.
    EXPECT_FALSE(IsVNodeKindOf(a, 257));
    a->SetObject(new VRectangle);
    EXPECT_TRUE(IsVNodeKindOf(a, 257));
    EXPECT_FALSE(IsVNodeKindOf(app.center, 257));
    auto* b = new VNode;
    b->SetObject(new VRectangle);
    auto* c = new VNode;
    c->SetObject(new VRectangle);
    a->AddChild(b);
    a->AddChild(c);
    // The front is the end of the child list. The result is 1 even for c, which is there already,
    // and 0 below for a node without a parent.
    EXPECT_EQ(c->BringToFront(), 1);
    EXPECT_EQ(b->BringToFront(), 1);
    EXPECT_EQ(a->GetChild(1), b);
    EXPECT_EQ(a->BringToFront(), 0);
    b->SetVisibilityFixed(true);
    // The second argument carries the change down to the children; b is passed over because its
    // visibility is fixed.
    EXPECT_EQ(a->SetVisible(false, true, nullptr), 1);
    EXPECT_EQ(b->IsVisible(), 1);
    EXPECT_EQ(c->IsVisible(), 0);
    EXPECT_TRUE(c->IsDescendantOf(a));
    EXPECT_EQ(c->GetTopParent(0), a);
    b->Release();
    c->Release();
    a->Release();
}

TEST(VNodeMap, EntriesComeAndGoWithTheirNodes) {
    App app;
    InitQzNodeMap();
    QzBehavior* b = CreateQzBehavior("mapped");
    auto* first = vtest::MakeContainer("unused");
    auto* second = new VNode;
    SetNodeForQzObject(b, first);
    // A second node for the same behavior replaces the first, and setting null removes the entry.
    SetNodeForQzObject(b, second);
    EXPECT_EQ(GetNodeFromQzObject(b), second);
    SetNodeForQzObject(b, nullptr);
    EXPECT_EQ(GetNodeFromQzID(b->GetID()), nullptr);
    second->Release();
    first->Release();
    ClearQzNodeMap();
    EXPECT_EQ(GetQzNodeMapCount(), 0);
}

TEST(VIsolation, HidesAroundTheKeptNodeAndRestoresWhatItHid) {
    App app;
    auto* top = new VNode;
    top->SetObject(new VRectangle);
    auto* kept = new VNode;
    kept->SetObject(new VRectangle);
    auto* other = new VNode;
    other->SetObject(new VRectangle);
    auto* gone = new VNode;
    gone->SetObject(new VRectangle);
    top->AddChild(kept);
    top->AddChild(other);
    top->AddChild(gone);
    HideForIsolation(top, kept);
    EXPECT_EQ(kept->IsVisible(), 1);
    EXPECT_EQ(other->IsVisible(), 0);
    EXPECT_EQ(top->IsVisible(), 0);
    // The three are other, gone and top: the parent of the kept node is hidden and listed too,
    // while the kept node stays visible.
    EXPECT_EQ(GetIsolatedNodeCount(), 3);
    // A listed node goes away before the restore, which must then manage with the two that remain.
    gone->Release();
    RestoreIsolatedNodes();
    EXPECT_EQ(other->IsVisible(), 1);
    EXPECT_EQ(top->IsVisible(), 1);
    EXPECT_EQ(GetIsolatedNodeCount(), 0);
    kept->Release();
    other->Release();
    top->Release();
}

// A script stays shown around an isolated node, and what was hidden before
// the isolation is neither listed nor shown again after it.
TEST(VIsolation, ScriptsStayAndWhatWasHiddenStaysHidden) {
    App app;
    auto* script = new VNode;
    script->SetObject(new VScript(9));
    auto* kept = new VNode;
    kept->SetObject(new VRectangle);
    auto* hidden = new VNode;
    hidden->SetObject(new VRectangle);
    auto* other = new VNode;
    other->SetObject(new VRectangle);
    for (VNode* n : {kept, hidden, other}) script->AddChild(n);
    hidden->SetVisible(false, false, nullptr);
    // The script's links go with the isolation too.
    vtest::FakeLink* fake = nullptr;
    VNode* link = vtest::MakeLink(&fake);
    // The link is not a child of the script, so the isolation can reach it only through the
    // script's link list.
    static_cast<VParamAble*>(script->GetObject())->AddLink(link);
    HideForIsolation(script, kept);
    EXPECT_EQ(script->IsVisible(), 1);
    EXPECT_EQ(other->IsVisible(), 0);
    EXPECT_EQ(link->IsVisible(), 0);
    // Only other and the link count: the script stays shown, kept is the isolated node, and hidden
    // was out of sight before.
    EXPECT_EQ(GetIsolatedNodeCount(), 2);
    RestoreIsolatedNodes();
    EXPECT_EQ(other->IsVisible(), 1);
    EXPECT_EQ(link->IsVisible(), 1);
    EXPECT_EQ(hidden->IsVisible(), 0);
    // The link is taken off the script's list before its release, so that the list does not keep a
    // node that is gone.
    static_cast<VParamAble*>(script->GetObject())->RemoveLink(link);
    link->Release();
    script->Release();
}

namespace {

// Records what a `ShortcutElementDeleted` carries while it is delivered.
class DeletionWatcher : public CUIKNotificationReceiver {
public:
    int ReceiveNotification(CUIKNotification* n) override {
        auto* node = static_cast<VNode*>(n->GetData());
        ++heard;
        // The order of the tests matters: the node and its element must exist, and the type must
        // match, before the cast to VParamLocal is valid.
        elementWhole = node && node->GetObject() && node->GetObject()->GetType() == VT_PARAMLOCAL &&
                       static_cast<VParamLocal*>(node->GetObject())->IsShortcut();
        return 0;
    }
    int heard = 0;
    bool elementWhole = false;
};

}  // namespace

TEST(VParam, TheDeletionNoticeCarriesTheNodeWhileItsElementIsWhole) {
    App app;
    auto* watcher = new DeletionWatcher;
    app.center->AddObserver(watcher, 65);
    QzParameterOut* source = CreateQzParameterOut("source", QZPARAM_INTEGER);
    ASSERT_NE(source, nullptr);
    // The box mirrors the parameter and also names it as its source, which makes it the shortcut
    // the watcher looks for.
    auto makeShortcut = [&]() {
        auto* node = new VNode;
        auto* box = new VParamLocal(0x6000);
        node->SetObject(box);
        box->SetQzObject(source);
        box->SetSourceQzObject(source);
        return node;
    };
    // The count is checked right after the release, so the notice has to be delivered during it
    // and not queued.
    makeShortcut()->Release();
    EXPECT_EQ(watcher->heard, 1);
    EXPECT_TRUE(watcher->elementWhole);
    // Nothing while the view is being cleared.
    SetSchematicClearing(1);
    makeShortcut()->Release();
    // The flag is global and must be back at 0 here, or the plain box below would stay silent for
    // the wrong reason.
    SetSchematicClearing(0);
    EXPECT_EQ(watcher->heard, 1);
    // Nor for a box that neither is nor has shortcuts.
    auto* plain = new VNode;
    plain->SetObject(new VParamLocal(0x5000));
    plain->GetObject()->SetQzObject(source);
    plain->Release();
    EXPECT_EQ(watcher->heard, 1);
    watcher->Release();
}
