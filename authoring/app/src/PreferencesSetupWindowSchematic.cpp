// The schematic page (page 3): nine switches of the schematic editor and
// how the inputs and outputs of behavior boxes are distributed. Every change
// is announced with `SchematicPrefsChanged`, on which the schematic editor applies
// its options to its views.
#include "PreferencesPages.h"
#include "app/PreferencesSetupWindow.h"
#include "host/Notifications.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"

namespace {

using Option = std::int32_t CUIKSchematicOptions::*;

// A row's position is its control id: row k becomes check box 82 + k when the page is built, and a
// click on id i is mapped back to row i - 82. Reordering rows is harmless, but a tenth row would
// land on id 91, which belongs to the distribution boxes, so the ids and ranges below would have
// to move with it.
const struct {
    Option option;
    const char* label;
} kSwitches[9] = {
    {&CUIKSchematicOptions::automaticLink, "Automatic link"},
    {&CUIKSchematicOptions::automaticScroll, "Automatic scroll"},
    {&CUIKSchematicOptions::horizontalScrollbar, "Horizontal scrollbar"},
    {&CUIKSchematicOptions::verticalScrollbar, "Vertical scrollbar"},
    {&CUIKSchematicOptions::strictMultiSelection, "Strict Multi-selection"},
    {&CUIKSchematicOptions::saveScriptSnapshot, "Save scripts' snapshots"},
    {&CUIKSchematicOptions::askForTargetableBehavior, "Ask for behavior target"},
    {&CUIKSchematicOptions::openCloseBehaviorAroundInput, "Open & close behavior around first input"},
    {&CUIKSchematicOptions::autoResizeScripts, "Auto resize scripts (scripts will always keep a minimum height)"},
};

const char* const kDistributions[3] = {"Behaviors' IO aligned from top",
                                       "Behaviors' IO aligned from top, separated by an empty space",
                                       "Behaviors' IO centered"};
// Runs parallel to kDistributions by index. Each value is a separate bit, which lets the page test
// it with a mask when it is built.
constexpr std::int32_t kDistributionValues[3] = {1, 2, 4};

}  // namespace

void PreferencesSetupWindow::BuildSchematicPage() {
    CUIKPrefsSchematic* schematic = Schematic();
    if (!schematic) return;
    CUIKSchematicOptions& o = schematic->Options();
    AddHeader("Schematic Options", 80, RECT{40, T + 33, 200, T + 48});
    AddBackground("Schematic Background", 81, RECT{20, T + 50, 350, T + 330});
    for (int k = 0; k < 9; ++k) {
        // Rows are 20 units apart: the ninth switch (k = 8) sits at T + 220, which leaves a gap
        // before the distributions start at T + 260.
        int y = T + 60 + 20 * k;
        AddCheckBox("", 82 + k, RECT{46, y + 2, 58, y + 14}, o.*kSwitches[k].option);
        AddText(kSwitches[k].label, 80, RECT{65, y, k < 4 ? 175 : 340, y + 20}, 4, 0);
    }
    for (int j = 0; j < 3; ++j) {
        int y = T + 260 + 20 * j;
        AddCheckBox("", 91 + j, RECT{46, y + 2, 58, y + 14}, (o.ioDistribution & kDistributionValues[j]) != 0);
        AddText(kDistributions[j], 80, RECT{65, y, 340, y + 20}, 4, 0);
    }
}

int PreferencesSetupWindow::HandleSchematicPage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM) {
    CUIKPrefsSchematic* schematic = Schematic();
    if (!schematic || message != WM_COMMAND) return 0;
    CUIKSchematicOptions& o = schematic->Options();
    const UINT id = LOWORD(wParam);
    if (id >= 82 && id <= 90) {
        std::int32_t& v = o.*kSwitches[id - 82].option;
        // Any nonzero value counts as on and turns to 0, so after a click the option holds exactly
        // 0 or 1.
        v = v ? 0 : 1;
        SetTick(id, v);
    } else if (id >= 91 && id <= 93) {
        // The three boxes act as radio buttons: the clicked value replaces the whole field. Id 93
        // stores kDistributionValues[2], which is 4, then ticks 93 and clears 91 and 92.
        o.ioDistribution = kDistributionValues[id - 91];
        for (UINT b = 91; b <= 93; ++b) SetTick(b, b == id);
    } else {
        // Leaves before the notification, so commands from other controls do not make the editor
        // reapply its options.
        return 0;
    }
    SendUINotification(UINotify::SchematicPrefsChanged, window, nullptr);
    return 1;
}
