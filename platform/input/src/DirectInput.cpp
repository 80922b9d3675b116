// The input devices over one process-wide store of events and states. SDL
// feeds it through an event watch once the window system has started SDL's
// video; tests feed it through the Inject functions.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "input/dinput.h"
#include "sys/clock.h"

namespace {

// Events kept per device beyond what a reader asked for; older input is
// dropped past this and the next read reports the overflow.
constexpr std::size_t kQueueLimit = 256;

// One of the four joystick slots, shared by real and virtual devices. A virtual one has used set
// and sdl null, and its state changes only through the Inject side; a real one is sampled from
// SDL. The ranges are indexed by axis offset / 4, so X is 0 and RZ, at offset 20, is 5.
struct Joystick {
    bool used = false;
    SDL_Joystick* sdl = nullptr;
    std::string name;
    DIJOYSTATE state{};
    LONG minimum[6]{};
    LONG maximum[6]{};
    int failReads = 0;
};

// The state behind all devices, guarded by lock. Device objects keep just their own format,
// acquire and buffer settings; queues, key states and mouse motion live here and are common to the
// devices of a kind.
struct Store {
    std::mutex lock;
    bool available = true;
    bool sdlWatch = false;
    // Shared by the keyboard and mouse queues, so dwSequence orders events across both. A dropped
    // event takes no number.
    DWORD sequence = 0;
    std::deque<DIDEVICEOBJECTDATA> keyEvents, mouseEvents;
    bool keyLost = false, mouseLost = false;
    BYTE keys[256]{};
    // Motion added up since the last immediate read of the mouse, which sets it back to 0.
    LONG dx = 0, dy = 0, dz = 0;
    BYTE buttons[4]{};
    Joystick joysticks[4];
    // How many of the coming immediate reads are to fail; each failing read takes one off.
    int failKeyboardReads = 0, failMouseReads = 0;
    bool failKeyBuffered = false, failMouseBuffered = false;
};

Store& S() {
    static Store* store = new Store;  // outlives every device, never torn down
    return *store;
}

// Needs the lock held. A full queue refuses the new event and keeps the 256 it has; lost then
// stays set until GetDeviceData reports it. A time of 0 means now.
void Push(std::deque<DIDEVICEOBJECTDATA>& queue, bool& lost, DWORD ofs, DWORD data, DWORD time) {
    Store& s = S();
    if (queue.size() >= kQueueLimit) {
        lost = true;
        return;
    }
    queue.push_back({ofs, data, time ? time : timeGetTime(), ++s.sequence});
}

void ResetJoystickRanges(Joystick& j, LONG lo, LONG hi) {
    for (int i = 0; i < 6; ++i) {
        j.minimum[i] = lo;
        j.maximum[i] = hi;
    }
}

// Needs the lock held. Updates the immediate state as well as the queue, so a key's state stays
// right even when the queue is full and its event is dropped. Whether a device is acquired plays
// no part here.
void KeyLocked(BYTE code, bool down, DWORD time) {
    Store& s = S();
    s.keys[code] = down ? 0x80 : 0;
    Push(s.keyEvents, s.keyLost, code, down ? 0x80 : 0, time);
}

void ButtonLocked(int button, bool down, DWORD time) {
    Store& s = S();
    // Buttons without a place in DIMOUSESTATE end here, among them the -1 that SdlEventWatch
    // passes for a button it does not map.
    if (button < 0 || button > 3) return;
    s.buttons[button] = down ? 0x80 : 0;
    Push(s.mouseEvents, s.mouseLost, DIMOFS_BUTTON0 + button, down ? 0x80 : 0, time);
}

// SDL calls this as events are added to its queue, so the devices are fed without taking events
// away from the window system. SDL ignores the result of a watch.
int SdlEventWatch(void*, SDL_Event* e) {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    switch (e->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Auto-repeat is left out: a key held down gives one press and one release.
        if (!e->key.repeat) {
            BYTE code = zinput::ScanCodeFromSdl(e->key.keysym.scancode);
            // 0 stands for a key without a scan code.
            if (code) KeyLocked(code, e->type == SDL_KEYDOWN, 0);
        }
        break;
    case SDL_MOUSEMOTION:
        s.dx += e->motion.xrel;
        s.dy += e->motion.yrel;
        // The signed motion travels as a DWORD: -3 is stored as 0xFFFFFFFD and reads as -3 again
        // when cast to LONG. Both axes are queued even when one of them is 0.
        Push(s.mouseEvents, s.mouseLost, DIMOFS_X, static_cast<DWORD>(e->motion.xrel), 0);
        Push(s.mouseEvents, s.mouseLost, DIMOFS_Y, static_cast<DWORD>(e->motion.yrel), 0);
        break;
    case SDL_MOUSEWHEEL:
        // One notch of the wheel is 120 units.
        s.dz += e->wheel.y * 120;
        Push(s.mouseEvents, s.mouseLost, DIMOFS_Z, static_cast<DWORD>(e->wheel.y * 120), 0);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int b = -1;
        // The order here is left, right, middle, whereas SDL numbers the middle button before the
        // right one.
        switch (e->button.button) {
        case SDL_BUTTON_LEFT:
            b = 0;
            break;
        case SDL_BUTTON_RIGHT:
            b = 1;
            break;
        case SDL_BUTTON_MIDDLE:
            b = 2;
            break;
        case SDL_BUTTON_X1:
            b = 3;
            break;
        default:
            break;
        }
        ButtonLocked(b, e->type == SDL_MOUSEBUTTONDOWN, 0);
        break;
    }
    default:
        break;
    }
    return 1;
}

