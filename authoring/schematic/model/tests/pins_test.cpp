// Parameter pins and shortcuts: marks that follow the shortcut list, twin
// chains and name propagation over engine parameters, arrow stems, and the
// shapes of the three pin kinds.
#include <gtest/gtest.h>

#include <vector>

#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "model_fixture.h"
#include "Qz2/QzParameterOperation.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamOp.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VShapes.h"

using vtest::App;

namespace {

template <class Pin>
VNode* MakePin(int localId, QzObject* parameter) {
    auto* node = new VNode;
    auto* pin = new Pin(localId);
    node->SetObject(pin);
    pin->SetQzObject(parameter);
    return node;
}

VParamPin* PinOf(VNode* n) { return static_cast<VParamPin*>(n->GetObject()); }

// A new behavior IO pin of one side, its links counted before its arrow is built.
VNode* MakeIOPin(bool input, int links) {
    auto* node = new VNode;
    auto* pin = new VBehaviorIO(0x1000);
    node->SetObject(pin);
    if (input)
        pin->SetInput();
    else
        pin->SetOutput();
    for (int i = 0; i < links; ++i) pin->IncrementLinkCount();
    pin->BuildShape(0);
    return node;
}

VShape* ArrowOf(VNode* pin) {
    VNode* n = static_cast<VComposite*>(pin->GetObject())->FindChildById(VLID_IOSHAPE);
    return n ? static_cast<VShape*>(n->GetObject()) : nullptr;
}

}  // namespace

TEST(VParam, ShortcutMarkStaysUntilTheLastEntryGoes) {
    App app;
    QzParameterOut* p = CreateQzParameterOut("out", QZPARAM_INTEGER);
    VNode* source = MakePin<VParamOut>(0x4000, p);
    PinOf(source)->BuildShape(0);
    VNode* shortcut = MakePin<VParamLocal>(0x6000, p);
    auto* box = static_cast<VParamLocal*>(shortcut->GetObject());
    box->SetSource(source);
    EXPECT_TRUE(box->IsShortcut());
    EXPECT_EQ(box->GetSourceNode(), source);
    EXPECT_EQ(box->GetSourceType(), VT_PARAMOUT);

    auto* out = PinOf(source);
    out->AddShortcut(shortcut);
    out->AddShortcut(shortcut);
    EXPECT_EQ(out->GetShortcutIdCount(), 2);
    ASSERT_NE(out->FindChildById(VLID_SHORTCUT_MARK), nullptr);
    out->RemoveShortcut(shortcut);
    EXPECT_NE(out->FindChildById(VLID_SHORTCUT_MARK), nullptr);
    EXPECT_TRUE(out->HasShortcuts());
    out->RemoveShortcut(shortcut);
    EXPECT_EQ(out->FindChildById(VLID_SHORTCUT_MARK), nullptr);
    // A shortcut has no shortcuts of its own.
    box->AddShortcut(source);
    EXPECT_FALSE(box->HasShortcuts());

    // Stale ids are purged when the list is read.
    out->AddShortcut(shortcut);
    VNode* other = MakePin<VParamLocal>(0x6001, p);
    out->AddShortcut(other);
    other->Release();
    CUIKList live;
    out->GetShortcutNodes(&live);
    EXPECT_EQ(live.GetCount(), 1);
    EXPECT_EQ(out->GetShortcutIdCount(), 1);
    out->RemoveAllShortcuts();
    EXPECT_NE(out->FindChildById(VLID_SHORTCUT_MARK), nullptr);

    EXPECT_EQ(out->SetBreakpoint(), 1);
    EXPECT_EQ(out->SetBreakpoint(), 0);
    ASSERT_NE(out->FindChildById(VLID_BREAKPOINT_MARK), nullptr);
    out->ClearBreakpoint();
    EXPECT_EQ(out->FindChildById(VLID_BREAKPOINT_MARK), nullptr);
    shortcut->Release();
    source->Release();
}

