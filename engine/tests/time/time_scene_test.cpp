// Time lines against real levels, scenes and scripts: the activations a
// time line asks for reach the script's next-frame flags.
#include <gtest/gtest.h>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzTimeLine.h"
#include "Qz2/QzTimeManager.h"
#include "Qz2/QzTypes.h"

namespace {

// The test's only clock, in milliseconds: a frame is played by raising it and then calling
// PreProcess.
float gNow = 1000.0f;
float Now() { return gNow; }
// Ten thousand counts per millisecond, so the counter and Now() step forward together.
std::int64_t Counter() { return static_cast<std::int64_t>(gNow) * 10000; }

}  // namespace

TEST(TimeScene, EventsActivateAndDeactivateScriptsOfTheCurrentScene) {
    QzTimeManager* tm = QzGetTimeManager();
    tm->SetClockSources(&Now, &Counter);
    QzLevel* level = CreateQzLevel("Level");
    ASSERT_NE(level, nullptr);
    QzSetCurrentLevel(level);
    QzScene* scene = CreateQzScene("Scene");
    level->AddScene(scene);
    QzBeObject* car = new QzBeObject("Car");
    QzBehavior* walk = CreateQzBehavior("Walk");
    walk->SetType(1);
    scene->AddObjectToScene(car, 0);
    scene->AddObjectToScene(walk, 0);
    ASSERT_EQ(level->LaunchScene(scene, 0, 0), QZ_OK);
    ASSERT_EQ(QzGetCurrentScene(), scene);

    TimeLine* line = tm->AddTimeLine(car);
    line->InsertScriptEvent(walk->GetID(), 100.0f);
    line->InsertDeActivateScriptEvent(walk->GetID(), 200.0f);
    line->InsertBlockingScriptEvent(walk->GetID(), 300.0f);
    tm->OnQzReset();
    tm->OnQzPlay();
    // Clears both request flags, so that the checks below are met by what the time line asks for
    // and not by a request left from launching the scene.
    walk->SetFlags(walk->GetFlags() &
                   ~static_cast<std::uint32_t>(QZBEHAVIOR_ACTIVATENEXTFRAME | QZBEHAVIOR_DEACTIVATENEXTFRAME));

    gNow += 150.0f;
    tm->PreProcess();
    EXPECT_TRUE(walk->GetFlags() & QZBEHAVIOR_ACTIVATENEXTFRAME);
    // The line now stands at 250, past the event at 200: the deactivation takes the pending
    // activation away, so the two flags are not set together.
    gNow += 100.0f;
    tm->PreProcess();
    EXPECT_FALSE(walk->GetFlags() & QZBEHAVIOR_ACTIVATENEXTFRAME);
    EXPECT_TRUE(walk->GetFlags() & QZBEHAVIOR_DEACTIVATENEXTFRAME);

    // The blocking script waits while its script runs, then passes.
    walk->SetFlags(walk->GetFlags() | QZBEHAVIOR_ACTIVE);
    // At 350 the blocking event at 300 asks for its script and holds the line. At 450 the script
    // is still marked active, so the line has not reached its end.
    gNow += 100.0f;
    tm->PreProcess();
    EXPECT_TRUE(walk->GetFlags() & QZBEHAVIOR_ACTIVATENEXTFRAME);
    gNow += 100.0f;
    tm->PreProcess();
    EXPECT_NE(line->GetCurrentEvent(), line->End());
    walk->SetFlags(walk->GetFlags() & ~static_cast<std::uint32_t>(QZBEHAVIOR_ACTIVE));
    gNow += 10.0f;
    tm->PreProcess();
    EXPECT_EQ(line->GetCurrentEvent(), line->End());
    // The manager outlives this test, so it must not keep reading the clock functions above.
    tm->SetClockSources(nullptr, nullptr);
}