// Real devices come in only when a display is in use, so that headless
// programs see exactly the devices they inject.
void AttachSdlLocked() {
    Store& s = S();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    // The watch is added once per process; a second one would record each key and movement twice.
    if (!s.sdlWatch) {
        SDL_AddEventWatch(SdlEventWatch, nullptr);
        s.sdlWatch = true;
    }
    // The joysticks' events start SDL's event queue, which would take over
    // the interrupt and terminate signals: they keep their usual meaning.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    // Without the joystick service the keyboard and mouse still work, as their watch is already in
    // place.
    if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        // SDL's device index can shift when joysticks come and go, so a joystick already open is
        // recognised by its instance id.
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        bool open = false;
        for (auto& j : s.joysticks)
            if (j.sdl && SDL_JoystickInstanceID(j.sdl) == id) open = true;
        if (open) continue;
        // Takes the first free slot; with all four in use the joystick is left out.
        for (auto& j : s.joysticks) {
            if (j.used) continue;
            j = Joystick{};
            j.sdl = SDL_JoystickOpen(i);
            // The slot has been cleared and used is still false, so it stays free for another
            // joystick.
            if (!j.sdl) break;
            j.used = true;
            const char* name = SDL_JoystickName(j.sdl);
            j.name = name ? name : "Joystick";
            // SDL reports axes as signed 16-bit values, and the range has to match them.
            ResetJoystickRanges(j, -32768, 32767);
            for (DWORD& pov : j.state.rgdwPOV) pov = 0xFFFFFFFF;
            break;
        }
    }
}

// Directions are hundredths of a degree clockwise from north: right and up together is 45 degrees,
// 4500. A centred hat, or a combination not listed, gives 0xFFFFFFFF, whose low word of 0xFFFF
// means centred.
DWORD PovFromHat(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return 0xFFFFFFFF;
    }
}

void SampleSdlJoystick(Joystick& j) {
    SDL_JoystickUpdate();
    // SDL axes 0 to 5 fill these fields in order, and axes 6 and 7 go to the two sliders. An axis
    // the joystick lacks reads 0, about the middle of the range.
    LONG* axes[6] = {&j.state.lX, &j.state.lY, &j.state.lZ, &j.state.lRx, &j.state.lRy, &j.state.lRz};
    int naxes = SDL_JoystickNumAxes(j.sdl);
    for (int a = 0; a < 6; ++a) *axes[a] = a < naxes ? SDL_JoystickGetAxis(j.sdl, a) : 0;
    for (int a = 0; a < 2; ++a) j.state.rglSlider[a] = 6 + a < naxes ? SDL_JoystickGetAxis(j.sdl, 6 + a) : 0;
    int nhats = SDL_JoystickNumHats(j.sdl);
    for (int h = 0; h < 4; ++h) j.state.rgdwPOV[h] = h < nhats ? PovFromHat(SDL_JoystickGetHat(j.sdl, h)) : 0xFFFFFFFF;
    int nbuttons = SDL_JoystickNumButtons(j.sdl);
    for (int b = 0; b < 32; ++b) j.state.rgbButtons[b] = (b < nbuttons && SDL_JoystickGetButton(j.sdl, b)) ? 0x80 : 0;
}

