// The input manager: keyboard, mouse and joysticks read once per frame.
#include "Qz2/QzInputManager.h"

#include <cstring>

#include "Qz2/QzManager.h"
#include "Qz2/QzRenderManager.h"
#include "WyVector.h"
#include "input/dinput.h"
#include "sys/debugout.h"
#include "win/winuser.h"

namespace {

// Buffered reads of the keyboard while emptying it at a reset; far more
// than the device ever holds, so that a device that always answers full
// cannot hold the engine.
constexpr int kMaxFlushReads = 1000;

// Reads an immediate state, acquiring the device again once if its input
// was lost.
HRESULT ReadState(IDirectInputDevice2* device, DWORD size, void* data) {
    HRESULT r = device->GetDeviceState(size, data);
    // A loss of input is retried once; other errors go straight back. The result of Acquire is not
    // looked at, because the second read fails by itself if the device is still lost.
    if (r == DIERR_INPUTLOST) {
        device->Acquire();
        r = device->GetDeviceState(size, data);
    }
    return r;
}

// Takes the pointer by reference so that the caller's field becomes null. A second call on the
// same field then returns at once, which lets OnQzEnd run repeatedly.
void Release(IDirectInputDevice2*& device) {
    if (!device) return;
    device->Unacquire();
    device->Release();
    device = nullptr;
}

// The button index of the first bit of the mask, in the order 1, 4, 2, 8.
int ButtonIndex(std::uint32_t mask) {
    // The tests run in order, so a mask with several bits gives the first match: QZ_MOUSEBUTTON_1
    // together with QZ_MOUSEBUTTON_3 gives 1.
    if (mask & QZ_MOUSEBUTTON_0) return 0;
    if (mask & QZ_MOUSEBUTTON_1) return 1;
    if (mask & QZ_MOUSEBUTTON_2) return 2;
    if (mask & QZ_MOUSEBUTTON_3) return 3;
    return -1;
}

// The reverse of ButtonIndex: entry i is the bit of device button i. Both must keep the same
// order, or the polled and the buffered button queries would disagree.
constexpr std::uint32_t kButtonBits[4] = {QZ_MOUSEBUTTON_0, QZ_MOUSEBUTTON_1, QZ_MOUSEBUTTON_2, QZ_MOUSEBUTTON_3};

// Carries pointers to the manager's own fields through the void* of EnumDevices, so that
// AddJoystick fills them directly.
struct EnumContext {
    IDirectInput* input;
    IDirectInputDevice2** joysticks;
    int* count;
};

// Enumeration callback, run for one device at a time. A joystick that cannot be created takes no
// slot, so the slots in use run from 0 without gaps and the count is also the next free index.
BOOL AddJoystick(const DIDEVICEINSTANCE* device, void* context) {
    auto* c = static_cast<EnumContext*>(context);
    if (*c->count >= 4) return DIENUM_STOP;
    IDirectInputDevice2* d = nullptr;
    if (c->input->CreateDevice(DIDEVICEKIND::Joystick, device->index, &d) == DI_OK && d) {
        // The polling interface of the device: the same object here.
        d->AddRef();
        // The AddRef above is the reference this slot holds, and the Release below gives back the
        // one from CreateDevice. One reference remains, which OnQzEnd releases.
        c->joysticks[(*c->count)++] = d;
        d->Release();
    }
    return *c->count >= 4 ? DIENUM_STOP : DIENUM_CONTINUE;
}

// Maps minimum..maximum to -100..100 in whole steps, since the division is done in integers. With
// a range of 0..65535, the value 65535 gives 200 - 100 = 100, and 32767 gives 99 - 100 = -1.
float Normalise(LONG v, LONG minimum, LONG maximum) {
    // An empty range would divide by zero. FillAxes also passes lo = hi = 0 for a range it could
    // not read, so such an axis reads as centred.
    if (maximum == minimum) return 0.0f;
    // The 64-bit arithmetic keeps the difference and its product with 200 from overflowing a
    // 32-bit LONG.
    long long scaled = (static_cast<long long>(v) - minimum) * 200 / (static_cast<long long>(maximum) - minimum);
    return static_cast<float>(scaled) - 100.0f;
}

// Three axes from firstOffset on, each scaled by the range the device reports.
void FillAxes(IDirectInputDevice2* device, const DIJOYSTATE& state, DWORD firstOffset, WyVector* out) {
    // The order follows the axes in DIJOYSTATE, which are 4 bytes apart, so offset / 4 is the
    // index here. A firstOffset of 12 (DIJOFS_RX) reads entries 3, 4 and 5; a larger one would run
    // past the array.
    const LONG values[6] = {state.lX, state.lY, state.lZ, state.lRx, state.lRy, state.lRz};
    float* fields[3] = {&out->x, &out->y, &out->z};
    for (int a = 0; a < 3; ++a) {
        DWORD offset = firstOffset + 4 * static_cast<DWORD>(a);
        LONG lo = 0, hi = 0;
        if (device->GetAxisRange(offset, &lo, &hi) != DI_OK) lo = hi = 0;
        *fields[a] = Normalise(values[offset / 4], lo, hi);
    }
}

// Bit b stands for button b, whose high bit is set while it is held: buttons 0 and 3 together give
// 1 + 8 = 9.
unsigned long ButtonMask(const DIJOYSTATE& state) {
    unsigned long mask = 0;
    for (int b = 0; b < 32; ++b)
        if (state.rgbButtons[b] & 0x80) mask |= 1ul << b;
    return mask;
}

}  // namespace

