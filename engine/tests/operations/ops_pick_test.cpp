// Picking and the screen rows against a stand-in render context whose
// window is a real window of the window system.
#include <gtest/gtest.h>

#include <cstdint>

#include "OpsTestSupport.h"
#include "Qz2/QzTypes.h"
#include "WyVector.h"
#include "scene/QzSceneSubsystem.h"
#include "win/winuser.h"

using namespace opstest;

namespace {

// What PickScene reports and records: object stands for the render context, window is its target,
// picked and sprite are the answers to a pick, and lastX and lastY keep the coordinates the pick
// received, -1 until there is one.
struct Context {
    Thing object{QZCID_3DENTITY};
    HWND window = nullptr;
    QzObject* picked = nullptr;
    QZ_ID sprite = 0;
    int lastX = -1, lastY = -1;
};
// PickScene reads this pointer at each call, so null means a scene with no render context. The
// test points it at a local Context and must clear it before that local goes away.
Context* gContext = nullptr;

// The class is registered on the first call only, since a second registration under the same name
// would fail. A WS_POPUP window with no border style has no frame, so its client area starts at x,
// y and the 100 by 80 size matches what PickScene returns.
HWND MakeWindow(int x, int y) {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "OpsPickWindow";
        RegisterClass(&wc);
        registered = true;
    }
    return CreateWindowEx(0, "OpsPickWindow", "pick", WS_POPUP | WS_VISIBLE, x, y, 100, 80, nullptr, nullptr, nullptr,
                          nullptr);
}

std::int32_t Id(QzObject* o) { return static_cast<std::int32_t>(o->GetID()); }

}  // namespace

namespace {

// One render context, the stand-in above, or none.
class PickScene : public QzSceneSubsystem {
public:
    int RenderContextCount() override { return gContext ? 1 : 0; }
    QzObject* GetRenderContext(int index) override { return (gContext && index == 0) ? &gContext->object : nullptr; }
    HWND RenderContextGetWindowHandle(QzObject*) override { return gContext->window; }
    int RenderContextGetWidth(QzObject*) override { return 100; }
    int RenderContextGetHeight(QzObject*) override { return 80; }
    QzObject* RenderContextPick(QzObject*, int x, int y, QZ_ID* entity2d) override {
        gContext->lastX = x;
        gContext->lastY = y;
        *entity2d = gContext->sprite;
        return gContext->picked;
    }
};

// For the whole program, and never removed: the engine library still asks
// the scene layer while it unloads.
[[maybe_unused]] const bool gInstalled = QzInstallSceneServices(new PickScene) != nullptr;

}  // namespace

TEST(OpsPick, PickOnlyOverTheContextWindowInClientCoordinates) {
    Context context;
    Thing object(QZCID_3DOBJECT), sprite(QZCID_SPRITE);
    context.window = MakeWindow(10, 20);
    HWND foreign = MakeWindow(300, 300);
    ASSERT_NE(context.window, nullptr);
    ASSERT_NE(foreign, nullptr);
    context.picked = &object;
    context.sprite = sprite.GetID();
    gContext = &context;

    auto pick = [](const char* result, int x, int y) {
        return Op(QZOP_PICK_OBJECT, result, "Integer", "Integer")
            .A(std::int32_t{x})
            .B(std::int32_t{y})
            .Prior(std::int32_t{99})
            .Do<std::int32_t>();
    };
    // Point 320, 320 lies in the foreign window and 900, 900 outside both, so each pick gives 0 in
    // place of the prior 99.
    EXPECT_EQ(pick("Basic Object", 320, 320), 0);
    EXPECT_EQ(pick("Basic Object", 900, 900), 0);
    // The window starts at 10, 20, so screen point 15, 30 reaches the pick as 15 - 10 = 5 and 30 -
    // 20 = 10.
    EXPECT_EQ(pick("Basic Object", 15, 30), Id(&object));
    EXPECT_EQ(context.lastX, 5);
    EXPECT_EQ(context.lastY, 10);
    // A 2D entity output takes the picked 2D entity.
    EXPECT_EQ(pick("2D Entity", 15, 30), Id(&sprite));
    EXPECT_EQ(Op(QZOP_PICK_OBJECT, "Basic Object", "Vector 2D").A(Wy2DVector(50.9f, 60.2f)).Do<std::int32_t>(),
              Id(&object));
    // Fractions are dropped, not rounded: 50.9 - 10 = 40.9 arrives as 40, where rounding would
    // give 41.
    EXPECT_EQ(context.lastX, 40);
    EXPECT_EQ(context.lastY, 40);
    context.picked = nullptr;
    EXPECT_EQ(pick("Basic Object", 15, 30), 0);

    Wy2DVector origin = Op(QZOP_GET_SCREEN_ORIGIN, "Vector 2D", "Null Param").Do<Wy2DVector>();
    EXPECT_EQ(origin.x, 10);
    EXPECT_EQ(origin.y, 20);
    EXPECT_EQ(Op(QZOP_GET_WIDTH, "Integer", "Null Param").Do<std::int32_t>(), 100);
    EXPECT_EQ(Op(QZOP_GET_HEIGHT, "Integer", "Null Param").Do<std::int32_t>(), 80);

    gContext = nullptr;
    DestroyWindow(foreign);
    DestroyWindow(context.window);
}
