// Texts and comments: measuring without a device context, the smallest
// drawable font, a new comment's parts, resizing with its clamps, and the
// minimize toggle.
#include <gtest/gtest.h>

#include <string>

#include "model_fixture.h"
#include "schematic/model/VShapes.h"
#include "sys/debugout.h"

using vtest::App;
using vtest::Canvas;

// The schematic's kept fonts are made as asked: each of weight, italic and
// underline where it belongs, and the same font answered again.
TEST(VSchematicFont, KeptFontsAreMadeAsAsked) {
    App app;
    struct Case {
        int weight;
        BYTE italic, underline;
    } cases[] = {{FW_NORMAL, 0, 0}, {FW_BOLD, 0, 0}, {FW_NORMAL, 1, 0}, {FW_NORMAL, 0, 1}};
    for (const Case& k : cases) {
        CFont spare;
        CFont* font = VSchematicFont(-13, k.weight, k.italic, k.underline, "Arial", spare);
        ASSERT_NE(font, nullptr) << k.weight;
        LOGFONT lf{};
        ASSERT_NE(font->GetLogFont(&lf), 0);
        EXPECT_EQ(lf.lfHeight, -13);
        EXPECT_EQ(lf.lfWeight, k.weight) << k.weight << " " << int(k.italic);
        EXPECT_EQ(lf.lfItalic, k.italic) << k.weight << " " << int(k.italic);
        EXPECT_EQ(lf.lfUnderline, k.underline) << k.weight << " " << int(k.underline);
        CFont again;
        EXPECT_EQ(VSchematicFont(-13, k.weight, k.italic, k.underline, "Arial", again), font);
    }
}

TEST(VText, MeasuresWithoutAnyDeviceContextFromTheFontHeight) {
    App app;
    ASSERT_EQ(GetHost()->GetMainFrameWnd(), nullptr);
    VText t;
    EXPECT_EQ(t.GetTextExtents(1.0f, nullptr).cx, 0);
    t.SetText("abcd");
    SIZE s = t.GetTextExtents(1.0f, nullptr);
    EXPECT_EQ(s.cx, 40);
    EXPECT_EQ(s.cy, 16);
    // With a context the font is measured.
    Canvas c(10, 10);
    SIZE real = t.GetTextExtents(1.0f, &c.dc);
    EXPECT_GT(real.cx, 0);
    EXPECT_GT(real.cy, 0);
    // The font's own size, not the estimate from its height.
    EXPECT_LT(real.cx, s.cx);
    EXPECT_LT(real.cy, s.cy);
    // Fitting: the rectangle follows the text.
    t.SetRect(VRectF(0, 0, 0, 0));
    EXPECT_EQ(t.SetFitted(1), 0);
    t.SetTextAndFit("abcd");
    EXPECT_TRUE(t.GetRect() == VRectF(0, 0, 60, 36));
    EXPECT_EQ(t.SetCentered(0, 1), 1);
}

TEST(VText, TooSmallAFontDrawsNothingAndSaysSo) {
    App app;
    VText t;
    t.SetText("hello");
    t.SetColor(0x000000);
    t.SetRect(VRectF(0, 0, 400, 200));
    Canvas c(60, 30);
    zsys::DebugOutputCapture out;
    EXPECT_EQ(t.Draw(&c.dc, VPointF(0, 0), VPointF(0, 0), 0.08f), 0);
    EXPECT_EQ(out.Text(), "Font Creation Failed\n");
    EXPECT_EQ(c.CountNot(0xFFFFFF), 0);
    out.Clear();
    t.Draw(&c.dc, VPointF(0, 0), VPointF(0, 0), 0.15f);
    EXPECT_EQ(out.Text(), "");
}

TEST(VText, DrawsInItsBoxFilledAndFramed) {
    App app;
    VText t;
    t.SetText("Wide Text");
    t.SetColor(0x000000);
    t.SetRect(VRectF(0, 0, 100, 30));
    t.SetFilled(1);
    t.SetFramed(1);
    Canvas c(120, 40);
    t.Draw(&c.dc, VPointF(0, 0), VPointF(10, 5), 1.0f);
    EXPECT_EQ(c.At(11, 7), 0xFF0000u);                   // the blue fill
    EXPECT_EQ(c.At(10, 5), 0u);                          // the frame
    EXPECT_GT(c.CountNot(0xFF0000, 12, 7, 108, 33), 0);  // ink of the text
    EXPECT_EQ(c.CountNot(0xFFFFFF, 0, 0, 10, 40), 0);    // nothing outside
}

// A new comment drawn over a grey view is a white note with its text in
// black inside it.
TEST(VComment, ANewCommentIsAWhiteNoteWithItsText) {
    App app;
    auto* node = new VNode;
    auto* comment = new VComment;
    node->SetObject(comment);
    ASSERT_EQ(comment->Build(), 0);
    node->SetPosition(VPointF(10, 10));
    Canvas c(130, 90);
    c.Clear(0x808080);
    node->Draw(&c.dc, VPointF(0, 0), 1.0f);
    EXPECT_EQ(c.At(5, 5), 0x808080u);                     // outside the note
    EXPECT_EQ(c.CountNot(0xFFFFFF, 10, 45, 110, 70), 0);  // below its text, all white
    EXPECT_GT(c.CountNot(0xFFFFFF, 14, 14, 106, 45), 0);  // the text's ink
    EXPECT_EQ(c.CountNot(0x808080, 110, 0, 130, 90), 0);  // nothing right of it
    node->Release();
}

