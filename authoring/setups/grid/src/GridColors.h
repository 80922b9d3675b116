// The greys the grid editor and its layer panel paint with.
#pragma once

#include "win/windows.h"

constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF, kLight = 0xC8C8C8, kMid = 0xB0B0B0, kDark = 0x808080;