// One caller's handle on a keyboard, mouse or joystick slot. The order of calls is SetDataFormat,
// Acquire, then reads; Acquire refuses a device without a format, and reads refuse one that is not
// acquired. The object counts its references and deletes itself at the last Release.
class Device final : public IDirectInputDevice2 {
public:
    Device(DIDEVICEKIND kind, DWORD index) : kind_(kind), index_(index) {}

    HRESULT SetDataFormat(DIDATAFORMAT format) override {
        bool ok = (kind_ == DIDEVICEKIND::SysKeyboard && format == DIDATAFORMAT::Keyboard) ||
                  (kind_ == DIDEVICEKIND::SysMouse && format == DIDATAFORMAT::Mouse) ||
                  (kind_ == DIDEVICEKIND::Joystick && format == DIDATAFORMAT::Joystick);
        if (!ok) return DIERR_INVALIDPARAM;
        formatSet_ = true;
        return DI_OK;
    }
    HRESULT SetCooperativeLevel(HWND, DWORD flags) override {
        // Only shared access is offered: every reader sees every event.
        if (flags & DISCL_EXCLUSIVE) return DIERR_INVALIDPARAM;
        return DI_OK;
    }
    HRESULT SetBufferSize(DWORD events) override {
        // Limits how many events one GetDeviceData call may hand out, not the length of the shared
        // queue. At 0, the initial value, such a read moves nothing.
        bufferSize_ = events;
        return DI_OK;
    }
    HRESULT Acquire() override {
        if (!formatSet_) return DIERR_INVALIDPARAM;
        // DI_NOEFFECT is positive, so a caller that tests for negative results takes a repeated
        // Acquire as success.
        if (acquired_) return DI_NOEFFECT;
        acquired_ = true;
        return DI_OK;
    }
    HRESULT Unacquire() override {
        if (!acquired_) return DI_NOEFFECT;
        acquired_ = false;
        return DI_OK;
    }
    HRESULT Poll() override {
        if (kind_ != DIDEVICEKIND::Joystick) return DI_NOEFFECT;
        Store& s = S();
        std::lock_guard<std::mutex> g(s.lock);
        Joystick& j = s.joysticks[index_];
        if (!j.used) return DIERR_INPUTLOST;
        if (!acquired_) return DIERR_NOTACQUIRED;
        // A virtual joystick has nothing to sample; it keeps the state last set for it.
        if (j.sdl) SampleSdlJoystick(j);
        return DI_OK;
    }
    HRESULT GetDeviceState(DWORD size, void* data) override {
        if (!data) return DIERR_INVALIDPARAM;
        Store& s = S();
        std::lock_guard<std::mutex> g(s.lock);
        int* fail = kind_ == DIDEVICEKIND::SysKeyboard ? &s.failKeyboardReads
                    : kind_ == DIDEVICEKIND::SysMouse  ? &s.failMouseReads
                                                       : &s.joysticks[index_].failReads;
        // Tested ahead of acquired_, so requested failures are used up even by a device that was
        // not acquired again. With a count of 2, two reads in a row answer DIERR_INPUTLOST, and a
        // third without Acquire answers DIERR_NOTACQUIRED.
        if (*fail > 0) {
            --*fail;
            acquired_ = false;  // a lost device must be acquired again
            return DIERR_INPUTLOST;
        }
        if (!acquired_) return DIERR_NOTACQUIRED;
        switch (kind_) {
        case DIDEVICEKIND::SysKeyboard:
            if (size != 256) return DIERR_INVALIDPARAM;
            std::memcpy(data, s.keys, 256);
            return DI_OK;
        case DIDEVICEKIND::SysMouse: {
            if (size != sizeof(DIMOUSESTATE)) return DIERR_INVALIDPARAM;
            DIMOUSESTATE m{s.dx, s.dy, s.dz, {s.buttons[0], s.buttons[1], s.buttons[2], s.buttons[3]}};
            // Motion is relative to the previous read: moves of 5 and 3 read as 8, then as 0. A
            // call with the wrong size returns earlier and loses no motion. The buttons are states
            // and stay.
            s.dx = s.dy = s.dz = 0;
            std::memcpy(data, &m, sizeof m);
            return DI_OK;
        }
        case DIDEVICEKIND::Joystick: {
            if (size != sizeof(DIJOYSTATE)) return DIERR_INVALIDPARAM;
            Joystick& j = s.joysticks[index_];
            if (!j.used) return DIERR_INPUTLOST;
            // Hands out the state as last sampled or set; for a real joystick, Poll is what
            // refreshes it.
            std::memcpy(data, &j.state, sizeof j.state);
            return DI_OK;
        }
        }
        return DIERR_INVALIDPARAM;
    }
    HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* events, DWORD* count, DWORD) override {
        if (!count || recordSize != sizeof(DIDEVICEOBJECTDATA)) return DIERR_INVALIDPARAM;
        if (kind_ == DIDEVICEKIND::Joystick) return DIERR_INVALIDPARAM;
        Store& s = S();
        std::lock_guard<std::mutex> g(s.lock);
        bool& failOnce = kind_ == DIDEVICEKIND::SysKeyboard ? s.failKeyBuffered : s.failMouseBuffered;
        // Fails a single read and leaves acquired_ as it was, so the next read can succeed without
        // a new Acquire, unlike a failure in GetDeviceState.
        if (failOnce) {
            failOnce = false;
            *count = 0;
            return DIERR_NOTACQUIRED;
        }
        if (!acquired_) {
            *count = 0;
            return DIERR_NOTACQUIRED;
        }
        auto& queue = kind_ == DIDEVICEKIND::SysKeyboard ? s.keyEvents : s.mouseEvents;
        bool& lost = kind_ == DIDEVICEKIND::SysKeyboard ? s.keyLost : s.mouseLost;
        // The smallest of the three wins: room for 16, a buffer size of 8 and 20 queued events
        // move 8 and leave 12.
        DWORD n = std::min<DWORD>({*count, bufferSize_, static_cast<DWORD>(queue.size())});
        // Without an array the events are thrown away, and the buffer size does not limit how
        // many.
        if (!events) n = std::min<DWORD>(*count, static_cast<DWORD>(queue.size()));  // flush
        for (DWORD i = 0; i < n; ++i) {
            if (events) events[i] = queue.front();
            queue.pop_front();
        }
        *count = n;
        // The overflow is reported by one read, along with the events that were kept, and then
        // forgotten.
        HRESULT r = lost ? DI_BUFFEROVERFLOW : DI_OK;
        lost = false;
        return r;
    }
    HRESULT GetObjectInfo(DIDEVICEOBJECTINSTANCE* info, DWORD object, DWORD how) override {
        if (!info || how != DIPH_BYOFFSET) return DIERR_INVALIDPARAM;
        // dwSize only has to be one of the two known sizes; the name is bounded by the array in
        // the structure declared here.
        if (info->dwSize != DIDEVICEOBJECTINSTANCE_SIZE_V5 && info->dwSize != DIDEVICEOBJECTINSTANCE_SIZE_V3)
            return DIERR_INVALIDPARAM;
        if (kind_ != DIDEVICEKIND::SysKeyboard || object > 255) return DIERR_NOTFOUND;
        const char* name = zinput::KeyName(static_cast<BYTE>(object));
        if (!*name) return DIERR_NOTFOUND;
        info->dwOfs = object;
        info->dwType = 0;
        std::snprintf(info->tszName, sizeof info->tszName, "%s", name);
        return DI_OK;
    }
    HRESULT GetAxisRange(DWORD offset, LONG* minimum, LONG* maximum) override {
        // Valid offsets are 0, 4, 8, 12, 16 and 20, giving indexes 0 to 5. The sliders begin at 24
        // and are refused.
        if (kind_ != DIDEVICEKIND::Joystick || offset % 4 || offset / 4 > 5 || !minimum || !maximum)
            return DIERR_INVALIDPARAM;
        Store& s = S();
        std::lock_guard<std::mutex> g(s.lock);
        Joystick& j = s.joysticks[index_];
        if (!j.used) return DIERR_INPUTLOST;
        *minimum = j.minimum[offset / 4];
        *maximum = j.maximum[offset / 4];
        return DI_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is copied because refs_ is gone once the object is deleted.
        ULONG r = --refs_;
        if (r == 0) delete this;
        return r;
    }

