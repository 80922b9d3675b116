/*
 * Keeps the schematic's global settings: a table that ties each setting name to a field and its
 * default, the grid unit sizes and the background colour. The reset walks the table, so an entry
 * there is all a new field needs to take part. Changing a unit also advances the shared geometry
 * counter, while the background comes from the UI palette until one is set.
 */
#include "schematic/model/VSettings.h"

#include "schematic/model/VGeometry.h"
#include "uikit/UIKApp.h"

SchematicSettings theSchematicSettings;
SchematicPrintSwitchesRecord SchematicPrintSwitches;

const SchematicSettingEntry kSchematicSettingEntries[] = {
    {"Automatic Scroll", &SchematicSettings::automaticScroll, 1},
    {"Automatic Link", &SchematicSettings::automaticLink, 0},
    {"Horizontal Scrollbar", &SchematicSettings::horizontalScrollbar, 1},
    {"Vertical Scrollbar", &SchematicSettings::verticalScrollbar, 1},
    {"StrictMultiSelection", &SchematicSettings::strictMultiSelection, 0},
    {"SaveScriptSnapshot", &SchematicSettings::saveScriptSnapshot, 1},
    {"AskForTargetableBehavior", &SchematicSettings::askForTargetableBehavior, 0},
    {"OpenCloseBehaviorAroundInput", &SchematicSettings::openCloseBehaviorAroundInput, 0},
    {"SchematicDefaultLinkdelay", &SchematicSettings::defaultLinkDelay, 1},
    {"SchematicAutoLoopLinkDelay", &SchematicSettings::autoLoopLinkDelay, 0},
    {"SchematicShowScriptLeftPart", &SchematicSettings::showScriptLeftPart, 1},
    {"SchematicShowControlPoints", &SchematicSettings::showControlPoints, 1},
    {"SchematicShowLinkDelay", &SchematicSettings::showLinkDelay, 1},
    {"SchematicShowPriorities", &SchematicSettings::showPriorities, 0},
    {"SchematicShowGrid", &SchematicSettings::showGrid, 0},
    {"SchematicTestParameterLink", &SchematicSettings::testParameterLink, 0},
    {"SchematicRemoveInvalidLink", &SchematicSettings::removeInvalidLink, 1},
    {"SchematicCorrectParameterLink", &SchematicSettings::correctParameterLink, 0},
    {"SchematicAutoResizeScripts", &SchematicSettings::autoResizeScripts, 0},
    {"SchematicIODistribution", &SchematicSettings::ioDistribution, 4},
};
// Taken from the array itself, so adding or removing a row needs no second edit.
const int kSchematicSettingCount =
    static_cast<int>(sizeof(kSchematicSettingEntries) / sizeof(kSchematicSettingEntries[0]));

// Writes through the member pointers. A field with no row in the table keeps its value.
void ResetSchematicSettings() {
    for (int i = 0; i < kSchematicSettingCount; ++i)
        theSchematicSettings.*(kSchematicSettingEntries[i].field) = kSchematicSettingEntries[i].defaultValue;
}

namespace {
float kUnitX = 20.0f;
float kUnitY = 20.0f;
// A separate flag is needed because 0 is a valid colour, black, and cannot mean "not set".
bool theBackgroundSet = false;
COLORREF theBackground = 0;
}  // namespace

float SchematicUnitX() { return kUnitX; }
float SchematicUnitY() { return kUnitY; }
// The counter advances even when the value is the same as before, so a needless call still counts
// as a geometry change.
void SetSchematicUnitX(float u) {
    kUnitX = u;
    ++theGeometryChanges;
}
void SetSchematicUnitY(float u) {
    kUnitY = u;
    ++theGeometryChanges;
}

// The palette is asked at each call, so a changed UI colour shows through as long as no background
// was set.
COLORREF SchematicBackgroundColor() { return theBackgroundSet ? theBackground : GetUIColor(2); }

void SetSchematicBackgroundColor(COLORREF color) {
    theBackground = color;
    theBackgroundSet = true;
}
