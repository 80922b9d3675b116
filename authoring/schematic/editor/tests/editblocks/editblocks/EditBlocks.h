// GUIDs of the editing tests' building blocks.
#pragma once

#include "Qz2/QzTypes.h"

namespace editblocks {

// In, Out, input parameter "A", output parameter "R"; every input, output
// and parameter may be removed.
inline constexpr QzGUID kFlexible{0x5E1D7001, 0x3A0B0001};
// In, Out; "Value" (integer), "Gain" (float), "Extra" (integer); "Result".
inline constexpr QzGUID kVersioned{0x5E1D7002, 0x3A0B0002};
// Its newer version: In, Reset, Out; "Amount", "Offset" (integers), "Gain"
// (float); "Done".
inline constexpr QzGUID kVersioned2{0x5E1D7003, 0x3A0B0003};
// In, Out; for 3D entities, and able to work on a target instead.
inline constexpr QzGUID kAimed{0x5E1D7004, 0x3A0B0004};
// In, Out; for 3D entities only.
inline constexpr QzGUID kPlaced{0x5E1D7005, 0x3A0B0005};

}  // namespace editblocks