private:
    DIDEVICEKIND kind_;
    DWORD index_;
    bool formatSet_ = false;
    bool acquired_ = false;
    DWORD bufferSize_ = 0;
    // Starts at 1 for the caller of CreateDevice, who owes one Release.
    std::atomic<ULONG> refs_{1};
};

// Creates and lists devices. It keeps no references of its own and no list of its devices, so
// Release deletes it at once and devices already created live on.
class DirectInput final : public IDirectInput {
public:
    HRESULT CreateDevice(DIDEVICEKIND kind, DWORD index, IDirectInputDevice2** device) override {
        if (!device) return DIERR_INVALIDPARAM;
        *device = nullptr;
        if (kind == DIDEVICEKIND::Joystick) {
            Store& s = S();
            std::lock_guard<std::mutex> g(s.lock);
            // The range test comes first, so the array is not read beyond its four slots.
            if (index > 3 || !s.joysticks[index].used) return DIERR_DEVICENOTREG;
        } else {
            // There is one system keyboard and one system mouse, so the caller's index is ignored.
            index = 0;
        }
        *device = new Device(kind, index);
        return DI_OK;
    }
    HRESULT EnumDevices(LPDIENUMDEVICESCALLBACK callback, void* context) override {
        if (!callback) return DIERR_INVALIDPARAM;
        // The list is copied under the lock and the callback runs after it is released: a callback
        // may well call CreateDevice, which takes the same lock and would otherwise wait for ever.
        DIDEVICEINSTANCE found[4];
        int n = 0;
        {
            Store& s = S();
            std::lock_guard<std::mutex> g(s.lock);
            // Looks again on each enumeration, so joysticks connected since the last one are
            // found.
            AttachSdlLocked();
            for (DWORD i = 0; i < 4; ++i) {
                if (!s.joysticks[i].used) continue;
                // The slot number is kept, not the position in the list: with slots 0 and 2 in
                // use, the second entry has index 2. CreateDevice expects this number.
                found[n].index = i;
                std::snprintf(found[n].tszProductName, sizeof found[n].tszProductName, "%s",
                              s.joysticks[i].name.c_str());
                ++n;
            }
        }
        for (int i = 0; i < n; ++i)
            if (callback(&found[i], context) == DIENUM_STOP) break;
        return DI_OK;
    }
    ULONG Release() override {
        delete this;
        return 0;
    }
};

}  // namespace

