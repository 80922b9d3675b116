// The process-wide values the schematic elements read: the layout units
// and the background colour, the width of the scripts' left column, the
// "Schematic" settings (kept by the schematic editor in its profile section
// and read here directly) and the print switches.
#pragma once

#include <cstdint>

#include "win/windows.h"

// The layout units in graph coordinates (a grid cell, a box's border), 20
// by 20 until set; setting one changes every element's geometry.
float SchematicUnitX();
float SchematicUnitY();
void SetSchematicUnitX(float u);
void SetSchematicUnitY(float u);
inline float UX() { return SchematicUnitX(); }
inline float UY() { return SchematicUnitY(); }
// The schematic background: the interface colour 2 until one is set.
COLORREF SchematicBackgroundColor();
void SetSchematicBackgroundColor(COLORREF color);

// The width of the scripts' left part while it is shown.
constexpr float kScriptLeftPartWidth = 140.0f;

// The integer settings of the "Schematic" profile section, at their
// defaults until the schematic editor reads the profile.
struct SchematicSettings {
    int automaticScroll = 1;
    int automaticLink = 0;
    int horizontalScrollbar = 1;
    int verticalScrollbar = 1;
    int strictMultiSelection = 0;
    int saveScriptSnapshot = 1;
    int askForTargetableBehavior = 0;
    // 1 IO aligned from top, 2 aligned from top with a gap, 4 centred.
    int ioDistribution = 4;
    int openCloseBehaviorAroundInput = 0;
    int showControlPoints = 1;
    int showLinkDelay = 1;
    int removeInvalidLink = 1;
    int testParameterLink = 0;
    int correctParameterLink = 0;
    int showScriptLeftPart = 1;
    int showGrid = 0;
    int showPriorities = 0;
    int defaultLinkDelay = 1;
    int autoLoopLinkDelay = 0;
    int autoResizeScripts = 0;
};
extern SchematicSettings theSchematicSettings;

// One entry per setting, in the order the profile is read and written: its
// profile value name, its place and its default.
struct SchematicSettingEntry {
    const char* name;
    int SchematicSettings::*field;
    int defaultValue;
};
extern const SchematicSettingEntry kSchematicSettingEntries[];
extern const int kSchematicSettingCount;
// Puts every setting back to its default.
void ResetSchematicSettings();

// Six flags, all 0 at start: the printing routine sets the first around a
// print, the print parameters dialog the others.
struct SchematicPrintSwitchesRecord {
    std::int32_t printing = 0;
    std::int32_t printBitmaps = 0;
    std::int32_t fillScriptLeftPart = 0;
    std::int32_t fillScriptRightPart = 0;
    std::int32_t useColorForLinks = 0;
    std::int32_t fillShapes = 0;
};
extern SchematicPrintSwitchesRecord SchematicPrintSwitches;

// Filling is allowed on screen, and on paper only with "Fill shapes".
inline bool IsSchematicFillAllowed() { return !SchematicPrintSwitches.printing || SchematicPrintSwitches.fillShapes; }
