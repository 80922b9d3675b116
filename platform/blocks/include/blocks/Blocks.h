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
