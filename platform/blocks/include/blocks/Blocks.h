// GUIDs and parameter positions of the general building blocks.
#pragma once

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

}  // namespace zblocks