HRESULT DirectInputCreate(HINSTANCE, DWORD version, IDirectInput** object, void*) {
    if (!object) return DIERR_INVALIDPARAM;
    *object = nullptr;
    if (version != DIRECTINPUT_VERSION_3 && version != DIRECTINPUT_VERSION_5) return DIERR_OLDDIRECTINPUTVERSION;
    Store& s = S();
    {
        std::lock_guard<std::mutex> g(s.lock);
        // Tested before SDL is touched, so an unavailable service attaches no devices.
        if (!s.available) return DIERR_DEVICENOTREG;
        AttachSdlLocked();
    }
    *object = new DirectInput;
    return DI_OK;
}

namespace zinput {

void InjectKey(BYTE scanCode, bool down, DWORD timeStamp) {
    std::lock_guard<std::mutex> g(S().lock);
    KeyLocked(scanCode, down, timeStamp);
}

void InjectMouseMove(LONG dx, LONG dy, LONG wheel) {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    s.dx += dx;
    s.dy += dy;
    s.dz += wheel;
    // An axis that did not move queues no event here, so a test gets just the events it asked for.
    if (dx) Push(s.mouseEvents, s.mouseLost, DIMOFS_X, static_cast<DWORD>(dx), 0);
    if (dy) Push(s.mouseEvents, s.mouseLost, DIMOFS_Y, static_cast<DWORD>(dy), 0);
    if (wheel) Push(s.mouseEvents, s.mouseLost, DIMOFS_Z, static_cast<DWORD>(wheel), 0);
}

void InjectMouseButton(int button, bool down, DWORD timeStamp) {
    std::lock_guard<std::mutex> g(S().lock);
    ButtonLocked(button, down, timeStamp);
}

int AddVirtualJoystick(const char* name) {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    for (int i = 0; i < 4; ++i) {
        Joystick& j = s.joysticks[i];
        if (j.used) continue;
        j = Joystick{};
        j.used = true;
        j.name = name ? name : "Joystick";
        // The axes themselves start at 0, the low end of this range, until SetVirtualJoystickState
        // moves them.
        ResetJoystickRanges(j, 0, 65535);
        for (DWORD& pov : j.state.rgdwPOV) pov = 0xFFFFFFFF;
        return i;
    }
    return -1;
}

void SetVirtualJoystickState(int index, const DIJOYSTATE& state) {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    // A real joystick is left alone, as its state comes from SDL.
    if (index >= 0 && index < 4 && s.joysticks[index].used && !s.joysticks[index].sdl) s.joysticks[index].state = state;
}

void SetVirtualJoystickRange(int index, DWORD axisOffset, LONG minimum, LONG maximum) {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (index < 0 || index > 3 || axisOffset % 4 || axisOffset / 4 > 5) return;
    // The slot may still be free, but AddVirtualJoystick resets the ranges, so a range has to be
    // set after the joystick is added.
    s.joysticks[index].minimum[axisOffset / 4] = minimum;
    s.joysticks[index].maximum[axisOffset / 4] = maximum;
}

// Sets the count rather than adding to it, so 0 cancels failures still to come. The index matters
// for joysticks alone.
void FailNextReads(DIDEVICEKIND kind, int index, int n) {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (kind == DIDEVICEKIND::SysKeyboard)
        s.failKeyboardReads = n;
    else if (kind == DIDEVICEKIND::SysMouse)
        s.failMouseReads = n;
    else if (index >= 0 && index < 4)
        s.joysticks[index].failReads = n;
}

// A joystick kind does nothing, since GetDeviceData refuses joysticks anyway.
void FailNextBufferedRead(DIDEVICEKIND kind) {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (kind == DIDEVICEKIND::SysKeyboard)
        s.failKeyBuffered = true;
    else if (kind == DIDEVICEKIND::SysMouse)
        s.failMouseBuffered = true;
}

// Real joysticks keep their slots and any failures set for them. Device objects also keep their
// format and acquire state, and the sequence numbers run on. Availability returns to true, undoing
// SetAvailable(false).
void ResetVirtualDevices() {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    s.keyEvents.clear();
    s.mouseEvents.clear();
    s.keyLost = s.mouseLost = false;
    std::memset(s.keys, 0, sizeof s.keys);
    s.dx = s.dy = s.dz = 0;
    std::memset(s.buttons, 0, sizeof s.buttons);
    for (auto& j : s.joysticks)
        if (!j.sdl) j = Joystick{};
    s.failKeyboardReads = s.failMouseReads = 0;
    s.failKeyBuffered = s.failMouseBuffered = false;
    s.available = true;
}

// Checked by DirectInputCreate alone; objects and devices that already exist go on working.
void SetAvailable(bool available) {
    std::lock_guard<std::mutex> g(S().lock);
    S().available = available;
}

}  // namespace zinput
