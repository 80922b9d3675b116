// Local parameter boxes sized from their texts: the name takes its width
// plus two units, the value its width plus one, each rounded down to whole
// units. Without a main frame the texts measure 7.5 per character plus 10
// at the default height of 12.
#include <gtest/gtest.h>

#include <string>

#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "model_fixture.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VShapes.h"
#include "uikit/UIKStatusBar.h"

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
            auto* nameText = static_cast<VText*>(text->GetObject());
            EXPECT_EQ(nameText->GetTextExtents(1.0f, nullptr).cx, c.nameWidth);
            // The name is written in UI colour 1 on the graph, without a
            // background of its own; the value sits on a UI colour 2 field.
            EXPECT_EQ(nameText->GetBackColor(), GetUIColor(1)) << c.name << " " << c.mode;
            EXPECT_EQ(nameText->IsFilled(), 0) << c.name << " " << c.mode;
        }
        if (c.mode != VPL_MODE_NAME) {
            VNode* value = box->FindChildById(VLID_LOCAL_VALUE);
            ASSERT_NE(value, nullptr) << c.mode;
            EXPECT_EQ(value->GetObject()->GetBackColor(), GetUIColor(2)) << c.mode;
            EXPECT_EQ(static_cast<VText*>(value->GetObject())->IsFilled(), 1) << c.mode;
        }
        EXPECT_TRUE(box->GetRect() == c.rect) << c.name << " " << c.mode << ": " << box->GetRect().right;
        // Each text answers whether the box has it.
        EXPECT_EQ(box->UpdateNameText(), c.nameWidth >= 0 ? 1 : 0) << c.mode;
        EXPECT_EQ(box->UpdateValueText(), c.mode != VPL_MODE_NAME ? 1 : 0) << c.mode;
        node->Release();
    }
}

TEST(VParamLocal, AMissingParameterLongValuesHighlightAndTheLocalIcon) {
    App app;
    app.WithStatusBar();
    QzBehavior* b = nullptr;
    VNode* node = MakeContainer("graph", &b);
    auto* graph = ContainerOf(node);
    // Without its parameter the box turns red, says so and names the fault.
    auto* lost = static_cast<VParamLocal*>(graph->AddLocalParameter(0, 0, nullptr, VPL_MODE_NAME, 0)->GetObject());
    lost->SetQzID(0);
    theStatusErrorFlag = 0;
    lost->UpdateShape(0, 1, 1);
    EXPECT_EQ(lost->GetBackColor(), 0x0000FFu);
    EXPECT_EQ(theStatusErrorFlag, 1) << "said as an error";
    EXPECT_NE(app.Lines().find("Warning : a local parameter/shortcut is without QzObject"), std::string::npos);
    EXPECT_STREQ(static_cast<VText*>(lost->FindChildById(VLID_LOCAL_NAME)->GetObject())->GetText(),
                 "<error, inexistant parameter>");
    lost->SetDisplayMode(VPL_MODE_NAMEVALUE);
    lost->SetHighlight(true);
    lost->UpdateShape(0, 1, 1);
    VNode* nameNode = lost->FindChildById(VLID_LOCAL_NAME);
    VNode* valueNode = lost->FindChildById(VLID_LOCAL_VALUE);
    ASSERT_NE(nameNode, nullptr);
    ASSERT_NE(valueNode, nullptr);
    auto* name = static_cast<VText*>(nameNode->GetObject());
    auto* value = static_cast<VText*>(valueNode->GetObject());
    EXPECT_STREQ(name->GetText(), "<error, inexistant parameter> :");
    EXPECT_STREQ(value->GetText(), "n/a");
    EXPECT_TRUE(nameNode->GetPosition() == VPointF(20, 0));
    EXPECT_EQ(name->GetBackColor(), 0x0000FFu);
    // The texts follow the box's highlight.
    EXPECT_TRUE(name->IsHighlighted());
    EXPECT_TRUE(value->IsHighlighted());

    // A value text is cut to 255 characters.
    QzParameterLocal* text = b->CreateLocalParameter("text", QZPARAM_STRING);
    ASSERT_NE(text, nullptr);
    std::string longValue(300, 'x');
    ASSERT_EQ(text->SetStringValue(longValue.data()), QZ_OK);
    auto* box = static_cast<VParamLocal*>(graph->AddLocalParameter(0, 40, text, VPL_MODE_VALUE, 0)->GetObject());
    box->UpdateShape(0, 1, 1);
    EXPECT_EQ(std::string(static_cast<VText*>(box->FindChildById(VLID_LOCAL_VALUE)->GetObject())->GetText()),
              longValue.substr(0, 255));

    // The local icon: picture 59, one small icon square in colour 1, not
    // to be picked.
    VNode* iconNode = box->FindChildById(VLID_LOCAL_ICON);
    ASSERT_NE(iconNode, nullptr);
    auto* icon = static_cast<VBitmapShape*>(iconNode->GetObject());
    const float s = static_cast<float>(GetSchematicSmallIconSize());
    EXPECT_EQ(icon->GetIcon(), 59);
    EXPECT_TRUE(icon->GetRect() == VRectF(0, 0, s, s));
    EXPECT_EQ(icon->GetBackColor(), GetUIColor(1));
    EXPECT_EQ(iconNode->IsPickable(), 0);

    // Showing all parts undoes the value-only view and nothing else.
    iconNode->SetVisible(false, false, nullptr);
    box->ShowAllParts();
    EXPECT_EQ(iconNode->IsVisible(), 0);
    box->ShowValueOnly();
    box->ShowAllParts();
    EXPECT_EQ(iconNode->IsVisible(), 1);
    node->Release();
}
