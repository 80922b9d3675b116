// What the parts of a schematic view are handed besides the window an
// operation works in: the set of the view's vector windows with the drawer
// and the mode that shows, the filter box and debugging tools window, the
// toolbar of the frame window, and the behavior shown isolated. None of them
// holds the view (the toolbar is handed a function that finds the frame
// window): a part given one reaches only that.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "uikit/UIKList.h"
#include "win/windows.h"

class CUIKDrawer;
class CUIKSchematicFilterBoxBase;
class CUIKVectorWindow;
class CUIKWindow;
class DebuggingToolsWindowBase;
class VNode;

// Ids of the toolbar's items.
enum SchematicToolbarId : UINT {
    kTbPopup = 36,
    kTbBackground = 9,
    kTbFreeSpace = 6,
    kTbIcon = 8,
    kTbContext = 85,
    kTbSelection = 35,
    kTbExpandScripts = 68,
    kTbCollapseScripts = 69,
    kTbFilterBox = 55,
    kTbLink = 32,
    kTbShowAllScripts = 64,
    kTbHideAllScripts = 65,
    kTbHideSelectedScripts = 66,
    kTbHideUnselectedScripts = 67,
    kTbGrid = 50,
    kTbLeftPart = 60,
    kTbControlPoints = 61,
    kTbLinkDelay = 52,
    kTbPriorities = 59,
    kTbResetZoom = 25,
    kTbZoom = 18,
    kTbDebug = 62,
    kTbTrace = 53,
    kTbIsolate = 54,
};

// All of a view's vector windows (the script window, mode 1, and the draft
// window, mode 2), the drawer they draw with, and which mode shows.
class SchematicWindowSet {
public:
    // The first vector window of the mode; null when none.
    CUIKVectorWindow* FindWindowByMode(int mode);

    CUIKList windows;
    CUIKDrawer* drawer = nullptr;
    // 1 while the script window shows, 2 the draft window.
    std::int32_t activeWindowMode = 1;
};

// The filter box and the debugging tools window, while the view has them.
struct SchematicPanels {
    bool IsFilterBoxOpen() const;

    CUIKSchematicFilterBoxBase* filterBox = nullptr;
    DebuggingToolsWindowBase* debuggingTools = nullptr;
};

// The toolbar's items, on whichever frame window holds the view now.
class SchematicToolbar {
public:
    explicit SchematicToolbar(std::function<CUIKWindow*()> frame) : frame_(std::move(frame)) {}

    // The window that holds the toolbar; null before the view has one.
    CUIKWindow* Frame() const { return frame_ ? frame_() : nullptr; }
    // The check mark of a toolbar button (nothing when absent).
    void SetButtonCheck(UINT id, int check) const;

private:
    std::function<CUIKWindow*()> frame_;
};

// The behavior node shown alone in its graph, and the isolate button that
// shows it.
class SchematicIsolation {
public:
    explicit SchematicIsolation(const SchematicToolbar& toolbar) : toolbar_(toolbar) {}

    // The behavior node shown isolated: the one shown so before is shown
    // among the others again, and the button's check follows. Null, or a
    // node of no behavior, only ends the isolation on.
    void Isolate(VNode* behavior);
    // The node of the behavior shown isolated; null when none.
    VNode* IsolatedNode() const;
    // No behavior isolated any more (it is gone or shown again already): the
    // button springs back.
    void Forget();

    // UI object id of the behavior node shown isolated; 0 when none.
    std::int32_t isolatedBehavior = 0;

private:
    const SchematicToolbar& toolbar_;
};