// Returns 0 even when DirectInput or a device is missing. The result is seen in the device
// pointers, which stay null and which the query methods test.
QZERROR QzInputManager::Init(void* window) {
    // Releases the devices of an earlier Init, so that a repeated call neither leaks them nor
    // appends joysticks after the old count.
    OnQzEnd();
    HWND hwnd = static_cast<HWND>(window);
    auto instance = reinterpret_cast<HINSTANCE>(hwnd ? GetWindowLongPtr(hwnd, GWL_HINSTANCE) : 0);
    if (DirectInputCreate(instance, DIRECTINPUT_VERSION_5, &directInput_, nullptr) != DI_OK || !directInput_) {
        directInput_ = nullptr;
        OutputDebugString("Cannot create, DirectInput Version 5 object switching to Version 3\n");
        if (DirectInputCreate(instance, DIRECTINPUT_VERSION_3, &directInput_, nullptr) != DI_OK || !directInput_) {
            directInput_ = nullptr;
            OutputDebugString("Cannot create, DirectInput Version 3\n");
            MessageBox(hwnd, "Initalization Error",
                       "Cannot Initalize Input Manager,\nplease check Direct Input is installed", MB_OK);
        }
    }
    if (!directInput_) return 0;
    if (directInput_->CreateDevice(DIDEVICEKIND::SysKeyboard, 0, &keyboard_) != DI_OK) keyboard_ = nullptr;
    if (directInput_->CreateDevice(DIDEVICEKIND::SysMouse, 0, &mouse_) != DI_OK) mouse_ = nullptr;
    // The context lives on the stack, which is enough because EnumDevices makes its callbacks
    // before it returns.
    EnumContext context{directInput_, joysticks_, &joystickCount_};
    directInput_->EnumDevices(AddJoystick, &context);

    // Non-exclusive access leaves the devices usable by other programs, and background access
    // keeps input coming while the window is not in front.
    constexpr DWORD kShared = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;  // 10
    if (keyboard_) {
        // Format, cooperative level and buffer size come before Acquire, since DirectInput does
        // not let the format or the buffer size change on an acquired device.
        keyboard_->SetDataFormat(DIDATAFORMAT::Keyboard);
        keyboard_->SetCooperativeLevel(hwnd, kShared);
        keyboard_->SetBufferSize(10);
        keyboard_->Acquire();
        // Scan codes and their characters without Shift, letters in lower case. The table is
        // cleared before it is filled, so a code not listed here translates to 0.
        static const struct {
            unsigned code;
            char c;
        } table[] = {{16, 'q'}, {17, 'w'}, {18, 'e'}, {19, 'r'}, {20, 't'}, {21, 'y'},  {22, 'u'}, {23, 'i'}, {24, 'o'},
                     {25, 'p'}, {30, 'a'}, {31, 's'}, {32, 'd'}, {33, 'f'}, {34, 'g'},  {35, 'h'}, {36, 'j'}, {37, 'k'},
                     {38, 'l'}, {44, 'z'}, {45, 'x'}, {46, 'c'}, {47, 'v'}, {48, 'b'},  {49, 'n'}, {50, 'm'}, {2, '1'},
                     {3, '2'},  {4, '3'},  {5, '4'},  {6, '5'},  {7, '6'},  {8, '7'},   {9, '8'},  {10, '9'}, {11, '0'},
                     {12, '-'}, {13, '='}, {26, '['}, {27, ']'}, {39, ';'}, {40, '\''}, {51, ','}, {52, '.'}, {53, '/'},
                     {55, '*'}, {57, ' '}, {74, '-'}, {78, '+'}, {83, '.'}, {181, '/'}};
        std::memset(asciiTable_, 0, sizeof asciiTable_);
        for (const auto& e : table) asciiTable_[e.code] = e.c;
    }
    if (mouse_) {
        mouse_->SetDataFormat(DIDATAFORMAT::Mouse);
        mouse_->SetCooperativeLevel(hwnd, kShared);
        mouse_->SetBufferSize(10);
        mouse_->Acquire();
        mouse_->Acquire();
    }
    // Joysticks get no event buffer: ReadJoystick polls their immediate state when a query asks
    // for it.
    for (int i = 0; i < joystickCount_; ++i) {
        joysticks_[i]->SetDataFormat(DIDATAFORMAT::Joystick);
        joysticks_[i]->SetCooperativeLevel(hwnd, kShared);
        joysticks_[i]->Acquire();
    }
    return 0;
}

