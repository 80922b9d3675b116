// A script made without an editor gets a chunk that draws its engine graph:
// read back as any stored graph, every behavior stands in the column of its
// distance from the start, every IO link is drawn between its pins, and no
// engine link is reported as extra.
#include <gtest/gtest.h>

#include <string>

#include "Qz2/QzBehavior.h"
#include "model_fixture.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VShapes.h"

using namespace vtest;

namespace {

class LaidOutView : public VGraphWindow {
public:
    RECT GetClientRect() override { return RECT{0, 0, 800, 600}; }
};

QzBehavior* Box(QzBehavior* script, const char* name) {
    QzBehavior* b = CreateQzBehavior(name);
    b->AddInput("In");
    b->AddOutput("Out");
    script->AddSubBehavior(b);
    return b;
}

void Link(QzBehavior* script, QzBehaviorIO* from, QzBehaviorIO* to) {
    QzBehaviorLink* l = CreateQzBehaviorLink(nullptr);
    l->SetInBehaviorIO(from);
    l->SetOutBehaviorIO(to);
    script->AddSubBehaviorLink(l);
}

}  // namespace

TEST(VLaidOutGeometry, DrawsTheEngineGraphInColumnsWithItsLinks) {
    App app;
    app.WithStatusBar();
    VManager* m = new VManager;
    LaidOutView view;
    m->ClearAll(1, 0);
    m->AddGraph(&view);
    m->ResetVersionPrompt();

    QzBehavior* s = CreateQzBehavior("S");
    s->UseGraph();
    s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    s->AddInput("Start");
    // Start -> A -> B; C is reached by nothing.
    QzBehavior* a = Box(s, "A");
    QzBehavior* c = Box(s, "C");
    QzBehavior* b = Box(s, "B");
    Link(s, s->GetInput(0), a->GetInput(0));
    Link(s, a->GetOutput(0), b->GetInput(0));

    EXPECT_EQ(VManager::WriteLaidOutGeometry(nullptr), -1017);
    ASSERT_EQ(VManager::WriteLaidOutGeometry(s), 0);
    VNode* top = nullptr;
    ASSERT_EQ(m->LoadBehaviorGeometry(0, 0, s->GetID(), &top), 0);
    ASSERT_TRUE(IsVNodeKindOf(top, VT_SCRIPT));
    auto* script = static_cast<VScript*>(top->GetObject());
    EXPECT_FALSE(script->IsGraphHidden());
    ASSERT_NE(script->GetStarter(), nullptr);
    EXPECT_EQ(app.Lines().find("extra links"), std::string::npos) << app.Lines();

    VNode* an = GetNodeFromQzObject(a);
    VNode* bn = GetNodeFromQzObject(b);
    VNode* cn = GetNodeFromQzObject(c);
    ASSERT_TRUE(IsVNodeKindOf(an, VT_BEHAVIOR));
    ASSERT_TRUE(IsVNodeKindOf(bn, VT_BEHAVIOR));
    ASSERT_TRUE(IsVNodeKindOf(cn, VT_BEHAVIOR));
    EXPECT_EQ(an->GetParent(), top);
    const float column = 8 * VManager::GetUnitX();
    EXPECT_GE(an->GetPosition().x, 140.0f) << "right of the script's left part";
    EXPECT_FLOAT_EQ(bn->GetPosition().x - an->GetPosition().x, column);
    EXPECT_FLOAT_EQ(cn->GetPosition().x - bn->GetPosition().x, column) << "the unreached box comes last";
    EXPECT_FLOAT_EQ(an->GetPosition().y, bn->GetPosition().y);

    ASSERT_EQ(m->GetLinkList(0)->GetCount(), 2);
    for (int i = 0; i < m->GetLinkList(0)->GetCount(); ++i) {
        auto* ln = static_cast<VNode*>(m->GetLinkList(0)->GetAt(i));
        auto* l = static_cast<VLink*>(ln->GetObject());
        EXPECT_NE(l->GetSource(), nullptr) << i;
        EXPECT_NE(l->GetDestination(), nullptr) << i;
        EXPECT_NE(l->GetQzLink(), nullptr) << i;
    }
    EXPECT_EQ(s->GetSubBehaviorLinkCount(), 2) << "the engine keeps its links";

    m->RemoveGraph(&view);
    m->ClearAll(1, 0);
    ClearQzNodeMap();
    m->Release();
    QzDestroyObject(s);
}

// A building block's box whose title is wider than the usual five units
// grows to show the whole title (it is centred and clipped to the box; a
// block's box is never fitted to its title later), and its column leaves
// the usual room before the next one; a short title keeps the usual width.
TEST(VLaidOutGeometry, ABlocksBoxIsWideEnoughForItsWholeTitle) {
    App app;
    app.WithStatusBar();
    VManager* m = new VManager;
    LaidOutView view;
    m->ClearAll(1, 0);
    m->AddGraph(&view);
    m->ResetVersionPrompt();

    QzBehavior* s = CreateQzBehavior("S");
    s->UseGraph();
    s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    s->AddInput("Start");
    QzBehavior* wide = Box(s, "Makes Its Owner The Active Camera");
    QzBehavior* narrow = Box(s, "N");
    for (QzBehavior* block : {wide, narrow}) block->SetFlags(block->GetFlags() | QZBEHAVIOR_FROMPROTOTYPE);
    Link(s, s->GetInput(0), wide->GetInput(0));
    Link(s, wide->GetOutput(0), narrow->GetInput(0));
    ASSERT_EQ(VManager::WriteLaidOutGeometry(s), 0);
    ASSERT_EQ(m->LoadBehaviorGeometry(0, 0, s->GetID(), nullptr), 0);

    const float ux = VManager::GetUnitX();
    VNode* wn = GetNodeFromQzObject(wide);
    VNode* nn = GetNodeFromQzObject(narrow);
    ASSERT_TRUE(IsVNodeKindOf(wn, VT_BEHAVIOR));
    ASSERT_TRUE(IsVNodeKindOf(nn, VT_BEHAVIOR));
    auto* wb = static_cast<VBehavior*>(wn->GetObject());
    auto* nb = static_cast<VBehavior*>(nn->GetObject());
    auto* title = static_cast<VText*>(wb->FindChildById(VLID_TITLE)->GetObject());
    const float titleWidth = static_cast<float>(title->GetTextExtents(1.0f, nullptr).cx);
    ASSERT_GT(titleWidth, 5 * ux) << "a title wider than the usual box";
    EXPECT_GE(wb->GetMainBoxWidth(), titleWidth) << "the whole title shows";
    EXPECT_FLOAT_EQ(nb->GetMainBoxWidth(), 5 * ux) << "a short title keeps the usual width";
    EXPECT_GE(nn->GetPosition().x - wn->GetPosition().x, wb->GetMainBoxWidth() + 3 * ux)
        << "the next column leaves the usual room";

    m->RemoveGraph(&view);
    m->ClearAll(1, 0);
    ClearQzNodeMap();
    m->Release();
    QzDestroyObject(s);
}
