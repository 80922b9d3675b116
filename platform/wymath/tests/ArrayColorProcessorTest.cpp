#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "WyMath.h"

namespace {

std::vector<void*> Walk(WyArray& a) {
    std::vector<void*> out;
    for (a.Reset(); !a.EndOfList(); a.Next()) out.push_back(a.GetData());
    return out;
}

}  // namespace

TEST(WyMathArray, InsertWalkAndFind) {
    int v[5];
    WyArray* a = WyCreateArray();
    ASSERT_NE(a, nullptr);
    a->Reset();
    EXPECT_TRUE(a->EndOfList());
    EXPECT_EQ(a->GetData(), nullptr);
    EXPECT_EQ(a->GetCount(), 0);
    a->InsertRear(&v[1]);
    a->InsertRear(&v[2]);
    a->InsertFront(&v[0]);
    a->InsertRear(&v[3]);
    EXPECT_EQ(a->GetCount(), 4);
    EXPECT_EQ(Walk(*a), (std::vector<void*>{&v[0], &v[1], &v[2], &v[3]}));
    EXPECT_EQ(a->PositionFind(2), &v[2]);
    EXPECT_EQ(a->PositionFind(-1), nullptr);
    EXPECT_EQ(a->PositionFind(4), nullptr);
    EXPECT_NE(a->PtrSeek(&v[2]), 0);
    EXPECT_EQ(a->GetData(), &v[2]);  // the cursor went to it
    EXPECT_EQ(a->PtrSeek(&v[4]), 0);
    EXPECT_EQ(a->GetData(), &v[2]);  // and stays when not found
    a->Next();
    a->Next();
    EXPECT_TRUE(a->EndOfList());
    a->Next();  // not beyond the end
    EXPECT_TRUE(a->EndOfList());
    WyDeleteArray(a);
    WyDeleteArray(nullptr);
}

TEST(WyMathArray, RemoveKeepsTheCursorOnItsElement) {
    int v[5];
    WyArray a;
    for (int& x : v) a.InsertRear(&x);
    a.Reset();
    a.Next();
    a.Next();  // on v[2]
    EXPECT_EQ(a.Remove(&v[0]), 1);
    EXPECT_EQ(a.GetData(), &v[2]);
    EXPECT_EQ(a.Remove(&v[2]), 1);
    EXPECT_EQ(a.GetData(), &v[3]);  // the element that followed
    EXPECT_EQ(a.Remove(&v[2]), 0);
    EXPECT_EQ(a.GetCount(), 3);
    a.InsertFront(&v[0]);
    EXPECT_EQ(a.GetData(), &v[3]);
    EXPECT_EQ(Walk(a), (std::vector<void*>{&v[0], &v[1], &v[3], &v[4]}));
    // Removing only the first of duplicates; null is an element like any other.
    a.InsertRear(&v[1]);
    a.InsertRear(nullptr);
    EXPECT_EQ(a.Remove(&v[1]), 1);
    EXPECT_EQ(Walk(a), (std::vector<void*>{&v[0], &v[3], &v[4], &v[1], nullptr}));
    EXPECT_NE(a.PtrSeek(nullptr), 0);
    a.Clear();
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_TRUE(a.EndOfList());
    // Reusable after clearing, from both ends.
    for (int i = 0; i < 20; ++i) {
        a.InsertFront(&v[i % 5]);
        a.InsertRear(&v[(i + 1) % 5]);
    }
    EXPECT_EQ(a.GetCount(), 40);
    EXPECT_EQ(a.PositionFind(0), &v[19 % 5]);
    EXPECT_EQ(a.PositionFind(39), &v[20 % 5]);
}

TEST(WyMathArray, GrowsFarBeyondItsFirstCapacity) {
    std::vector<int> values(5000);
    WyArray a;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i % 2)
            a.InsertRear(&values[i]);
        else
            a.InsertFront(&values[i]);
    }
    ASSERT_EQ(a.GetCount(), 5000);
    // Fronts are the even indices in reverse, then the odd ones in order.
    EXPECT_EQ(a.PositionFind(0), &values[4998]);
    EXPECT_EQ(a.PositionFind(2499), &values[0]);
    EXPECT_EQ(a.PositionFind(2500), &values[1]);
    EXPECT_EQ(a.PositionFind(4999), &values[4999]);
}

TEST(WyMathColor, PackingRoundsAndClamps) {
    struct Case {
        float r, g, b, a;
        uint32_t packed;
    };
    const Case cases[] = {
        {1, 0, 0, 1, 0xFFFF0000},          {0, 1, 0, 0, 0x0000FF00},      {0, 0, 1, 0.6f, 0x990000FF},
        {0.5f, 0.5f, 0.5f, 1, 0xFF808080}, {2, -1, 0.25f, 7, 0xFFFF0040}, {NAN, 1, 1, 1, 0xFF00FFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(RGBAFTOCOLOR(c.r, c.g, c.b, c.a), c.packed) << std::hex << c.packed;
    // Blue, green, red with alpha 0 reads as a 0x00BBGGRR colour reference.
    EXPECT_EQ(RGBAFTOCOLOR(0x30 / 255.0f, 0x20 / 255.0f, 0x10 / 255.0f, 0), 0x00302010u);
    // Every byte divided by 255 packs back to itself.
    for (int i = 0; i < 256; ++i) {
        const float f = float(i) / 255.0f;
        EXPECT_EQ(RGBAFTOCOLOR(f, f, f, f), uint32_t(i) * 0x01010101u) << i;
    }
}

TEST(WyMathColor, ColourFromBytesAndWords) {
    const WyColor c = WyColor::FromARGB(0x80FF4000);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 64 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);
    EXPECT_EQ(c.ToARGB(), 0x80FF4000u);
    EXPECT_EQ(WyColor::FromBytes(255, 0, 51), WyColor(1.0f, 0.0f, 0.2f, 1.0f));
    // The opaque form truncates each product and always sets alpha.
    EXPECT_EQ(WyColor(0.5f, 1.0f, 0.999f, 0.0f).ToOpaqueARGB(), 0xFF7FFFFEu);
    EXPECT_EQ(WyColor(2.0f, -1.0f, 0.0f, 0.5f).ToOpaqueARGB(), 0xFFFF0000u);
    float raw[4];
    const WyColor d(0.1f, 0.2f, 0.3f, 0.4f);
    std::memcpy(raw, &d, sizeof raw);
    EXPECT_EQ(raw[0], 0.1f);  // r, g, b, a in that order
    EXPECT_EQ(raw[3], 0.4f);
}

TEST(WyMathProcessor, DetectsTheProcessor) {
    const WyProcessorType t = GetProcessorType();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(GetProcessorType(), t);
#if defined(__x86_64__)
    EXPECT_GE(t, WYPROC_SSE2);  // part of the 64-bit instruction set
    EXPECT_LE(t, WYPROC_AVX512);
    EXPECT_EQ(std::strlen(WyGetProcessorVendor()), 12u);
#if defined(__AVX2__)
    EXPECT_GE(t, WYPROC_AVX2);  // this program itself runs AVX2 code
#endif
#else
    EXPECT_GE(t, WYPROC_UNKNOWN);
#endif
}
