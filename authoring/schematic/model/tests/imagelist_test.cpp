// The schematic editor's image list: one 32 x 32 icon from the program's
// resources, drawn with its mask.
#include <gtest/gtest.h>

#include <memory>

#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"
#include "model_fixture.h"
#include "schematic/model/VBehavior.h"

using vtest::App;
using vtest::Canvas;

TEST(SchematicImageList, HoldsTheSchematicIconAt32Pixels) {
    App app;
    std::unique_ptr<CImageList> list(CreateSchematicImageList());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetImageCount(), 1);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(list->GetSafeHandle(), &cx, &cy));
    EXPECT_EQ(cx, 32);
    EXPECT_EQ(cy, 32);
    // Drawn over black: the first box is white, the tile around it is not
    // black (the mask keeps the icon's whole square).
    Canvas canvas(40, 40);
    canvas.Clear(0x000000);
    ASSERT_TRUE(ImageList_Draw(list->GetSafeHandle(), 0, canvas.dc.GetSafeHdc(), 4, 4, ILD_NORMAL));
    EXPECT_EQ(canvas.At(4 + 8, 4 + 8), 0xFFFFFFu);
    EXPECT_NE(canvas.At(4 + 28, 4 + 2), 0x000000u);
    EXPECT_EQ(canvas.At(38, 38), 0x000000u);
}

TEST(SchematicImageList, IsMadeWithoutAnApplicationToo) {
    std::unique_ptr<CImageList> list(CreateSchematicImageList());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetImageCount(), 1);
}