// The breakpoint mark of an output pin stands at the foot of the pin's band;
// when the arrow is built again the other way round, the mark goes with it.
TEST(VParamPin, AnOutputPinsBreakpointMarkFollowsARebuiltArrow) {
    App app;
    VNode* node = MakePin<VParamOut>(0x4000, nullptr);
    VParamPin* out = PinOf(node);
    out->BuildShape(0);
    out->SetBreakpoint();
    const float w = static_cast<float>(GetSchematicSmallIconSize());
    VNode* mark = out->FindChildById(VLID_BREAKPOINT_MARK);
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->GetPosition() == VPointF(0, out->GetRect().bottom - w));
    const float before = out->GetRect().bottom;
    out->BuildShape(1);
    ASSERT_NE(out->GetRect().bottom, before) << "the band moves with the arrow";
    ASSERT_EQ(out->FindChildById(VLID_BREAKPOINT_MARK), mark);
    EXPECT_TRUE(mark->GetPosition() == VPointF(0, out->GetRect().bottom - w));
    node->Release();
}

TEST(VParamPin, PropagateNameRenamesBothEndsOfATwinChain) {
    App app;
    QzParameterOut* a = CreateQzParameterOut("inner", QZPARAM_INTEGER);
    QzParameterOut* b = CreateQzParameterOut("middle", QZPARAM_INTEGER);
    QzParameterOut* c = CreateQzParameterOut("outer", QZPARAM_INTEGER);
    VNode* inner = MakePin<VParamOut>(0x4000, a);
    VNode* middle = MakePin<VParamOut>(0x4000, b);
    VNode* outer = MakePin<VParamOut>(0x4000, c);
    PinOf(inner)->SetTwin(middle);
    PinOf(middle)->SetTwinSource(inner);
    PinOf(middle)->SetTwin(outer);
    PinOf(outer)->SetTwinSource(middle);
    PinOf(middle)->SetName("speed");
    PinOf(middle)->PropagateName();
    EXPECT_STREQ(a->GetName(), "speed");
    EXPECT_STREQ(c->GetName(), "speed");
    // An exported pin takes no new link; deleting its copy clears the twin.
    EXPECT_FALSE(PinOf(middle)->CanAcceptLink());
    outer->Release();
    EXPECT_FALSE(PinOf(middle)->HasTwin());
    EXPECT_TRUE(PinOf(middle)->CanAcceptLink());
    inner->Release();
    EXPECT_FALSE(PinOf(middle)->HasTwinSource());
    middle->Release();
}

// Whichever end of a pair is set, both name each other: the pin that goes
// first leaves its partner pointing at nothing.
TEST(VParamPin, EitherEndOfATwinPairSetsBothAndTheFirstGoneIsForgotten) {
    App app;
    struct Case {
        const char* what;
        bool setOnCopy;  // the copy names its source, else the pin names its copy
        bool copyGoesFirst;
    };
    const Case cases[] = {
        {"copy names source, source goes", true, false},
        {"copy names source, copy goes", true, true},
        {"pin names copy, source goes", false, false},
        {"pin names copy, copy goes", false, true},
    };
    for (const Case& c : cases) {
        VNode* pin = MakePin<VParamIn>(0x3000, nullptr);
        VNode* copy = MakePin<VParamIn>(0x3000, nullptr);
        if (c.setOnCopy)
            PinOf(copy)->SetTwinSource(pin);
        else
            PinOf(pin)->SetTwin(copy);
        EXPECT_EQ(PinOf(pin)->GetTwin(), copy) << c.what;
        EXPECT_EQ(PinOf(copy)->GetTwinSource(), pin) << c.what;
        VNode* gone = c.copyGoesFirst ? copy : pin;
        VNode* kept = c.copyGoesFirst ? pin : copy;
        gone->Release();
        EXPECT_FALSE(PinOf(kept)->HasTwin()) << c.what;
        EXPECT_FALSE(PinOf(kept)->HasTwinSource()) << c.what;
        kept->Release();
    }
}

