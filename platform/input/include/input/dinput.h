// Input devices: the system keyboard, the system mouse and up to four
// joysticks, each with an event buffer and an immediate state. Devices are
// shared by everything in the process and never exclusive; they keep
// receiving input whether or not the program's window is active.
//
// The devices are fed by SDL2 (keyboard and mouse events of the window
// system's SDL windows, joysticks opened through SDL's joystick service)
// and, in tests or headless programs, by the Inject functions at the end.
#pragma once

#include <cstdint>

#include "sys/wintypes.h"

struct HWND__;
using HWND = HWND__*;
using HRESULT = std::int32_t;

constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_BUFFEROVERFLOW = 1;  // events were lost before this read
constexpr HRESULT DI_NOEFFECT = 1;
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001E);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000C);
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT DIERR_NOTFOUND = static_cast<HRESULT>(0x80070002);
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047E);

constexpr DWORD DIRECTINPUT_VERSION_3 = 0x300;
constexpr DWORD DIRECTINPUT_VERSION_5 = 0x500;

// Cooperative levels.
constexpr DWORD DISCL_EXCLUSIVE = 0x1;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4;
constexpr DWORD DISCL_BACKGROUND = 0x8;

// Device kinds given to CreateDevice.
enum class DIDEVICEKIND { SysKeyboard, SysMouse, Joystick };
// Data formats given to SetDataFormat.
enum class DIDATAFORMAT { Keyboard, Mouse, Joystick };

// One buffered event. For the keyboard dwOfs is the scan code; for the
// mouse the offset of the axis or button in DIMOUSESTATE. Bit 7 of dwData
// is set for a press.
struct DIDEVICEOBJECTDATA {
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp;
    DWORD dwSequence;
};
static_assert(sizeof(DIDEVICEOBJECTDATA) == 16);

struct DIMOUSESTATE {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[4];
};
static_assert(sizeof(DIMOUSESTATE) == 16);
constexpr DWORD DIMOFS_X = 0;
constexpr DWORD DIMOFS_Y = 4;
constexpr DWORD DIMOFS_Z = 8;
constexpr DWORD DIMOFS_BUTTON0 = 12;
constexpr DWORD DIMOFS_BUTTON1 = 13;
constexpr DWORD DIMOFS_BUTTON2 = 14;
constexpr DWORD DIMOFS_BUTTON3 = 15;

struct DIJOYSTATE {
    LONG lX, lY, lZ;
    LONG lRx, lRy, lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];  // hundredths of a degree clockwise from north; low word 0xFFFF = centred
    BYTE rgbButtons[32];
};
static_assert(sizeof(DIJOYSTATE) == 80);
constexpr DWORD DIJOFS_X = 0;
constexpr DWORD DIJOFS_Y = 4;
constexpr DWORD DIJOFS_Z = 8;
constexpr DWORD DIJOFS_RX = 12;
constexpr DWORD DIJOFS_RY = 16;
constexpr DWORD DIJOFS_RZ = 20;

// Object information of one key or axis. The two sizes are the record
// sizes of the two interface generations; both are accepted.
struct DIDEVICEOBJECTINSTANCE {
    DWORD dwSize;
    DWORD dwOfs;
    DWORD dwType;
    char tszName[260];
};
constexpr DWORD DIDEVICEOBJECTINSTANCE_SIZE_V5 = 316;
constexpr DWORD DIDEVICEOBJECTINSTANCE_SIZE_V3 = 292;
constexpr DWORD DIPH_BYOFFSET = 1;

// Scan codes of the keyboard (the standard PC set; extended keys have bit 7).
enum : BYTE {
    DIK_ESCAPE = 0x01,
    DIK_1 = 0x02,
    DIK_2,
    DIK_3,
    DIK_4,
    DIK_5,
    DIK_6,
    DIK_7,
    DIK_8,
    DIK_9,
    DIK_0,
    DIK_MINUS = 0x0C,
    DIK_EQUALS,
    DIK_BACK,
    DIK_TAB,
    DIK_Q = 0x10,
    DIK_W,
    DIK_E,
    DIK_R,
    DIK_T,
    DIK_Y,
    DIK_U,
    DIK_I,
    DIK_O,
    DIK_P,
    DIK_LBRACKET = 0x1A,
    DIK_RBRACKET,
    DIK_RETURN,
    DIK_LCONTROL,
    DIK_A = 0x1E,
    DIK_S,
    DIK_D,
    DIK_F,
    DIK_G,
    DIK_H,
    DIK_J,
    DIK_K,
    DIK_L,
    DIK_SEMICOLON = 0x27,
    DIK_APOSTROPHE,
    DIK_GRAVE,
    DIK_LSHIFT,
    DIK_BACKSLASH,
    DIK_Z = 0x2C,
    DIK_X,
    DIK_C,
    DIK_V,
    DIK_B,
    DIK_N,
    DIK_M,
    DIK_COMMA = 0x33,
    DIK_PERIOD,
    DIK_SLASH,
    DIK_RSHIFT,
    DIK_MULTIPLY,
    DIK_LMENU,
    DIK_SPACE,
    DIK_CAPITAL,
    DIK_F1 = 0x3B,
    DIK_F2,
    DIK_F3,
    DIK_F4,
    DIK_F5,
    DIK_F6,
    DIK_F7,
    DIK_F8,
    DIK_F9,
    DIK_F10,
    DIK_NUMLOCK = 0x45,
    DIK_SCROLL,
    DIK_NUMPAD7,
    DIK_NUMPAD8,
    DIK_NUMPAD9,
    DIK_SUBTRACT,
    DIK_NUMPAD4 = 0x4B,
    DIK_NUMPAD5,
    DIK_NUMPAD6,
    DIK_ADD,
    DIK_NUMPAD1,
    DIK_NUMPAD2,
    DIK_NUMPAD3,
    DIK_NUMPAD0 = 0x52,
    DIK_DECIMAL,
    DIK_OEM_102 = 0x56,
    DIK_F11 = 0x57,
    DIK_F12 = 0x58,
    DIK_NUMPADENTER = 0x9C,
    DIK_RCONTROL = 0x9D,
    DIK_DIVIDE = 0xB5,
    DIK_SYSRQ = 0xB7,
    DIK_RMENU = 0xB8,
    DIK_PAUSE = 0xC5,
    DIK_HOME = 0xC7,
    DIK_UP = 0xC8,
    DIK_PRIOR = 0xC9,
    DIK_LEFT = 0xCB,
    DIK_RIGHT = 0xCD,
    DIK_END = 0xCF,
    DIK_DOWN = 0xD0,
    DIK_NEXT = 0xD1,
    DIK_INSERT = 0xD2,
    DIK_DELETE = 0xD3,
    DIK_LWIN = 0xDB,
    DIK_RWIN = 0xDC,
    DIK_APPS = 0xDD,
};