// Run at the start of a frame, with PostProcess at its end. A key state is 0 for up, 1 for held
// and 2 for released in this frame; a mouse button has bit 0 for pressed and bit 1 for released.
QZERROR QzInputManager::PreProcess() {
    if (keyboard_) {
        DIDEVICEOBJECTDATA events[10];
        // On the way in this is the room in the array, on the way out the number of events read.
        DWORD count = 10;
        HRESULT r = keyboard_->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0);
        // An overflow means that some events were lost, but those returned are still valid and are
        // used.
        if (r == DI_OK || r == DI_BUFFEROVERFLOW) {
            keyEventCount_ = static_cast<int>(count > 10 ? 10 : count);
            for (int i = 0; i < keyEventCount_; ++i) {
                const DIDEVICEOBJECTDATA& e = events[i];
                keyEvents_[i] = {e.dwOfs, e.dwData, e.dwTimeStamp, e.dwSequence};
                // The event is already in keyEvents_ for GetKeyFromBuffer; this guards the
                // 256-entry state and time tables.
                if (e.dwOfs > 255) continue;
                if (e.dwData & 0x80) {
                    keyStates_[e.dwOfs] = 1;
                    keyTimes_[e.dwOfs] = e.dwTimeStamp;
                } else {
                    keyStates_[e.dwOfs] = 2;
                    // From here on the time is how long the key was held: pressed at 1000 and
                    // released at 1250 gives 250. If both events come in one read, the state ends
                    // at 2, so IsKeyToggled reports the key and IsKeyDown does not.
                    keyTimes_[e.dwOfs] = e.dwTimeStamp - keyTimes_[e.dwOfs];
                }
            }
        } else {
            // Without this a failed read would leave the last frame's events to be delivered
            // again.
            keyEventCount_ = 0;
        }
    }
    if (!mouse_) return 0;
    DIMOUSESTATE state{};
    if (ReadState(mouse_, sizeof state, &state) == DI_OK) {
        mouseMotion_[0] = static_cast<float>(state.lX);
        mouseMotion_[1] = static_cast<float>(state.lY);
        mouseMotion_[2] = static_cast<float>(state.lZ);
    } else {
        mouseMotion_[0] = mouseMotion_[1] = mouseMotion_[2] = 0.0f;
    }
    DIDEVICEOBJECTDATA events[4];
    DWORD count = 4;
    HRESULT r = mouse_->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0);
    if (r != DI_OK && r != DI_BUFFEROVERFLOW) return 0;
    for (DWORD i = 0; i < count && i < 4; ++i) {
        const DIDEVICEOBJECTDATA& e = events[i];
        // Skips the axis events in the buffer; the movement was taken from the immediate state
        // above.
        if (e.dwOfs < DIMOFS_BUTTON0 || e.dwOfs > DIMOFS_BUTTON3) continue;
        MouseButton& b = mouseButtons_[e.dwOfs - DIMOFS_BUTTON0];
        if (e.dwData & 0x80) {
            // The flags are added, not replaced, so the press bit is still set when the release
            // arrives. Both bits together make the 3 that IsMouseClicked looks for, even when the
            // press came frames earlier.
            b.flags |= 1;
            b.time = e.dwTimeStamp;
        } else {
            b.flags |= 2;
            b.time = e.dwTimeStamp - b.time;
        }
    }
    return 0;
}

