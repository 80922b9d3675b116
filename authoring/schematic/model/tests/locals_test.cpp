// Local parameter boxes sized from their texts: the name takes its width
// plus two units, the value its width plus one, each rounded down to whole
// units. Without a main frame the texts measure 7.5 per character plus 10
// at the default height of 12.
#include <gtest/gtest.h>

#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "model_fixture.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VShapes.h"

using vtest::App;
using vtest::ContainerOf;
using vtest::MakeContainer;

TEST(VParamLocal, WidthsFollowTheNameAndValueTexts) {
    App app;
    struct Case {
        const char* name;
        std::uint32_t mode;
        int nameWidth;  // measured text, before rounding
        VRectF rect;
    };
    const Case cases[] = {
        {"abc", VPL_MODE_NAME, 32, VRectF(0, 0, 60, 20)},     // 32 + 40 -> 60
        {"abcdef", VPL_MODE_NAME, 55, VRectF(0, 0, 80, 20)},  // 55 + 40 -> 80
        {"", VPL_MODE_NAMEVALUE, 25, VRectF(0, 0, 80, 20)},   // " :" 25 -> 60, "0" 17 -> 20
        {"", VPL_MODE_VALUE, -1, VRectF(0, 0, 40, 20)},       // "0" 17 -> 20, plus a unit
    };
    for (const Case& c : cases) {
        QzBehavior* b = nullptr;
        VNode* node = MakeContainer("graph", &b);
        QzParameterLocal* local = b->CreateLocalParameter(c.name, QZPARAM_INTEGER);
        ASSERT_NE(local, nullptr);
        VNode* boxNode = ContainerOf(node)->AddLocalParameter(0, 0, local, c.mode, 0);
        ASSERT_NE(boxNode, nullptr);
        auto* box = static_cast<VParamLocal*>(boxNode->GetObject());
        box->UpdateShape(0, 1, 1);
        if (c.nameWidth >= 0) {
            VNode* text = box->FindChildById(VLID_LOCAL_NAME);
            ASSERT_NE(text, nullptr) << c.name;
            EXPECT_EQ(static_cast<VText*>(text->GetObject())->GetTextExtents(1.0f, nullptr).cx, c.nameWidth);
        }
        EXPECT_TRUE(box->GetRect() == c.rect) << c.name << " " << c.mode << ": " << box->GetRect().right;
        node->Release();
    }
}