// A copy given another source lets go of the first; the first keeps no twin.
TEST(VParamPin, ANewTwinSourceLetsGoOfTheOldOne) {
    App app;
    VNode* first = MakePin<VParamIn>(0x3000, nullptr);
    VNode* second = MakePin<VParamIn>(0x3001, nullptr);
    VNode* copy = MakePin<VParamIn>(0x3000, nullptr);
    PinOf(copy)->SetTwinSource(first);
    PinOf(copy)->SetTwinSource(second);
    EXPECT_FALSE(PinOf(first)->HasTwin());
    EXPECT_EQ(PinOf(second)->GetTwin(), copy);
    // The first pin, gone now, touches nothing of the pair.
    first->Release();
    EXPECT_EQ(PinOf(copy)->GetTwinSource(), second);
    PinOf(copy)->SetTwinSource(nullptr);
    EXPECT_FALSE(PinOf(second)->HasTwin());
    for (VNode* n : {second, copy}) n->Release();
}

TEST(VParamPin, ShapesStemsAndSuppression) {
    App app;
    VNode* node = MakePin<VParamOut>(0x4000, nullptr);
    auto* out = PinOf(node);
    out->BuildShape(1);
    EXPECT_TRUE(out->GetRect() == VRectF(0, 13, 20, 20));
    auto* shape = static_cast<VShape*>(out->FindChildById(VLID_PINSHAPE)->GetObject());
    EXPECT_TRUE(shape->GetPoint(1) == VPointF(7, 18));
    EXPECT_EQ(shape->GetBackColor(), GetUIColor(1));
    // Unlinked, the arrow is its head alone: no stem.
    EXPECT_EQ(shape->GetSegmentCount(), 3);
    EXPECT_FALSE(shape->HasSegment(4, 5));
    out->AddLinkRef();
    out->AddLinkRef();
    out->ReleaseLinkRef();
    EXPECT_TRUE(shape->HasSegment(4, 5));
    out->ReleaseLinkRef();
    EXPECT_FALSE(shape->HasSegment(4, 5));
    out->BuildShape(0);
    EXPECT_TRUE(shape->GetPoint(1) == VPointF(7, 1));
    // Suppressed: the geometry stays, the orientation follows, marks come.
    out->SetShapeSuppressed(1);
    out->SetBreakpoint();
    out->BuildShape(1);
    EXPECT_EQ(out->IsAtBottom(), 1);
    EXPECT_TRUE(shape->GetPoint(1) == VPointF(7, 1));
    EXPECT_NE(out->FindChildById(VLID_BREAKPOINT_MARK), nullptr);
    node->Release();

    // A pin that counts links before its arrow is built gets the stem with it.
    VNode* linked = MakePin<VParamOut>(0x4001, nullptr);
    PinOf(linked)->AddLinkRef();
    PinOf(linked)->BuildShape(0);
    EXPECT_TRUE(static_cast<VShape*>(PinOf(linked)->FindChildById(VLID_PINSHAPE)->GetObject())->HasSegment(4, 5));
    linked->Release();

    VNode* in = MakePin<VParamIn>(0x3000, nullptr);
    PinOf(in)->BuildShape(0);
    EXPECT_TRUE(PinOf(in)->GetRect() == VRectF(0, 0, 20, 7));
    PinOf(in)->BuildShape(1);
    EXPECT_TRUE(PinOf(in)->GetRect() == VRectF(0, 13, 20, 20));
    in->Release();

    VNode* target = MakePin<VParamTarget>(96, nullptr);
    PinOf(target)->BuildShape(0);
    EXPECT_TRUE(PinOf(target)->FindChildById(0x106)->GetObject()->GetRect() == VRectF(7, 12, 13, 18));
    EXPECT_TRUE(PinOf(target)->FindChildById(0x107)->GetObject()->GetRect() == VRectF(7, 22, 13, 28));
    target->Release();
}

