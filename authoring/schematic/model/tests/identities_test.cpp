// The schematic's type codes: the number each kind of element carries, the
// kinds the manager makes by code (each in a node of its own, which carries
// the node code as its class id in the graph-node table), and the manager's
// own class id.
#include <gtest/gtest.h>

#include <vector>

#include "model_fixture.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VObject.h"
#include "schematic/model/VTypes.h"
#include "uikit/UIKObject.h"

using namespace vtest;

TEST(VIdentities, EachCodeHasItsNumberAndTheManagerMakesTheKindsItMakes) {
    struct Case {
        int code;
        int number;  // as files and chunks hold it
        bool made;   // the manager makes an element of this code
    };
    const Case cases[] = {
        {VT_MANAGER, 256, false},      {VT_OBJECT, 257, false},        {VT_COMPOSITE, 259, true},
        {VT_RECTANGLE, 260, true},     {VT_CIRCLE, 261, true},         {VT_TRIANGLE, 262, true},
        {VT_SHAPE, 263, true},         {VT_TEXT, 264, true},           {VT_BITMAPSHAPE, 265, true},
        {VT_LINKABLE, 266, false},     {VT_NODE, 268, false},          {VT_BEHAVIOR, 270, true},
        {VT_FILLEDRECT, 271, true},    {VT_LINK, 272, true},           {VT_PARAMOP, 273, true},
        {VT_PARAMABLE, 274, false},    {VT_SCRIPT, 277, true},         {VT_STARTER, 278, true},
        {VT_COMMENT, 279, true},       {VT_PARAM, 281, false},         {VT_BEHAVIORCONTAINER, 282, false},
        {VT_BEHAVIORINPUT, 286, true}, {VT_BEHAVIOROUTPUT, 287, true}, {VT_PARAMIN, 288, true},
        {VT_PARAMOUT, 289, true},      {VT_PARAMLOCAL, 290, true},     {VT_PARAMPIN, 292, false},
        {VT_BEHAVIORIO, 293, true},    {VT_PARAMTARGET, 294, false},
    };
    auto* m = new VManager;
    m->ClearAll(1, 0);
    LoadView view;
    m->AddGraph(&view);
    EXPECT_EQ(m->GetClassID(), 256u);
    EXPECT_EQ(TheObjectManager.GetObject(m->GetID()), m);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(c.code, c.number);
        VNode* node = m->CreateObject(c.number);
        EXPECT_EQ(node != nullptr, c.made);
        if (!node) continue;
        EXPECT_EQ(node->GetClassID(), 268u);
        EXPECT_EQ(TheObjectManager.GetGraphNode(node->GetID()), node);
        EXPECT_EQ(TheObjectManager.GetObject(node->GetID()) == node, false);
        ASSERT_NE(node->GetObject(), nullptr);
        EXPECT_EQ(node->GetObject()->GetType(), c.number);
    }
    m->RemoveGraph(&view);
    m->ClearAll(1, 0);
    m->Release();
}
