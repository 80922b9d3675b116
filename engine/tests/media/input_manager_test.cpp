/*
 * Drives the shared input manager against virtual keyboard, mouse and joystick devices and checks
 * what its queries answer. A test calls Init, queues events or sets a device state, and then
 * queries. Keyboard events and mouse clicks pass through Frame, which ends one frame and begins
 * the next, while mouse button state and joystick values are read from the device at the moment of
 * the query. The manager object outlives the tests, so the fixture has to bring it and the virtual
 * devices back to an empty state each time. Virtual devices must exist before Init, because Init
 * is where the manager picks them up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Qz2/QzInputManager.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzParameter.h"
#include "WyVector.h"
#include "core/QzServiceManagers.h"
#include "input/dinput.h"
#include "sys/debugout.h"
#include "win/winuser.h"

namespace {

// The pointer refers to the engine's one manager and is not owned here. State left in it would
// reach the next test, which is why TearDown releases its devices.
struct InputManager : ::testing::Test {
    QzInputManager* im = QzGetInputManager();
    void SetUp() override { zinput::ResetVirtualDevices(); }
    void TearDown() override {
        // The manager lets go of its devices before the virtual ones behind them are reset. Some
        // tests have already called OnQzEnd by now, so a second call has to be harmless.
        im->OnQzEnd();
        zinput::ResetVirtualDevices();
    }
    void Frame() {
        // PostProcess closes the old frame before PreProcess takes in the queued events. Anything
        // injected before this call is therefore visible to the queries after it, and the
        // one-frame results of the previous frame are gone.
        im->PostProcess();
        im->PreProcess();
    }
};

TEST_F(InputManager, IsRegisteredWithItsMask) {
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->GetCallbackMask(), 0x408Cu);
    EXPECT_EQ(QzGetManagerByGuid(QzGUID(0xF787C904, 0)), im);
}

// Init is not called here, so these are the answers of a manager that holds no device. A key
// counts as up rather than unknown.
TEST_F(InputManager, WithoutDevicesNothingIsPressed) {
    EXPECT_EQ(im->IsKeyboardAttached(), 0);
    EXPECT_EQ(im->IsMouseAttached(), 0);
    EXPECT_EQ(im->IsKeyDown(30), 0);
    EXPECT_EQ(im->IsKeyUp(30), 1);
    EXPECT_EQ(im->GetMouseButtonsState(), 0u);
    EXPECT_EQ(im->GetKeyName(30, nullptr), 0);
    float angle = 7;
    // The return value 1 means no direction is available. A centred hat on a present joystick
    // gives the same 1 but writes 0, so only the untouched 7 shows that the device is missing.
    EXPECT_EQ(im->GetJoystickPointOfViewAngle(0, 0, &angle), 1);
    EXPECT_EQ(angle, 7) << "nothing written for a missing device";
    im->PreProcess();
    EXPECT_EQ(im->GetNumberOfKeyInBuffer(), 0);
}

// Init still returns 0 when no input service can be created. A caller learns of the failure from
// the attached queries, the debug output and the message box, not from the result.
TEST_F(InputManager, MissingServiceIsReportedAndLeavesNoDevices) {
    zinput::SetAvailable(false);
    // The capture has to exist before Init runs, as the two messages are written during that call:
    // one for the first version tried and one for the fallback.
    zsys::DebugOutputCapture capture;
    ASSERT_EQ(im->Init(nullptr), 0);
    EXPECT_EQ(im->IsKeyboardAttached(), 0);
    std::string out = capture.Text();
    EXPECT_NE(out.find("Cannot create, DirectInput Version 5 object switching to Version 3\n"), std::string::npos);
    EXPECT_NE(out.find("Cannot create, DirectInput Version 3\n"), std::string::npos);
    auto boxes = WinMessageBoxLog();
    // This must be fatal, because back() on an empty log is undefined.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Initalization Error");
    EXPECT_EQ(boxes.back().caption, "Cannot Initalize Input Manager,\nplease check Direct Input is installed");
}

TEST_F(InputManager, PressAndReleaseInOneFrameIsAToggle) {
    {
        // The capture lives only in this block, so it sees the output of Init and nothing later.
        zsys::DebugOutputCapture capture;
        ASSERT_EQ(im->Init(nullptr), 0);
        EXPECT_EQ(capture.Text().find("Cannot create"), std::string::npos) << "the first version is there";
    }
    ASSERT_EQ(im->IsKeyboardAttached(), 1);
    zinput::InjectKey(DIK_A, true, 1000);
    zinput::InjectKey(DIK_A, false, 1040);
    Frame();
    unsigned long held = 0;
    // A toggle reports how long the key was held, not when it was pressed: 1040 - 1000 = 40.
    EXPECT_EQ(im->IsKeyToggled(DIK_A, &held), 1);
    EXPECT_EQ(held, 40u);
    EXPECT_EQ(im->IsKeyDown(DIK_A), 0);
    // Toggled is a third state beside down and up. For the one frame in which it lasts both other
    // queries answer 0, so code that waits for a key to be up sees it one frame later.
    EXPECT_EQ(im->IsKeyUp(DIK_A), 0);
    Frame();
    EXPECT_EQ(im->IsKeyToggled(DIK_A), 0);
    EXPECT_EQ(im->IsKeyUp(DIK_A), 1);
}

TEST_F(InputManager, HeldKeyKeepsItsPressTime) {
    ASSERT_EQ(im->Init(nullptr), 0);
    zinput::InjectKey(DIK_SPACE, true, 500);
    for (int i = 0; i < 3; ++i) {
        Frame();
        unsigned long t = 0;
        // No new event arrives in the second and third frame, yet the key stays down with its
        // original press time of 500 instead of a time that moves on with the frames.
        EXPECT_EQ(im->IsKeyDown(DIK_SPACE, &t), 1);
        EXPECT_EQ(t, 500u);
    }
    zinput::InjectKey(DIK_SPACE, false, 800);
    Frame();
    unsigned long held = 0;
    EXPECT_EQ(im->IsKeyToggled(DIK_SPACE, &held), 1);
    // The press time is remembered over the frames in between: 800 - 500 = 300.
    EXPECT_EQ(held, 300u);
    char states[256];
    im->GetKeyboardState(states);
    // In the state array 2 stands for a key whose release was seen this frame, the same condition
    // IsKeyToggled reports.
    EXPECT_EQ(states[DIK_SPACE], 2);
    // Key codes end at 255. Beyond that all three queries answer 0, so a bad code is neither down
    // nor up.
    EXPECT_EQ(im->IsKeyDown(256), 0);
    EXPECT_EQ(im->IsKeyToggled(300), 0);
    EXPECT_EQ(im->IsKeyUp(256), 0);
}

// A second engine start finds no key held and no event buffered by the
// devices the first one released.
TEST_F(InputManager, EndForgetsTheReleasedDevicesKeysAndEvents) {
    ASSERT_EQ(im->Init(nullptr), 0);
    zinput::InjectKey(DIK_Q, true, 100);
    Frame();
    ASSERT_EQ(im->IsKeyDown(DIK_Q), 1);
    ASSERT_EQ(im->GetNumberOfKeyInBuffer(), 1);
    // No frame runs after this call, so OnQzEnd itself has to clear both the key states and the
    // event buffer.
    im->OnQzEnd();
    EXPECT_EQ(im->IsKeyUp(DIK_Q), 1);
    EXPECT_EQ(im->GetNumberOfKeyInBuffer(), 0);
    int key = 0;
    EXPECT_EQ(im->GetKeyFromBuffer(0, key, nullptr), 0);
}

TEST_F(InputManager, TenBufferedEventsPerFrame) {
    ASSERT_EQ(im->Init(nullptr), 0);
    // The order matters below: DIK_P is the tenth entry and DIK_A the eleventh, one on each side
    // of the limit.
    const BYTE keys[12] = {DIK_Q, DIK_W, DIK_E, DIK_R, DIK_T, DIK_Y, DIK_U, DIK_I, DIK_O, DIK_P, DIK_A, DIK_S};
    for (int i = 0; i < 12; ++i) zinput::InjectKey(keys[i], true, static_cast<DWORD>(100 + i));
    Frame();
    EXPECT_EQ(im->GetNumberOfKeyInBuffer(), 10);
    int applied = 0;
    // IsKeyDown answers exactly 1 for a held key, so the sum counts the presses that were applied.
    for (BYTE k : keys) applied += im->IsKeyDown(k);
    EXPECT_EQ(applied, 10);
    EXPECT_EQ(im->IsKeyDown(DIK_A), 0) << "the 11th event waits for the next frame";
    int key = 0;
    unsigned long time = 0;
    // Valid indexes run from 0 to the count minus one. Index 9 is the tenth event, DIK_P, stamped
    // 100 + 9 = 109, while 10 and -1 are refused with 0.
    EXPECT_EQ(im->GetKeyFromBuffer(9, key, &time), 1);
    EXPECT_EQ(key, DIK_P);
    EXPECT_EQ(time, 109u);
    EXPECT_EQ(im->GetKeyFromBuffer(10, key, &time), 0);
    EXPECT_EQ(im->GetKeyFromBuffer(-1, key, &time), 0);
    Frame();
    // The buffer is refilled for each frame and not appended to. Only the two events left over
    // from the first read, DIK_A and DIK_S, are in it now.
    EXPECT_EQ(im->GetNumberOfKeyInBuffer(), 2);
    EXPECT_EQ(im->IsKeyDown(DIK_A), 1);
    EXPECT_EQ(im->IsKeyDown(DIK_S), 1);
    zinput::InjectKey(DIK_S, false, 200);
    Frame();
    // The result also tells the kind of event: 1 for a press, as above, 2 for a release and 0 when
    // there is none at that index.
    EXPECT_EQ(im->GetKeyFromBuffer(0, key, nullptr), 2);
}

TEST_F(InputManager, FailedBufferedReadLeavesStates) {
    ASSERT_EQ(im->Init(nullptr), 0);
    zinput::InjectKey(DIK_B, true, 10);
    Frame();
    zinput::InjectKey(DIK_B, false, 20);
    // The release is already queued when the read fails. It must stay queued and leave the key
    // down, and the next good read then delivers it as an ordinary toggle.
    zinput::FailNextBufferedRead(DIDEVICEKIND::SysKeyboard);
    Frame();
    EXPECT_EQ(im->IsKeyDown(DIK_B), 1);
    Frame();
    EXPECT_EQ(im->IsKeyToggled(DIK_B), 1);
}

TEST_F(InputManager, ResetEmptiesTheBufferAndClearsStates) {
    ASSERT_EQ(im->Init(nullptr), 0);
    zinput::InjectKey(DIK_C, true, 10);
    zinput::InjectMouseButton(0, true, 10);
    Frame();
    // More than two reads of ten events are queued, so a reset that read the device only once or
    // twice would leave some behind. The last event, i = 24, is a press.
    for (int i = 0; i < 25; ++i) zinput::InjectKey(DIK_D, i % 2 == 0, 0);
    EXPECT_EQ(im->OnQzReset(), 0);
    // No frame has run since the reset, so the cleared states come from OnQzReset itself.
    EXPECT_EQ(im->IsKeyUp(DIK_C), 1);
    EXPECT_EQ(im->IsMouseButtonDown(QZ_MOUSEBUTTON_0), 0);
    Frame();
    EXPECT_EQ(im->GetNumberOfKeyInBuffer(), 0) << "the events queued before the reset are gone";
}

TEST_F(InputManager, MouseClicksMotionAndButtons) {
    ASSERT_EQ(im->Init(nullptr), 0);
    ASSERT_EQ(im->IsMouseAttached(), 1);
    zinput::InjectMouseButton(0, true, 100);
    zinput::InjectMouseButton(0, false, 130);
    zinput::InjectMouseMove(4, -2, 120);
    Frame();
    EXPECT_EQ(im->IsMouseClicked(QZ_MOUSEBUTTON_0), 1);
    // Within the frame of a quick click the button counts as down and clicked at once, unlike a
    // key, whose toggle excludes down.
    EXPECT_EQ(im->IsMouseButtonDown(QZ_MOUSEBUTTON_0), 1) << "a press was seen this frame";
    WyVector m{};
    im->GetMouseRelativePosition(&m);
    EXPECT_EQ(m.x, 4.0f);
    EXPECT_EQ(m.y, -2.0f);
    // The third value of the injected move arrives as z without scaling.
    EXPECT_EQ(m.z, 120.0f);
    Frame();
    EXPECT_EQ(im->IsMouseClicked(QZ_MOUSEBUTTON_0), 0);
    EXPECT_EQ(im->IsMouseButtonDown(QZ_MOUSEBUTTON_0), 0) << "the frame of the release ended the press";
    im->GetMouseRelativePosition(&m);
    // Motion is relative to one frame, so a frame without movement gives zero instead of repeating
    // the last value.
    EXPECT_EQ(m.x, 0.0f);

    zinput::InjectMouseButton(1, true, 200);
    Frame();
    EXPECT_EQ(im->IsMouseClicked(QZ_MOUSEBUTTON_1), 0) << "pressed only";
    EXPECT_EQ(im->IsMouseButtonDown(QZ_MOUSEBUTTON_1), 1);
    // The button values are bit flags and a combined mask is satisfied by one of them: button 2 is
    // not pressed here.
    EXPECT_EQ(im->IsMouseButtonDown(static_cast<QZ_MOUSEBUTTON>(QZ_MOUSEBUTTON_1 | QZ_MOUSEBUTTON_2)), 1);
    EXPECT_EQ(im->GetMouseButtonsState(), static_cast<unsigned long>(QZ_MOUSEBUTTON_1));
    zinput::InjectMouseButton(1, false, 260);
    Frame();
    // A click is reported in the frame of the release, even though the press belongs to an earlier
    // frame.
    EXPECT_EQ(im->IsMouseClicked(QZ_MOUSEBUTTON_1), 1) << "press and release seen, over two frames";
    EXPECT_EQ(im->IsMouseDoubleClicked(QZ_MOUSEBUTTON_1), 0);
}

TEST_F(InputManager, LostMouseIsRecoveredOnce) {
    ASSERT_EQ(im->Init(nullptr), 0);
    zinput::InjectMouseButton(2, true, 0);
    // The last argument is the number of reads that fail. After one failure the manager tries
    // again and gets the state, but two in a row use up that single retry and the answer is 0. No
    // frame runs in this test, so each query goes to the device.
    zinput::FailNextReads(DIDEVICEKIND::SysMouse, 0, 1);
    EXPECT_EQ(im->GetMouseButtonsState(), static_cast<unsigned long>(QZ_MOUSEBUTTON_2));
    zinput::FailNextReads(DIDEVICEKIND::SysMouse, 0, 2);
    EXPECT_EQ(im->GetMouseButtonsState(), 0u);
}

TEST_F(InputManager, ScanCodeTableAndKeyNames) {
    ASSERT_EQ(im->Init(nullptr), 0);
    struct Case {
        unsigned code;
        char c;
    };
    // Every letter, digit and sign the table gives, and keys without a character beside them.
    const Case cases[] = {{16, 'q'}, {17, 'w'},  {18, 'e'},  {19, 'r'}, {20, 't'}, {21, 'y'}, {22, 'u'}, {23, 'i'},
                          {24, 'o'}, {25, 'p'},  {30, 'a'},  {31, 's'}, {32, 'd'}, {33, 'f'}, {34, 'g'}, {35, 'h'},
                          {36, 'j'}, {37, 'k'},  {38, 'l'},  {44, 'z'}, {45, 'x'}, {46, 'c'}, {47, 'v'}, {48, 'b'},
                          {49, 'n'}, {50, 'm'},  {2, '1'},   {3, '2'},  {4, '3'},  {5, '4'},  {6, '5'},  {7, '6'},
                          {8, '7'},  {9, '8'},   {10, '9'},  {11, '0'}, {12, '-'}, {13, '='}, {26, '['}, {27, ']'},
                          {39, ';'}, {40, '\''}, {51, ','},  {52, '.'}, {53, '/'}, {55, '*'}, {57, ' '}, {74, '-'},
                          {78, '+'}, {83, '.'},  {181, '/'}, {1, 0},    {14, 0},   {15, 0},   {28, 0},   {29, 0},
                          {43, 0},   {54, 0},    {56, 0},    {200, 0},  {300, 0}};
    for (const Case& c : cases) EXPECT_EQ(im->ScanCodeToAscii(c.code), c.c) << c.code;
    char name[260];
    // The length counts the terminating zero, so "Space" gives 6 and an empty name gives 1. A null
    // buffer is allowed and only asks for the length.
    EXPECT_EQ(im->GetKeyName(DIK_SPACE, name), 6);
    EXPECT_STREQ(name, "Space");
    EXPECT_EQ(im->GetKeyName(DIK_A, nullptr), 2);
    EXPECT_EQ(im->GetKeyName(0x80, name), 1) << "a code without a key has the empty name";
}

// What the layers below ask of the input manager through the services:
// a key's name with its length (without the terminating zero), and where
// the mouse is.
TEST_F(InputManager, TheServicesAnswerKeyNamesAndTheMousePosition) {
    QzServiceManagers& services = QzGetServiceManagers();
    // The non-zero start values show that the call really writes the origin.
    QzPOINT none{5, 5};
    EXPECT_TRUE(services.InputGetMousePosition(&none)) << "without a mouse the answer is the origin";
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    ASSERT_EQ(im->Init(nullptr), 0);
    char name[260] = {};
    EXPECT_EQ(services.InputGetKeyName(DIK_SPACE, name), 5);
    EXPECT_STREQ(name, "Space");
    EXPECT_EQ(services.InputGetKeyName(0x80, name), 0) << "a code without a key";
    EXPECT_EQ(services.InputGetKeyName(-1, name), 0);
    // The position is that of the system cursor, not a sum of the relative motion that
    // GetMouseRelativePosition reports.
    ASSERT_TRUE(SetCursorPos(37, 21));
    QzPOINT at{-1, -1};
    EXPECT_TRUE(services.InputGetMousePosition(&at));
    EXPECT_EQ(at.x, 37);
    EXPECT_EQ(at.y, 21);
}

TEST_F(InputManager, KeyParametersShowTheKeyName) {
    ASSERT_EQ(im->Init(nullptr), 0);
    QzParameterOut* key = CreateQzParameterOut("key", "Keyboard Key");
    ASSERT_NE(key, nullptr);
    struct Case {
        std::int32_t code;
        // The parameter shows "None" for a code without a key, where GetKeyName itself gives an
        // empty name.
        const char* text;
    } cases[] = {{DIK_SPACE, "Space"}, {DIK_A, "A"}, {0x80, "None"}};
    for (const Case& c : cases) {
        std::int32_t code = c.code;
        key->SetValue(&code, sizeof code);
        char text[260] = {};
        key->GetStringValue(text);
        EXPECT_STREQ(text, c.text) << c.code;
    }
    QzDestroyObject(key);
}

// Adds one joystick to the base fixture. A failed assertion in SetUp keeps the test body from
// running, so the tests can rely on joystick 0 being attached.
struct InputJoystick : InputManager {
    void SetUp() override {
        // The base SetUp resets the virtual devices, so it has to come before the joystick is
        // added, and Init has to come last to find it.
        InputManager::SetUp();
        ASSERT_EQ(zinput::AddVirtualJoystick("pad"), 0);
        ASSERT_EQ(im->Init(nullptr), 0);
        ASSERT_EQ(im->IsJoystickAttached(0), 1);
    }
};

TEST_F(InputJoystick, AxesAreNormalised) {
    DIJOYSTATE s{};
    s.lX = 0;
    s.lY = 65535;
    s.lZ = 1234;
    s.lRx = 32767;
    // This is the DirectInput value of a centred hat. A zero would mean the direction straight
    // ahead.
    for (DWORD& p : s.rgdwPOV) p = 0xFFFFFFFF;
    zinput::SetVirtualJoystickState(0, s);
    // With equal limits there is no span to divide by. The axis then answers 0 whatever its raw
    // value, here 1234.
    zinput::SetVirtualJoystickRange(0, DIJOFS_Z, 0, 0);
    WyVector v{9, 9, 9};
    im->GetJoystickPosition(0, &v);
    // Axes map their range to -100 to 100 as raw * 200 / 65535 - 100, so 0 gives -100 and 65535
    // gives 100.
    EXPECT_EQ(v.x, -100.0f);
    EXPECT_EQ(v.y, 100.0f);
    EXPECT_EQ(v.z, 0.0f) << "an axis without range";
    im->GetJoystickRotation(0, &v);
    EXPECT_EQ(v.x, -1.0f) << "integer division before the float: 32767*200/65535 = 99";
    WyVector untouched{5, 5, 5};
    im->GetJoystickPosition(1, &untouched);
    EXPECT_EQ(untouched.x, 5.0f);
}

TEST_F(InputJoystick, ButtonsAndPointOfView) {
    DIJOYSTATE s{};
    for (DWORD& p : s.rgdwPOV) p = 0xFFFFFFFF;
    s.rgdwPOV[1] = 9000;
    s.rgbButtons[0] = 0x80;
    s.rgbButtons[31] = 0x80;
    zinput::SetVirtualJoystickState(0, s);
    // Button i becomes bit i, so buttons 0 and 31 give 0x80000001. IsJoystickButtonDown instead
    // passes on the raw byte, 128, and answers 0 from index 32 on.
    EXPECT_EQ(im->GetJoystickButtonsState(0), 0x80000001ul);
    EXPECT_EQ(im->IsJoystickButtonDown(0, 31), 128);
    EXPECT_EQ(im->IsJoystickButtonDown(0, 1), 0);
    EXPECT_EQ(im->IsJoystickButtonDown(0, 32), 0);
    float angle = 5;
    EXPECT_EQ(im->GetJoystickPointOfViewAngle(0, 0, &angle), 1);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(im->GetJoystickPointOfViewAngle(0, 1, &angle), 0);
    // Hats count in hundredths of a degree: 9000 is 90 degrees, or half of pi in radians. A return
    // of 0 means an angle was found, and 1 covers both a centred hat and an index past the four
    // hats.
    EXPECT_FLOAT_EQ(angle, 1.5707964f);
    EXPECT_EQ(im->GetJoystickPointOfViewAngle(0, 4, &angle), 1);
    EXPECT_EQ(im->GetJoystickDeadZone(0), 0.0f);
    EXPECT_EQ(im->GetJoystickSaturation(0), 0.0f);
}

TEST_F(InputJoystick, StateAnswersForBadIndexAndFailedReads) {
    DIJOYSTATE s{};
    s.lX = 65535;
    s.rgbButtons[2] = 0x80;
    zinput::SetVirtualJoystickState(0, s);
    WyVector v{1, 2, 3};
    EXPECT_EQ(im->GetJoystickState(4, &v), 0u);
    EXPECT_EQ(v.x, 1.0f) << "a bad index leaves the vector";
    zinput::FailNextReads(DIDEVICEKIND::Joystick, 0, 1);
    EXPECT_EQ(im->GetJoystickState(0, &v), 4u) << "one lost read is recovered";
    EXPECT_EQ(v.x, 100.0f);
    zinput::FailNextReads(DIDEVICEKIND::Joystick, 0, 2);
    // A failed read zeroes the vector, while a bad index leaves it alone. The y axis shows the
    // difference, since a good read of its raw 0 would give -100.
    EXPECT_EQ(im->GetJoystickState(0, &v), 0u);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    zinput::FailNextReads(DIDEVICEKIND::Joystick, 0, 2);
    EXPECT_EQ(im->GetJoystickButtonsState(0), 0u);
}

TEST_F(InputJoystick, EndReleasesEveryDevice) {
    EXPECT_EQ(im->OnQzEnd(), 0);
    EXPECT_EQ(im->IsJoystickAttached(0), 0);
    EXPECT_EQ(im->IsKeyboardAttached(), 0);
    EXPECT_EQ(im->IsMouseAttached(), 0);
}

}  // namespace