// Ends what lasts for one frame: a released key goes from 2 to 0, and a released button loses both
// bits. Keys and buttons still held keep their state for the next frame.
QZERROR QzInputManager::PostProcess() {
    for (auto& s : keyStates_)
        if (s == 2) s = 0;
    for (auto& b : mouseButtons_)
        if (b.flags & 2) b.flags = 0;
    return 0;
}

// Also called by Init. The devices are released before the DirectInput object that created them.
QZERROR QzInputManager::OnQzEnd() {
    Release(keyboard_);
    Release(mouse_);
    for (auto& j : joysticks_) Release(j);
    joystickCount_ = 0;
    if (directInput_) {
        directInput_->Release();
        directInput_ = nullptr;
    }
    // The events and the keys and buttons held were the released devices':
    // the next engine start must not find them pressed or buffered.
    keyEventCount_ = 0;
    // The key times can stay, as they are handed out only for states 1 and 2, and these states are
    // set together with a new time.
    std::memset(keyStates_, 0, sizeof keyStates_);
    for (auto& b : mouseButtons_) b.flags = 0;
    return 0;
}

// Drops the input gathered before a reset but keeps the devices acquired, so that old key presses
// do not reach the restarted program.
QZERROR QzInputManager::OnQzReset() {
    if (keyboard_) {
        // Read until the device reports neither an overflow nor a full read:
        // only then is its buffer empty.
        for (int i = 0; i < kMaxFlushReads; ++i) {
            DIDEVICEOBJECTDATA events[10];
            DWORD count = 10;
            HRESULT r = keyboard_->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0);
            if (r != DI_BUFFEROVERFLOW && !(r == DI_OK && count == 10)) break;
        }
        keyEventCount_ = 0;
    }
    std::memset(keyStates_, 0, sizeof keyStates_);
    for (auto& b : mouseButtons_) b.flags = 0;
    return 0;
}

int QzInputManager::IsKeyboardAttached() { return keyboard_ ? 1 : 0; }

// The time is the time stamp of the press. It is left untouched when the result is 0.
int QzInputManager::IsKeyDown(unsigned key, unsigned long* time) {
    if (key > 255 || keyStates_[key] != 1) return 0;
    if (time) *time = keyTimes_[key];
    return 1;
}

// True in the frame of the release, until PostProcess runs. The time here is the length of the
// hold, not a time stamp.
int QzInputManager::IsKeyToggled(unsigned key, unsigned long* time) {
    if (key > 255 || keyStates_[key] != 2) return 0;
    if (time) *time = keyTimes_[key];
    return 1;
}

// A key released in this frame has state 2, so it counts neither as down nor as up until
// PostProcess.
int QzInputManager::IsKeyUp(unsigned key) { return key < 256 && keyStates_[key] == 0 ? 1 : 0; }

