// GDI handles of every kind pass as HGDIOBJ and come back from the generic
// calls by a plain cast, as callers written for the original platform expect.
#include <gtest/gtest.h>

#include "win/windows.h"

TEST(GdiHandleCast, StockObjectsCastBackToTheirKind) {
    HBRUSH brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    HPEN pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    ASSERT_NE(brush, nullptr);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));

    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HGDIOBJ generic = brush;  // any GDI handle converts to HGDIOBJ
    HBRUSH old = static_cast<HBRUSH>(SelectObject(dc, generic));
    EXPECT_NE(old, nullptr);
    EXPECT_EQ(static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH)), brush);
    SelectObject(dc, old);
    DeleteDC(dc);
}