TEST(VBehaviorIO, ArrowsFollowTheSideTheStemAndTheLayoutUnit) {
    App app;
    const float unit = VManager::GetUnitX();
    const float v = VManager::GetUnitY();
    struct Case {
        const char* what;
        bool input;
        int links;  // before the arrow is built
        float u;
        VPointF tip;      // point 3
        VPointF stemEnd;  // point 7
        int segments;
    };
    const Case cases[] = {
        {"an input", true, 0, unit, {unit + 3, v / 2}, {unit - 3, v / 2}, 5},
        {"a linked input", true, 1, unit, {unit + 3, v / 2}, {unit - 3, v / 2}, 6},
        {"an output", false, 0, unit, {3, v / 2}, {unit / 2, v / 2}, 5},
        {"a linked output", false, 2, unit, {3, v / 2}, {unit / 2, v / 2}, 6},
        {"an input at a new unit", true, 0, unit + 10, {unit + 13, v / 2}, {unit + 7, v / 2}, 5},
        {"an output at a new unit", false, 1, unit + 10, {3, v / 2}, {(unit + 10) / 2, v / 2}, 6},
    };
    std::vector<VNode*> made;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VManager::SetUnitX(c.u);
        VNode* node = MakeIOPin(c.input, c.links);
        made.push_back(node);
        VShape* arrow = ArrowOf(node);
        if (!arrow) {
            ADD_FAILURE() << "no arrow";
            continue;
        }
        EXPECT_EQ(arrow->GetPointCount(), 7);
        EXPECT_TRUE(arrow->GetPoint(3) == c.tip);
        EXPECT_TRUE(arrow->GetPoint(7) == c.stemEnd);
        EXPECT_EQ(arrow->GetSegmentCount(), c.segments);
        EXPECT_EQ(arrow->GetOutlineCount(), 1);
        if (arrow->GetOutlineCount() == 1) {
            EXPECT_EQ(arrow->GetOutline(0), (std::vector<int>{1, 2, 3, 4, 5}));
        }
        EXPECT_EQ(arrow->GetFirstOpenSegment(), 5);
        EXPECT_TRUE(arrow->GetRect() == node->GetObject()->GetRect());
        // Filled in UI colour 2, outlined in the pin's own pen colour.
        EXPECT_EQ(arrow->GetBackColor(), GetUIColor(2));
        EXPECT_EQ(arrow->GetColor(), node->GetObject()->GetColor());
    }
    // Each pin owns its arrow: the stem one gains leaves the next one made as it was.
    VManager::SetUnitX(unit);
    static_cast<VBehaviorIO*>(made[0]->GetObject())->IncrementLinkCount();
    EXPECT_EQ(ArrowOf(made[0])->GetSegmentCount(), 6);
    made.push_back(MakeIOPin(true, 0));
    EXPECT_EQ(ArrowOf(made.back())->GetSegmentCount(), 5);
    for (VNode* n : made) n->Release();
}

TEST(VParamPin, ANameGoesUpAndDownTheWholeTwinChain) {
    App app;
    QzBehavior* b = CreateQzBehavior("owner");
    const char* names[] = {"outermost", "outer", "middle", "inner", "innermost"};
    std::vector<VNode*> nodes;
    for (const char* name : names) {
        auto* node = new VNode;
        auto* pin = new VParamIn(0x3000);
        node->SetObject(pin);
        pin->SetQzObject(b->CreateInputParameter(name, QZPARAM_INTEGER));
        nodes.push_back(node);
    }
    // Each pin stands for the one after it: its twin source; that one holds it as its twin.
    auto pinOf = [&nodes](size_t i) { return static_cast<VParamPin*>(nodes[i]->GetObject()); };
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        pinOf(i)->SetTwinSource(nodes[i + 1]);
        pinOf(i + 1)->SetTwin(nodes[i]);
    }
    pinOf(2)->SetName("renamed");
    pinOf(2)->PropagateName();
    for (size_t i = 0; i < nodes.size(); ++i) EXPECT_STREQ(pinOf(i)->GetName(), "renamed") << names[i];
    for (VNode* n : nodes) n->Release();
    QzDestroyObject(b);
}