TEST(VComment, BuildsResizesWithClampsAndTogglesOnDoubleClicks) {
    App app;
    auto* node = new VNode;
    auto* comment = new VComment;
    node->SetObject(comment);
    ASSERT_EQ(comment->Build(), 0);
    EXPECT_TRUE(comment->GetRect() == VRectF(0, 0, 100, 60));
    VNode* textNode = comment->FindChildById(17);
    ASSERT_NE(textNode, nullptr);
    EXPECT_STREQ(comment->GetName(), "Comment");
    EXPECT_TRUE(textNode->GetObject()->GetRect() == VRectF(4, 4, 96, 56));
    EXPECT_EQ(textNode->IsPickable(), 0);
    EXPECT_NE(comment->FindChildById(16)->KeepsPlace(), 0);

    // A size equal to the current one is left as it is, unclamped.
    comment->SetRect(VRectF(0, 0, 10, 5));
    VPointF same(10, 5);
    comment->Resize(same);
    EXPECT_FLOAT_EQ(same.x, 10.0f);
    EXPECT_TRUE(comment->FindChildById(16)->GetObject()->GetRect() == VRectF(0, 0, 100, 60));
    comment->SetRect(VRectF(0, 0, 100, 60));
    // A third rectangle, as loaded geometry may hold, follows the right edge.
    auto* third = new VNode;
    third->SetObject(new VRectangle(18));
    comment->AddChild(third);

    VPointF size(10, 5);
    comment->Resize(size);
    EXPECT_FLOAT_EQ(size.x, 40.0f);
    EXPECT_FLOAT_EQ(size.y, 20.0f);
    EXPECT_TRUE(comment->GetRect() == VRectF(0, 0, 40, 20));
    EXPECT_TRUE(comment->FindChildById(16)->GetObject()->GetRect() == VRectF(0, 0, 40, 20));
    EXPECT_TRUE(textNode->GetObject()->GetRect() == VRectF(4, 4, 36, 16));
    EXPECT_TRUE(third->GetPosition() == VPointF(19, 0));

    VPointF full(100, 60);
    comment->Resize(full);
    comment->SetActiveChild(comment->FindChildById(16));
    comment->OnDoubleClick();
    EXPECT_EQ(comment->IsMinimized(), 1);
    EXPECT_TRUE(comment->GetRect() == VRectF(0, 0, 40, 20));
    comment->OnDoubleClick();
    EXPECT_EQ(comment->IsMinimized(), 0);
    EXPECT_TRUE(comment->GetRect() == VRectF(0, 0, 100, 60));

    comment->SetName("A note");
    EXPECT_STREQ(comment->GetName(), "A note");
    comment->RemoveChild(textNode, false);
    EXPECT_EQ(comment->GetName(), nullptr);
    node->Release();
}

TEST(VText, CentredWithoutWrapAndFromTheTopLeftWithWrap) {
    App app;
    VText t;
    t.SetText("ab");
    t.SetColor(0x000000);
    t.SetRect(VRectF(0, 0, 100, 40));
    Canvas c(100, 40);
    t.Draw(&c.dc, VPointF(0, 0), VPointF(0, 0), 1.0f);
    EXPECT_EQ(c.CountNot(0xFFFFFF, 0, 0, 30, 40), 0);  // centred: nothing at the left
    EXPECT_GT(c.CountNot(0xFFFFFF, 30, 0, 70, 40), 0);
    t.SetWordWrap(1);
    c.Clear(0xFFFFFF);
    t.Draw(&c.dc, VPointF(0, 0), VPointF(0, 0), 1.0f);
    EXPECT_GT(c.CountNot(0xFFFFFF, 0, 0, 30, 20), 0);  // from the top left
    EXPECT_EQ(c.CountNot(0xFFFFFF, 30, 0, 100, 40), 0);
    // Words that do not fit the width go on to the next line.
    t.SetText("ab cd");
    t.SetRect(VRectF(0, 0, 20, 40));
    c.Clear(0xFFFFFF);
    t.Draw(&c.dc, VPointF(0, 0), VPointF(0, 0), 1.0f);
    EXPECT_GT(c.CountNot(0xFFFFFF, 0, 0, 20, 14), 0);
    EXPECT_GT(c.CountNot(0xFFFFFF, 0, 17, 20, 40), 0);
}

TEST(VText, AFittedBoxSetsTheFontAndCentringReportsEitherFlag) {
    App app;
    VText t;
    t.SetRect(VRectF(0, 0, 100, 30.7f));
    EXPECT_EQ(t.GetFontHeight(), 12);
    t.SetFitted(1);
    t.SetRect(VRectF(0, 0, 100, 30.7f));
    EXPECT_EQ(t.GetFontHeight(), 30);
    EXPECT_EQ(t.SetCentered(0, 1), 1);
    EXPECT_EQ(t.SetCentered(0, 0), 1);
    EXPECT_EQ(t.SetCentered(0, 0), 0);
    EXPECT_EQ(t.SetCentered(1, 0), 0);
    t.SetFitted(0);
    t.SetFont(12, 0, 0, 0, nullptr);
    t.SetText("ab");
    t.SetColor(0x000000);
    // Centred only vertically: the text stands in the middle band, at the left.
    t.SetCentered(0, 1);
    t.SetRect(VRectF(0, 0, 100, 60));
    Canvas c(100, 60);
    t.Draw(&c.dc, VPointF(0, 0), VPointF(0, 0), 1.0f);
    EXPECT_EQ(c.CountNot(0xFFFFFF, 0, 0, 100, 18), 0);
    EXPECT_GT(c.CountNot(0xFFFFFF, 0, 18, 40, 42), 0);
}
