// The identities the editing interfaces answer to: the manager the plug-in
// registers, found by its GUID, and the behavior prototypes whose custom
// dialogs it opens, each by the GUID behavior libraries give it.
#include <gtest/gtest.h>

#include "ParamUiTest.h"
#include "Qz2/QzManager.h"
#include "paramui/InterfaceManager.h"
#include "paramui/PathGraph.h"

using puitest::Host;

namespace {

class Identities : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.Started()); }
    Host host;
};

}  // namespace

TEST_F(Identities, TheManagerAndThePrototypesCarryTheirGuids) {
    // The engine finds the plug-in's manager by this GUID.
    QzBaseManager* byGuid = QzGetManagerByGuid(QzGUID(0x9a4b8e3d, 0x00000000));
    ASSERT_NE(byGuid, nullptr);
    EXPECT_EQ(byGuid, host.Manager());
    EXPECT_EQ(byGuid->GetGuid(), QzGUID(0x9a4b8e3d, 0x00000000));
    struct Case {
        const char* what;
        QzGUID constant;
        QzGUID guid;
    };
    const Case cases[] = {
        {"parameter operation", PARAMETER_OPERATION_BEHAVIOR_GUID, {0x2d5d6d01, 0x6a353eb0}},
        {"path finding", PATH_FINDING_BEHAVIOR_GUID, {0x435b3d9c, 0x3a8e41f6}},
        {"animation list", ANIMATION_LIST_BEHAVIOR_GUID, {0x59537e89, 0x79d02f25}},
        {"animation synchro", ANIMATION_SYNCHRO_BEHAVIOR_GUID, {0x2c1835eb, 0x68083d54}},
        {"keyboard mapper", KEYBOARD_MAPPER_BEHAVIOR_GUID, {0x053b2bde, 0x2f8f1d74}},
        {"joystick mapper", JOYSTICK_MAPPER_BEHAVIOR_GUID, {0x03ed1bea, 0x25692ecc}},
        {"interface manager", INTERFACE_MANAGER_GUID, {0x9a4b8e3d, 0x00000000}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.constant, c.guid) << c.what;
}