TEST(VParam, MarksTakeTheirPictureSizeColourAndPlace) {
    App app;
    InitQzNodeMap();
    QzParameterManager* pm = QzGetParameterManager();
    int t = pm->ParameterGuidToType(QZPARAM_INTEGER);
    auto* opNode = new VNode;
    auto* op = new VParamOp(5);
    opNode->SetObject(op);
    ASSERT_EQ(op->CreateOperation(pm->OperationNameToCode("Addition"), t, t, t), 0);
    SetNodeForQzObject(op->GetQzOperation(), opNode);
    QzParameterOut* result = op->GetQzOperation()->GetOutParameter();
    auto* out = PinOf(op->FindChildById(VLID_OUTPARAM));
    const float w = static_cast<float>(GetSchematicSmallIconSize());

    struct Case {
        const char* what;
        VNode* (VParam::*add)();
        int bitmap;
    };
    for (const Case& c : {Case{"source", &VParam::AddSourceMark, 51}, Case{"shortcut", &VParam::AddShortcutMark, 50},
                          Case{"breakpoint", &VParam::AddBreakpointMark, 58}}) {
        VNode* mark = (out->*c.add)();
        ASSERT_NE(mark, nullptr) << c.what;
        auto* shape = static_cast<VBitmapShape*>(mark->GetObject());
        EXPECT_EQ(shape->GetResourceId(), c.bitmap) << c.what;
        EXPECT_TRUE(shape->GetRect() == VRectF(0, 0, w, w)) << c.what;
        EXPECT_EQ(shape->GetBackColor(), GetUIColor(1)) << c.what;
        EXPECT_TRUE(mark->GetPosition() == VPointF(0, out->GetRect().bottom - w)) << c.what;
        EXPECT_EQ(mark->IsPickable(), 0) << c.what;
    }
    // A pin whose parameter belongs to no enclosing element shows the
    // other source picture.
    VNode* loose = MakePin<VParamOut>(0x4000, result);
    EXPECT_EQ(static_cast<VBitmapShape*>(PinOf(loose)->AddSourceMark()->GetObject())->GetResourceId(), 49);
    // A pin marked before it is placed in the operation takes the other
    // picture when it is marked again there: the mark is updated.
    VNode* placed = MakePin<VParamOut>(0x4001, result);
    EXPECT_EQ(static_cast<VBitmapShape*>(PinOf(placed)->AddSourceMark()->GetObject())->GetResourceId(), 49);
    op->AddChild(placed);
    EXPECT_EQ(static_cast<VBitmapShape*>(PinOf(placed)->AddSourceMark()->GetObject())->GetResourceId(), 51);

    // A shortcut of the operation's result: the operation owns its source,
    // and an operation's shortcut index is 0.
    VNode* shortcut = MakePin<VParamLocal>(0x6000, result);
    auto* box = static_cast<VParamLocal*>(shortcut->GetObject());
    box->SetSourceQzObject(result);
    EXPECT_EQ(box->GetSourceOwner(), op->GetQzOperation());
    EXPECT_EQ(box->GetShortcutIndex(), 0);
    VParamLocal unplaced(0x6000);
    unplaced.SetSourceQzObject(result);
    EXPECT_EQ(unplaced.GetShortcutIndex(), -1);
    // On a box a mark stands centred in the first layout cell.
    VNode* boxMark = box->AddBreakpointMark();
    EXPECT_TRUE(boxMark->GetPosition() == VPointF(10 - w * 0.5f, 10 - w * 0.5f));

    // A local box gives up its icon to the shortcut mark and takes it back
    // when the mark goes.
    VNode* local = MakePin<VParamLocal>(0x5000, result);
    auto* plain = static_cast<VParamLocal*>(local->GetObject());
    plain->UpdateIcon();
    ASSERT_NE(plain->FindChildById(VLID_LOCAL_ICON), nullptr);
    plain->AddShortcutMark();
    EXPECT_EQ(plain->FindChildById(VLID_LOCAL_ICON), nullptr);
    plain->RemoveShortcutMark();
    EXPECT_EQ(plain->FindChildById(VLID_SHORTCUT_MARK), nullptr);
    EXPECT_NE(plain->FindChildById(VLID_LOCAL_ICON), nullptr);
    local->Release();

    // Only parameter elements are listed by id, and without a mark.
    auto* text = new VNode;
    text->SetObject(new VText);
    EXPECT_EQ(out->AddShortcutID(text->GetID()), 0);
    EXPECT_EQ(PinOf(loose)->AddShortcutID(text->GetID()), 0);
    EXPECT_EQ(PinOf(loose)->GetShortcutIdCount(), 0);
    PinOf(loose)->AddShortcutID(shortcut->GetID());
    EXPECT_EQ(PinOf(loose)->GetShortcutIdCount(), 1);
    EXPECT_EQ(PinOf(loose)->FindChildById(VLID_SHORTCUT_MARK), nullptr);
    text->Release();
    shortcut->Release();
    loose->Release();
    opNode->Release();
    ClearQzNodeMap();
}

