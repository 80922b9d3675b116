/*
 * Drives the DirectInput-style devices of input/dinput.h with virtual input and checks what
 * callers get back. The fixture gives each of its tests an IDirectInput between two resets of the
 * virtual devices, and Open brings a device to the acquired state. A test then injects input or
 * failures through zinput and reads the device through state calls, buffered events or both. The
 * scan code test stands apart, since it only checks a mapping and needs no device.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "input/dinput.h"

namespace {

struct InputDevices : ::testing::Test {
    IDirectInput* di = nullptr;
    void SetUp() override {
        zinput::ResetVirtualDevices();
        // A fatal failure here keeps the test body from running, so the tests use di without
        // checking it for null.
        ASSERT_EQ(DirectInputCreate(nullptr, DIRECTINPUT_VERSION_5, &di, nullptr), DI_OK);
    }
    void TearDown() override {
        // TearDown runs even when SetUp failed, in which case di may still be null.
        if (di) di->Release();
        zinput::ResetVirtualDevices();
    }
    // Format, cooperative level and buffer size come before Acquire because DirectInput refuses to
    // change them on an acquired device. The caller owns the result and must release it.
    IDirectInputDevice2* Open(DIDEVICEKIND kind, DIDATAFORMAT format, DWORD index = 0) {
        IDirectInputDevice2* d = nullptr;
        EXPECT_EQ(di->CreateDevice(kind, index, &d), DI_OK);
        EXPECT_EQ(d->SetDataFormat(format), DI_OK);
        EXPECT_EQ(d->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
        // The requested 10 is not where events start to be lost: the keyboard test queues 12 and
        // still expects DI_OK.
        EXPECT_EQ(d->SetBufferSize(10), DI_OK);
        EXPECT_EQ(d->Acquire(), DI_OK);
        return d;
    }
};

TEST_F(InputDevices, CreationChecksVersionAndAvailability) {
    IDirectInput* other = nullptr;
    EXPECT_EQ(DirectInputCreate(nullptr, 0x700, &other, nullptr), DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(other, nullptr);
    // Availability is a switch shared by later creations, so it is turned on again before the last
    // attempt.
    zinput::SetAvailable(false);
    EXPECT_EQ(DirectInputCreate(nullptr, DIRECTINPUT_VERSION_3, &other, nullptr), DIERR_DEVICENOTREG);
    zinput::SetAvailable(true);
    ASSERT_EQ(DirectInputCreate(nullptr, DIRECTINPUT_VERSION_3, &other, nullptr), DI_OK);
    other->Release();
}

TEST_F(InputDevices, KeyboardBuffersEventsBeyondOneReadForTheNext) {
    IDirectInputDevice2* kb = Open(DIDEVICEKIND::SysKeyboard, DIDATAFORMAT::Keyboard);
    // Six presses and releases make 12 events stamped 100 to 111: the first read takes 10 and
    // leaves 2.
    for (int i = 0; i < 6; ++i) {
        zinput::InjectKey(DIK_A, true, 100 + i * 2);
        zinput::InjectKey(DIK_A, false, 101 + i * 2);
    }
    DIDEVICEOBJECTDATA ev[10];
    // The count goes in as the capacity of ev and comes out as the number of events stored, so it
    // is set again before each read.
    DWORD n = 10;
    EXPECT_EQ(kb->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), ev, &n, 0), DI_OK);
    ASSERT_EQ(n, 10u);
    EXPECT_EQ(ev[0].dwOfs, DIK_A);
    // Bit 0x80 is set for a press and clear for a release.
    EXPECT_EQ(ev[0].dwData & 0x80, 0x80u);
    EXPECT_EQ(ev[0].dwTimeStamp, 100u);
    EXPECT_EQ(ev[1].dwData & 0x80, 0u);
    EXPECT_LT(ev[0].dwSequence, ev[1].dwSequence);
    n = 10;
    EXPECT_EQ(kb->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), ev, &n, 0), DI_OK);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(ev[1].dwTimeStamp, 111u);
    kb->Release();
}

TEST_F(InputDevices, ImmediateStatesOfKeyboardAndMouse) {
    IDirectInputDevice2* kb = Open(DIDEVICEKIND::SysKeyboard, DIDATAFORMAT::Keyboard);
    IDirectInputDevice2* mouse = Open(DIDEVICEKIND::SysMouse, DIDATAFORMAT::Mouse);
    zinput::InjectKey(DIK_SPACE, true);
    BYTE keys[256];
    ASSERT_EQ(kb->GetDeviceState(256, keys), DI_OK);
    EXPECT_EQ(keys[DIK_SPACE], 0x80);
    EXPECT_EQ(keys[DIK_A], 0);
    // A size that does not fit the 256-byte keyboard format is refused.
    EXPECT_EQ(kb->GetDeviceState(100, keys), DIERR_INVALIDPARAM);

    // Moves add up until the state is read: 5 + 1 = 6, -3 + 1 = -2 and 120 + 0 = 120.
    zinput::InjectMouseMove(5, -3, 120);
    zinput::InjectMouseMove(1, 1, 0);
    zinput::InjectMouseButton(1, true);
    DIMOUSESTATE m;
    ASSERT_EQ(mouse->GetDeviceState(sizeof m, &m), DI_OK);
    EXPECT_EQ(m.lX, 6);
    EXPECT_EQ(m.lY, -2);
    EXPECT_EQ(m.lZ, 120);
    EXPECT_EQ(m.rgbButtons[1], 0x80);
    EXPECT_EQ(m.rgbButtons[0], 0);
    ASSERT_EQ(mouse->GetDeviceState(sizeof m, &m), DI_OK);
    EXPECT_EQ(m.lX, 0) << "relative motion is consumed by a read";
    DIDEVICEOBJECTDATA ev[10];
    DWORD n = 10;
    ASSERT_EQ(mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), ev, &n, 0), DI_OK);
    // State reads leave the event buffer alone. The first move gives three events, the second two
    // because its wheel delta is 0, and the button one: 3 + 2 + 1 = 6.
    ASSERT_EQ(n, 6u);
    EXPECT_EQ(ev[5].dwOfs, DIMOFS_BUTTON1);
    kb->Release();
    mouse->Release();
}

TEST_F(InputDevices, LostDeviceMustBeAcquiredAgain) {
    IDirectInputDevice2* mouse = Open(DIDEVICEKIND::SysMouse, DIDATAFORMAT::Mouse);
    zinput::FailNextReads(DIDEVICEKIND::SysMouse, 0, 1);
    DIMOUSESTATE m;
    EXPECT_EQ(mouse->GetDeviceState(sizeof m, &m), DIERR_INPUTLOST);
    // The failed read also ended the acquisition, so reads are refused until Acquire succeeds.
    EXPECT_EQ(mouse->GetDeviceState(sizeof m, &m), DIERR_NOTACQUIRED);
    EXPECT_EQ(mouse->Acquire(), DI_OK);
    EXPECT_EQ(mouse->GetDeviceState(sizeof m, &m), DI_OK);
    zinput::FailNextBufferedRead(DIDEVICEKIND::SysMouse);
    DWORD n = 4;
    DIDEVICEOBJECTDATA ev[4];
    EXPECT_EQ(mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), ev, &n, 0), DIERR_NOTACQUIRED);
    // A failed buffered read sets the count to 0, so a caller looping over n handles no stale
    // events.
    EXPECT_EQ(n, 0u);
    mouse->Release();
}

TEST_F(InputDevices, OverflowIsReportedOnceWhenEventsWereDropped) {
    IDirectInputDevice2* kb = Open(DIDEVICEKIND::SysKeyboard, DIDATAFORMAT::Keyboard);
    // Presses and releases alternate, so each of the 300 events changes the key's state and none
    // is a repeat.
    for (int i = 0; i < 300; ++i) zinput::InjectKey(DIK_B, i % 2 == 0, 0);
    DIDEVICEOBJECTDATA ev[10];
    DWORD n = 10;
    EXPECT_EQ(kb->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), ev, &n, 0), DI_BUFFEROVERFLOW);
    n = 10;
    EXPECT_EQ(kb->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), ev, &n, 0), DI_OK);
    kb->Release();
}

struct Enum {
    int count = 0;
    // No joystick has index 99, so a 0 here proves that the callback stored it.
    DWORD first = 99;
};

TEST_F(InputDevices, VirtualJoysticksAreEnumeratedAndRead) {
    EXPECT_EQ(zinput::AddVirtualJoystick("Pad A"), 0);
    EXPECT_EQ(zinput::AddVirtualJoystick("Pad B"), 1);
    Enum e;
    // The callback captures nothing, which lets it convert to a plain function pointer; its
    // results travel through the context pointer.
    ASSERT_EQ(di->EnumDevices(
                  [](const DIDEVICEINSTANCE* d, void* c) -> BOOL {
                      auto* en = static_cast<Enum*>(c);
                      if (en->count++ == 0) en->first = d->index;
                      return DIENUM_STOP;
                  },
                  &e),
              DI_OK);
    EXPECT_EQ(e.count, 1) << "the callback stops the enumeration";
    EXPECT_EQ(e.first, 0u);

    IDirectInputDevice2* none = nullptr;
    // Two joysticks occupy indexes 0 and 1, so 2 is the first one missing.
    EXPECT_EQ(di->CreateDevice(DIDEVICEKIND::Joystick, 2, &none), DIERR_DEVICENOTREG);
    IDirectInputDevice2* joy = Open(DIDEVICEKIND::Joystick, DIDATAFORMAT::Joystick, 1);
    DIJOYSTATE st{};
    st.lX = 65535;
    st.rgdwPOV[0] = 9000;
    st.rgbButtons[3] = 0x80;
    zinput::SetVirtualJoystickState(1, st);
    // Only the Z axis of joystick 1 gets an empty range; X must keep its own maximum of 65535.
    zinput::SetVirtualJoystickRange(1, DIJOFS_Z, 0, 0);
    EXPECT_EQ(joy->Poll(), DI_OK);
    DIJOYSTATE read{};
    ASSERT_EQ(joy->GetDeviceState(sizeof read, &read), DI_OK);
    EXPECT_EQ(read.lX, 65535);
    EXPECT_EQ(read.rgdwPOV[0], 9000u);
    EXPECT_EQ(read.rgdwPOV[1], 0u);
    EXPECT_EQ(read.rgbButtons[3], 0x80);
    // Starting from -1 shows that the zeros expected below were really written.
    LONG lo = -1, hi = -1;
    ASSERT_EQ(joy->GetAxisRange(DIJOFS_Z, &lo, &hi), DI_OK);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    ASSERT_EQ(joy->GetAxisRange(DIJOFS_X, &lo, &hi), DI_OK);
    EXPECT_EQ(hi, 65535);
    // Axes are LONG fields at offsets that are multiples of 4, so 2 names none.
    EXPECT_EQ(joy->GetAxisRange(2, &lo, &hi), DIERR_INVALIDPARAM);
    joy->Release();
    // Two more fill the four slots, and the next request gets -1.
    for (int i = 0; i < 2; ++i) zinput::AddVirtualJoystick("more");
    EXPECT_EQ(zinput::AddVirtualJoystick("fifth"), -1);
}

TEST_F(InputDevices, KeyNamesForBothRecordSizes) {
    IDirectInputDevice2* kb = Open(DIDEVICEKIND::SysKeyboard, DIDATAFORMAT::Keyboard);
    struct Case {
        DWORD size;
        DWORD key;
        HRESULT result;
        const char* name;
    } cases[] = {
        {DIDEVICEOBJECTINSTANCE_SIZE_V5, DIK_A, DI_OK, "A"},
        {DIDEVICEOBJECTINSTANCE_SIZE_V3, DIK_SPACE, DI_OK, "Space"},
        {DIDEVICEOBJECTINSTANCE_SIZE_V5, DIK_DIVIDE, DI_OK, "Num /"},
        {100, DIK_A, DIERR_INVALIDPARAM, nullptr},
        {DIDEVICEOBJECTINSTANCE_SIZE_V5, 0x80, DIERR_NOTFOUND, nullptr},
    };
    for (const Case& c : cases) {
        DIDEVICEOBJECTINSTANCE info{};
        // The caller states the record size first; 100 matches neither known layout and is
        // refused.
        info.dwSize = c.size;
        EXPECT_EQ(kb->GetObjectInfo(&info, c.key, DIPH_BYOFFSET), c.result) << c.key;
        // Failing cases carry a null name, and their text is not checked.
        if (c.name) {
            EXPECT_STREQ(info.tszName, c.name);
        }
    }
    kb->Release();
}

TEST(InputScanCodes, SdlKeysMapToPcScanCodes) {
    // SDL scancodes follow USB usages; the keys that differ most from the PC set.
    EXPECT_EQ(zinput::ScanCodeFromSdl(20), DIK_Q);  // SDL_SCANCODE_Q
    EXPECT_EQ(zinput::ScanCodeFromSdl(44), DIK_SPACE);
    EXPECT_EQ(zinput::ScanCodeFromSdl(84), DIK_DIVIDE);  // keypad slash is extended
    EXPECT_EQ(zinput::ScanCodeFromSdl(82), DIK_UP);
    EXPECT_EQ(zinput::ScanCodeFromSdl(0), 0);
}

}  // namespace
