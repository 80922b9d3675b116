// GUIDs and parameter positions of the general building blocks.
#pragma once

#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzTypes.h"

namespace zblocks {

// Counts the frames it runs: "Count" grows by the setting "Step" each frame
// and "Out" fires every frame.
inline constexpr QzGUID kPerFrameCounter{0x6B1D0C01, 0x2E55A001};
// Fires "Out" the given number of frames ("Frames" setting) after "In".
inline constexpr QzGUID kDelayer{0x6B1D0C02, 0x2E55A002};
// Adds each frame's time to "Elapsed" (milliseconds) and fires "Out".
inline constexpr QzGUID kTimer{0x6B1D0C03, 0x2E55A003};
// Copies its input parameter "Value" into its output parameter "Result".
inline constexpr QzGUID kParameterSetter{0x6B1D0C04, 0x2E55A004};

// Turns its owner (a 3D entity) about "Axis" by "Angle" per second, every
// frame while active; "Out" fires each frame.
inline constexpr QzGUID kRotate{0x6B1D0C05, 0x2E55A005};
// On "In", waits for the message named "Message" sent to its owner; "Out"
// fires once it has arrived.
inline constexpr QzGUID kWaitMessage{0x6B1D0C06, 0x2E55A006};
// Gives the material "Material" the diffuse colour "Diffuse" and fires "Out".
inline constexpr QzGUID kSetDiffuse{0x6B1D0C07, 0x2E55A007};
// Makes its owner (a camera) the viewpoint of every render context and
// fires "Out".
inline constexpr QzGUID kSetAsActiveCamera{0x6B1D0C08, 0x2E55A008};
// Scales its owner (a 3D entity) each frame between "Empty Scale" and "Full
// Scale" by the current level's float attribute "Attribute" (0 to 1).
inline constexpr QzGUID kScaleByAttribute{0x6B1D0C09, 0x2E55A009};

// While active (from "On" until "Off"), fires "Pressed" every frame the key
// "Key" (a scan code) is held and "Released" once as it goes up.
inline constexpr QzGUID kKeyEvent{0x6B1D0C0A, 0x2E55A00A};
// Moves its owner (a 3D entity) forward and back along its own Z axis with
// the up and down arrow keys at "Speed" units a second, and turns it about
// its own Y axis with the left and right arrow keys at "Turn Speed" a
// second; "Out" fires each frame.
inline constexpr QzGUID kKeyboardController{0x6B1D0C0B, 0x2E55A00B};
// Moves its owner (a 3D entity) by "Translation" a second, in its own frame
// when "Own Frame" is TRUE, else in the world's; "Out" fires each frame.
inline constexpr QzGUID kTranslate{0x6B1D0C0C, 0x2E55A00C};
// While active (from "On" until "Off"), fires "Clicked" when a left click
// picks its owner (or one of its children) in a render context.
inline constexpr QzGUID kMouseClickOnObject{0x6B1D0C0D, 0x2E55A00D};
// While active (from "On" until "Off"), fires "Pressed" every frame the mouse
// button "Button" (0 left, 1 right, 2 middle) is held and "Released" once as
// it goes up.
inline constexpr QzGUID kMouseButton{0x6B1D0C0E, 0x2E55A00E};
// On "In", compares "A" with "B" by "Operator" (A Operator B) and fires "True" or "False".
inline constexpr QzGUID kTest{0x6B1D0C0F, 0x2E55A00F};
// Counts its activations in "Index": fires "Loop" for each of the first
// "Count" - 1 and "Out" on the last one, then starts again; "Reset" starts
// again without firing.
inline constexpr QzGUID kCounter{0x6B1D0C10, 0x2E55A010};
// On "In", plays the wave sound "Sound" and fires "Out".
inline constexpr QzGUID kPlaySound{0x6B1D0C11, 0x2E55A011};
// While active (from "On" until "Off"), fires "Enter" the frame its owner (a
// 3D entity) comes within "Distance" of "Target" and "Exit" the frame it
// leaves.
inline constexpr QzGUID kProximity{0x6B1D0C12, 0x2E55A012};
// On "In", shows (or hides) its owner (a 3D entity) and fires "Out".
inline constexpr QzGUID kShow{0x6B1D0C13, 0x2E55A013};
inline constexpr QzGUID kHide{0x6B1D0C14, 0x2E55A014};
// On "In", sends the message named "Message" to "Recipient" (its owner when
// none is given) and fires "Out"; a Wait Message there wakes up.
inline constexpr QzGUID kSendMessage{0x6B1D0C15, 0x2E55A015};

// Parameter positions of those blocks.
enum : int {
    kRotateAxis = 0,
    kRotateAngle = 1,
    kWaitMessageName = 0,
    kSetDiffuseMaterial = 0,
    kSetDiffuseColor = 1,
    kScaleAttribute = 0,
    kScaleEmpty = 1,
    kScaleFull = 2,
    kKeyEventKey = 0,
    kControllerSpeed = 0,
    kControllerTurnSpeed = 1,
    kTranslateVector = 0,
    kTranslateOwnFrame = 1,
    kMouseButtonIndex = 0,
    kTestA = 0,
    kTestOperator = 1,
    kTestB = 2,
    kCounterCount = 0,
    kPlaySoundSound = 0,
    kProximityTarget = 0,
    kProximityDistance = 1,
    kSendMessageName = 0,
    kSendMessageRecipient = 1,
};

// Gives every input parameter of `block` a source of its own: a local
// parameter of `script` holding the block's default value, as an editor
// does when it places a block. Answers the sources in parameter order.
inline std::vector<QzParameterLocal*> GiveInputSources(QzBehavior* script, QzBehavior* block) {
    std::vector<QzParameterLocal*> sources;
    for (int i = 0; i < block->GetInputParameterCount(); ++i) {
        QzParameterIn* in = block->GetInputParameter(i);
        QzParameterLocal* local = script->CreateLocalParameter(in->GetName(), in->GetGUID());
        if (local) {
            block->SetInputParameterDefaultValue(in, local);
            in->SetDirectSource(local);
        }
        sources.push_back(local);
    }
    return sources;
}

}  // namespace zblocks