TEST(VParamTarget, TwoSquaresStayWhereFirstBuiltAndASuppressedPinOnlyTurns) {
    App app;
    VNode* node = MakePin<VParamTarget>(96, nullptr);
    auto* target = static_cast<VParamTarget*>(node->GetObject());
    target->SetColor(0x123456);
    EXPECT_EQ(target->BuildShape(1), 0);
    EXPECT_EQ(target->IsAtBottom(), 1);
    EXPECT_TRUE(target->GetRect() == VRectF(10, 0, 20, 7));
    struct Square {
        int id;
        VRectF rect;
    };
    for (const Square& q : {Square{0x106, VRectF(7, 1, 13, 7)}, Square{0x107, VRectF(7, 11, 13, 17)}}) {
        VNode* part = target->FindChildById(q.id);
        ASSERT_NE(part, nullptr) << q.id;
        auto* square = static_cast<VRectangle*>(part->GetObject());
        EXPECT_EQ(square->GetType(), VT_RECTANGLE);
        EXPECT_TRUE(square->GetRect() == q.rect) << q.id;
        EXPECT_EQ(square->SetFilled(1), 1) << q.id;
        EXPECT_EQ(square->GetColor(), 0x123456u) << q.id;
        EXPECT_EQ(square->GetBackColor(), GetUIColor(1)) << q.id;
        EXPECT_EQ(part->IsPickable(), 0) << q.id;
    }
    // Turning the pin moves its band but not the squares already made.
    target->BuildShape(0);
    EXPECT_EQ(target->IsAtBottom(), 0);
    EXPECT_TRUE(target->GetRect() == VRectF(0, 13, 20, 20));
    EXPECT_TRUE(target->FindChildById(0x106)->GetObject()->GetRect() == VRectF(7, 1, 13, 7));
    node->Release();

    VNode* bare = MakePin<VParamTarget>(96, nullptr);
    auto* suppressed = static_cast<VParamTarget*>(bare->GetObject());
    suppressed->SetShapeSuppressed(1);
    VRectF before = suppressed->GetRect();
    suppressed->BuildShape(1);
    EXPECT_EQ(suppressed->IsAtBottom(), 1);
    EXPECT_EQ(suppressed->FindChildById(0x106), nullptr);
    EXPECT_EQ(suppressed->GetChildCount(), 0);
    EXPECT_TRUE(suppressed->GetRect() == before);
    bare->Release();
}
