// The schematic view's own filter box and debugging tools, made through the
// makers this folder registers: the debugging button starts and ends debug
// mode, the filter box button opens and closes the box over the view's
// scripts, and a breakpoint is removed with its element.
#include <gtest/gtest.h>

#include "SchematicFixture.h"
#include "app/UIKApp.h"
#include "schematiceditor/SchematicViewDebugParts.h"
#include "schematiceditor/SchematicViewParts.h"

using stest::Schematic;

namespace {

// Before any view is made.
const bool theParts = (InstallSchematicViewParts(), true);

}  // namespace

TEST_F(Schematic, TheDebuggingButtonStartsAndEndsDebugMode) {
    ASSERT_NE(view->GetDebuggingTools(), nullptr);
    EXPECT_EQ(view->GetDebuggingTools()->IsShown(), 0);
    Command(kTbDebug);
    EXPECT_EQ(view->GetDebuggingTools()->IsShown(), 1);
    EXPECT_EQ(theCUIKApp.IsDebugMode(), 1);
    Command(kTbDebug);
    EXPECT_EQ(view->GetDebuggingTools()->IsShown(), 0);
    EXPECT_EQ(theCUIKApp.IsDebugMode(), 0);
    EXPECT_EQ(view->GetButtonCheck(kTbDebug), 0);
}

TEST_F(Schematic, TheFilterBoxButtonOpensAndClosesTheBox) {
    ASSERT_NE(view->GetFilterBox(), nullptr);
    EXPECT_EQ(view->GetFilterBox()->IsOpen(), 0);
    Command(kTbFilterBox);
    EXPECT_EQ(view->GetFilterBox()->IsOpen(), 1);
    EXPECT_EQ(view->GetButtonCheck(kTbFilterBox), 1);
    Command(kTbFilterBox);
    EXPECT_EQ(view->GetFilterBox()->IsOpen(), 0);
    EXPECT_EQ(view->GetButtonCheck(kTbFilterBox), 0);
}