// A device. Every device accepts every call; those that make no sense for
// its kind answer DIERR_INVALIDPARAM.
class IDirectInputDevice2 {
public:
    virtual HRESULT SetDataFormat(DIDATAFORMAT format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    // Number of events the device keeps for GetDeviceData; 0 turns buffering off.
    virtual HRESULT SetBufferSize(DWORD events) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    // Joysticks sample their hardware here; other devices answer DI_NOEFFECT.
    virtual HRESULT Poll() = 0;
    // Immediate state: DIMOUSESTATE (relative motion since the previous
    // read), 256 key bytes or DIJOYSTATE; size must match the format.
    virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
    // Moves up to *count buffered events (oldest first) into events and sets
    // *count to the number moved. Events beyond *count stay for the next read.
    virtual HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* events, DWORD* count, DWORD flags) = 0;
    virtual HRESULT GetObjectInfo(DIDEVICEOBJECTINSTANCE* info, DWORD object, DWORD how) = 0;
    // The range of a joystick axis addressed by its data offset.
    virtual HRESULT GetAxisRange(DWORD offset, LONG* minimum, LONG* maximum) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IDirectInputDevice2() = default;
};
using IDirectInputDevice = IDirectInputDevice2;

struct DIDEVICEINSTANCE {
    DWORD index;  // joystick slot
    char tszProductName[260];
};
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;
using LPDIENUMDEVICESCALLBACK = BOOL (*)(const DIDEVICEINSTANCE* device, void* context);

class IDirectInput {
public:
    // Joystick devices take the index of a DIDEVICEINSTANCE.
    virtual HRESULT CreateDevice(DIDEVICEKIND kind, DWORD index, IDirectInputDevice2** device) = 0;
    // Enumerates the attached joysticks.
    virtual HRESULT EnumDevices(LPDIENUMDEVICESCALLBACK callback, void* context) = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IDirectInput() = default;
};

// Creates the input service for version 0x300 or 0x500. Fails with
// DIERR_OLDDIRECTINPUTVERSION for other versions, or DIERR_DEVICENOTREG
// when zinput::SetAvailable(false) was called.
HRESULT DirectInputCreate(HINSTANCE instance, DWORD version, IDirectInput** object, void* outer);

namespace zinput {
// Feeding the devices by hand (tests, headless hosts). Time stamps of 0
// take timeGetTime().
void InjectKey(BYTE scanCode, bool down, DWORD timeStamp = 0);
void InjectMouseMove(LONG dx, LONG dy, LONG wheel = 0);
void InjectMouseButton(int button, bool down, DWORD timeStamp = 0);

// Joysticks made by hand. The default ranges of every axis are 0..65535.
int AddVirtualJoystick(const char* name);  // index, or -1 with 4 attached
void SetVirtualJoystickState(int index, const DIJOYSTATE& state);
void SetVirtualJoystickRange(int index, DWORD axisOffset, LONG minimum, LONG maximum);
// The next n immediate-state reads of the device answer DIERR_INPUTLOST.
void FailNextReads(DIDEVICEKIND kind, int index, int n);
// The next buffered read of the device answers DIERR_NOTACQUIRED.
void FailNextBufferedRead(DIDEVICEKIND kind);
// Removes every virtual joystick, queued event and failure, and clears state.
void ResetVirtualDevices();
// Makes DirectInputCreate fail (false) or succeed (true, the default).
void SetAvailable(bool available);

// The key name of a scan code ("" when the code names no key).
const char* KeyName(BYTE scanCode);
// Scan code of an SDL scancode; 0 when the key has none.
BYTE ScanCodeFromSdl(int sdlScancode);
}  // namespace zinput