void QzInputManager::GetKeyboardState(char states[256]) {
    if (states) std::memcpy(states, keyStates_, 256);
}

int QzInputManager::GetNumberOfKeyInBuffer() { return keyEventCount_; }

// Returns 1 for a press, 2 for a release and 0 for an index outside the buffer. The time is the
// event's own time stamp for releases too, unlike in IsKeyToggled.
int QzInputManager::GetKeyFromBuffer(int index, int& key, unsigned long* time) {
    if (index < 0 || index >= keyEventCount_) return 0;
    key = static_cast<int>(keyEvents_[index].key);
    if (time) *time = keyEvents_[index].time;
    return (keyEvents_[index].data & 0x80) ? 1 : 2;
}

char QzInputManager::ScanCodeToAscii(unsigned scanCode) { return scanCode < 256 ? asciiTable_[scanCode] : 0; }

// Returns the length of the name with its terminator, so a call with a null buffer tells how much
// room is needed. The result is 0 without a keyboard and 1 for a key without a name.
int QzInputManager::GetKeyName(unsigned scanCode, char* buffer) {
    if (!keyboard_) return 0;
    DIDEVICEOBJECTINSTANCE info{};
    // DirectInput tells the structure's version by dwSize. The version 5 size is tried first, then
    // the smaller version 3 size.
    info.dwSize = DIDEVICEOBJECTINSTANCE_SIZE_V5;
    if (keyboard_->GetObjectInfo(&info, scanCode, DIPH_BYOFFSET) != DI_OK) {
        info = DIDEVICEOBJECTINSTANCE{};
        info.dwSize = DIDEVICEOBJECTINSTANCE_SIZE_V3;
        if (keyboard_->GetObjectInfo(&info, scanCode, DIPH_BYOFFSET) != DI_OK) info.tszName[0] = 0;
    }
    info.tszName[sizeof info.tszName - 1] = 0;
    if (buffer) std::strcpy(buffer, info.tszName);
    return static_cast<int>(std::strlen(info.tszName)) + 1;
}

int QzInputManager::IsMouseAttached() { return mouse_ ? 1 : 0; }

// A button released in this frame still has bit 0 set, so it counts as down until PostProcess.
int QzInputManager::IsMouseButtonDown(QZ_MOUSEBUTTON button) {
    int i = ButtonIndex(button);
    return i < 0 ? 0 : static_cast<int>(mouseButtons_[i].flags & 1);
}

int QzInputManager::IsMouseClicked(QZ_MOUSEBUTTON button) {
    int i = ButtonIndex(button);
    return i >= 0 && (mouseButtons_[i].flags & 3) == 3 ? 1 : 0;
}

int QzInputManager::IsMouseDoubleClicked(QZ_MOUSEBUTTON) { return 0; }

// Asks the device at the time of the call, where IsMouseButtonDown uses what PreProcess gathered.
// The two can differ within a frame.
unsigned long QzInputManager::GetMouseButtonsState() {
    if (!mouse_) return 0;
    DIMOUSESTATE state{};
    if (ReadState(mouse_, sizeof state, &state) != DI_OK) return 0;
    unsigned long bits = 0;
    for (int i = 0; i < 4; ++i)
        if (state.rgbButtons[i] & 0x80) bits |= kButtonBits[i];
    return bits;
}

void QzInputManager::GetMousePosition(QzPOINT* point) {
    if (!mouse_) return;
    DIMOUSESTATE state{};
    ReadState(mouse_, sizeof state, &state);
    if (!point) return;
    POINT p{};
    if (!GetCursorPos(&p)) return;
    point->x = p.x;
    point->y = p.y;
}

// Gives the cursor in screen coordinates once a render context exists; otherwise the vector is
// unchanged. The z component is not written.
void QzInputManager::GetMousePosition(WyVector* position) {
    if (!position) return;
    QzRenderManager* rm = QzGetRenderManager();
    if (!rm || rm->GetRenderContextCount() <= 0 || !rm->GetRenderContext(0)) return;
    POINT p{};
    if (!GetCursorPos(&p)) return;
    position->x = static_cast<float>(p.x);
    position->y = static_cast<float>(p.y);
}

