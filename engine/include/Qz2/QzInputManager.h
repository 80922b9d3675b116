// The InputManager of the engine: one global instance, registered when the
// engine library loads. Callbacks: PreProcess, PostProcess, OnQzEnd, OnQzReset.
#pragma once

#include <cstdint>

#include "Qz2/QzManager.h"
#include "Qz2/QzTypes.h"

struct WyVector;
class IDirectInput;
class IDirectInputDevice2;

// Mouse buttons as bit values.
enum QZ_MOUSEBUTTON : std::uint32_t {
    QZ_MOUSEBUTTON_0 = 1,  // left
    QZ_MOUSEBUTTON_1 = 4,  // right
    QZ_MOUSEBUTTON_2 = 2,  // middle
    QZ_MOUSEBUTTON_3 = 8,
};

class QzInputManager : public QzBaseManager {
public:
    static constexpr QzGUID kGuid{0xF787C904, 0};
    static constexpr std::uint32_t kCallbackMask = 0x408C;

    QzInputManager() {
        guid_ = kGuid;
        QzRegisterNewManager(this);
    }
    ~QzInputManager() override { QzUnRegisterManager(this); }
    std::uint32_t GetCallbackMask() override { return kCallbackMask; }

    // Opens the keyboard, mouse and joystick devices for a window.
    QZERROR Init(void* window);

    QZERROR PreProcess() override;
    QZERROR PostProcess() override;
    QZERROR OnQzEnd() override;
    QZERROR OnQzReset() override;

    // Keyboard: keys are scan codes.
    int IsKeyboardAttached();
    int IsKeyDown(unsigned key, unsigned long* time = nullptr);
    int IsKeyToggled(unsigned key, unsigned long* time = nullptr);
    int IsKeyUp(unsigned key);
    void GetKeyboardState(char states[256]);
    int GetNumberOfKeyInBuffer();
    int GetKeyFromBuffer(int index, int& key, unsigned long* time = nullptr);
    char ScanCodeToAscii(unsigned scanCode);
    int GetKeyName(unsigned scanCode, char* buffer);

    // Mouse.
    int IsMouseAttached();
    int IsMouseButtonDown(QZ_MOUSEBUTTON button);
    int IsMouseClicked(QZ_MOUSEBUTTON button);
    int IsMouseDoubleClicked(QZ_MOUSEBUTTON button);
    unsigned long GetMouseButtonsState();
    void GetMousePosition(QzPOINT* point);
    // The cursor's screen position in x and y (z untouched), only while
    // render context 0 exists.
    void GetMousePosition(WyVector* position);
    void GetMouseRelativePosition(WyVector* motion);

    // Joysticks 0 to 3.
    int IsJoystickAttached(int index);
    void GetJoystickPosition(int index, WyVector* position);
    void GetJoystickRotation(int index, WyVector* rotation);
    unsigned long GetJoystickState(int index, WyVector* position);
    unsigned long GetJoystickButtonsState(int index);
    int IsJoystickButtonDown(int index, int button);
    int GetJoystickPointOfViewAngle(int index, int pov, float* angle);
    float GetJoystickDeadZone(int index);
    float GetJoystickSaturation(int index);
    void SetJoystickDeadZone(int index, float value);
    void SetJoystickSaturation(int index, float value);

private:
    // One buffered keyboard event (scan code, data, time stamp, sequence).
    struct KeyEvent {
        std::uint32_t key, data, time, sequence;
    };
    struct MouseButton {
        std::uint32_t flags;  // bit 0 pressed, bit 1 released this frame
        std::uint32_t time;
    };
    bool ReadJoystick(int index, void* state);
    void ReadJoystickAxes(int index, int firstOffset, WyVector* out);

    IDirectInput* directInput_ = nullptr;
    IDirectInputDevice2* keyboard_ = nullptr;
    IDirectInputDevice2* mouse_ = nullptr;
    IDirectInputDevice2* joysticks_[4] = {};
    int joystickCount_ = 0;
    std::uint8_t keyStates_[256] = {};
    std::uint32_t keyTimes_[256] = {};
    MouseButton mouseButtons_[4] = {};
    float mouseMotion_[3] = {};
    KeyEvent keyEvents_[10] = {};
    int keyEventCount_ = 0;
    char asciiTable_[256] = {};
};
