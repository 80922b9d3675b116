// The building-blocks consistency test the editor runs through its views.
#include <string>

#include "SchematicFixture.h"
#include "blocks/Blocks.h"

namespace {

using stest::Schematic;

TEST_F(Schematic, TheConsistencyTestReportsObsoleteBlocksAndReplacesThemOnYes) {
    QzBehavior* delayer = Block(zblocks::kDelayer);
    VNode* node = AddBehavior(scriptNode, delayer, 300, 100);
    const QZ_ID oldId = delayer->GetID();
    EXPECT_EQ(editor->RunConsistencyTest(), 1);
    EXPECT_NE(Lines().find("No error found"), std::string::npos) << Lines();
    ASSERT_FALSE(delayer->GetFlags() & 0x1000080);
    delayer->CreateInput("Extra");
    struct Case {
        int answer;
        const char* ending;
    };
    for (const Case& c : {Case{IDNO, "Some errors were found, but no correction has been applied"},
                          Case{IDYES, "Some errors were found and corrected"}}) {
        WinSetMessageBoxAnswer(c.answer);
        editor->RunConsistencyTest();
        const std::string lines = Lines();
        EXPECT_NE(lines.find(std::string("Building block ") + "Delayer" + " must be updated"), std::string::npos)
            << lines;
        EXPECT_NE(lines.find(c.ending), std::string::npos) << lines;
    }
    // The replacement has the prototype's inputs and takes the old one's place.
    ASSERT_EQ(script->GetSubBehaviorCount(), 1);
    QzBehavior* fresh = script->GetSubBehavior(0);
    EXPECT_NE(fresh->GetID(), oldId);
    EXPECT_EQ(QzGetObject(oldId), nullptr);
    EXPECT_EQ(fresh->GetInputCount(), 1);
    EXPECT_EQ(GetNodeFromQzObject(fresh), node);
}

// Each count is compared with the same count of the prototype: a block with
// one input and two outputs, or three input parameters and no output
// parameter, is as its prototype declares it.
TEST_F(Schematic, BlocksWithUnevenCountsMatchingTheirPrototypesAreConsistent) {
    QzBehavior* test = Block(zblocks::kTest);
    AddBehavior(scriptNode, test, 300, 100);
    ASSERT_NE(test->GetInputCount(), test->GetOutputCount());
    ASSERT_NE(test->GetInputParameterCount(), test->GetOutputParameterCount());
    EXPECT_EQ(editor->RunConsistencyTest(), 1);
    const std::string lines = Lines();
    EXPECT_NE(lines.find("No error found"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("must be updated"), std::string::npos) << lines;
}

}  // namespace