void QzInputManager::GetMouseRelativePosition(WyVector* motion) {
    if (!motion) return;
    motion->x = mouseMotion_[0];
    motion->y = mouseMotion_[1];
    motion->z = mouseMotion_[2];
}

int QzInputManager::IsJoystickAttached(int index) { return index >= 0 && index < 4 && joysticks_[index] ? 1 : 0; }

// The caller must have checked the index with IsJoystickAttached, and state must point to a
// DIJOYSTATE.
bool QzInputManager::ReadJoystick(int index, void* state) {
    IDirectInputDevice2* j = joysticks_[index];
    // Some joysticks refresh their state only when polled, so the poll has to come before the
    // read.
    j->Poll();
    return ReadState(j, sizeof(DIJOYSTATE), state) == DI_OK;
}

void QzInputManager::ReadJoystickAxes(int index, int firstOffset, WyVector* out) {
    DIJOYSTATE state{};
    if (!ReadJoystick(index, &state) || !out) return;
    FillAxes(joysticks_[index], state, static_cast<DWORD>(firstOffset), out);
}

void QzInputManager::GetJoystickPosition(int index, WyVector* position) {
    if (!IsJoystickAttached(index)) return;
    ReadJoystickAxes(index, DIJOFS_X, position);
}

void QzInputManager::GetJoystickRotation(int index, WyVector* rotation) {
    if (!IsJoystickAttached(index)) return;
    ReadJoystickAxes(index, DIJOFS_RX, rotation);
}

// Reads the device once, so the axes and the buttons belong to the same moment. A failed read
// leaves the position at zero, whereas GetJoystickPosition leaves it unchanged.
unsigned long QzInputManager::GetJoystickState(int index, WyVector* position) {
    if (!IsJoystickAttached(index)) return 0;
    DIJOYSTATE state{};
    bool ok = ReadJoystick(index, &state);
    if (position) position->x = position->y = position->z = 0.0f;
    if (!ok) return 0;
    if (position) FillAxes(joysticks_[index], state, DIJOFS_X, position);
    return ButtonMask(state);
}

unsigned long QzInputManager::GetJoystickButtonsState(int index) {
    if (!IsJoystickAttached(index)) return 0;
    DIJOYSTATE state{};
    if (!ReadJoystick(index, &state)) return 0;
    return ButtonMask(state);
}

int QzInputManager::IsJoystickButtonDown(int index, int button) {
    if (!IsJoystickAttached(index) || button < 0 || button > 31) return 0;
    DIJOYSTATE state{};
    if (!ReadJoystick(index, &state)) return 0;
    // The result is 0 or 128, so it must be tested against zero and not against 1.
    return state.rgbButtons[button] & 0x80;
}

// Returns 0 when the hat points somewhere, and 1 when it is centred or cannot be read; the angle
// is then 0 for an attached stick and a valid pov.
int QzInputManager::GetJoystickPointOfViewAngle(int index, int pov, float* angle) {
    if (!IsJoystickAttached(index) || pov < 0 || pov > 3) return 1;
    DIJOYSTATE state{};
    bool ok = ReadJoystick(index, &state);
    if (angle) *angle = 0.0f;
    // Only the low word is compared, because some drivers report a centred hat as 0xFFFF and
    // others as 0xFFFFFFFF.
    if (!ok || (state.rgdwPOV[pov] & 0xFFFF) == 0xFFFF) return 1;
    // Turns hundredths of a degree into radians, the last factor being 1/18000: 9000 gives about
    // 1.5708, a quarter turn.
    if (angle) *angle = static_cast<float>(state.rgdwPOV[pov]) * 3.1415927f * 0.000055555556f;
    return 0;
}

float QzInputManager::GetJoystickDeadZone(int) { return 0.0f; }
float QzInputManager::GetJoystickSaturation(int) { return 0.0f; }
void QzInputManager::SetJoystickDeadZone(int, float) {}
void QzInputManager::SetJoystickSaturation(int, float) {}
