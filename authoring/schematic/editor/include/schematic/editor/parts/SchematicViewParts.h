// The two windows a schematic view owns besides its vector window, as the
// view uses them: the filter box (a searchable list of the view's elements
// whose selection follows the view's) and the debugging tools window
// (breakpoints, debug step, behavior stack). Their classes derive from these
// bases and register their makers here; the view builds one of each in
// InitializeView through the makers and leaves the field null when none is
// registered or the maker fails.
#pragma once

#include <cstdint>

class CUIKList;
class CWnd;
class CUIKSchematicView;
class QzStateChunk;
class VirtualArray;
class VNode;

class CUIKSchematicFilterBoxBase {
public:
    virtual ~CUIKSchematicFilterBoxBase() = default;
    // Makes the box's window for the view; 0 or an error.
    virtual int Create(CUIKSchematicView* view) = 0;
    virtual int IsOpen() = 0;
    virtual int Open() = 0;
    virtual int Close() = 0;
    // Changes of the view's selection while the box is open.
    virtual void OnElementSelected(VNode* node) = 0;
    virtual void OnElementDeselected(VNode* node) = 0;
    virtual void OnSelectionCleared() = 0;
    virtual void OnElementsSelected(CUIKList* nodes) = 0;
    // An element was renamed or is being deleted.
    virtual void RenameElement(VNode* node) = 0;
    virtual void RemoveElement(VNode* node) = 0;
    // Empties the list and its entries (after a clear-all); lists the
    // view's elements again (after graphs were loaded).
    virtual void Clear() {}
    virtual void Refresh() {}
};

class DebuggingToolsWindowBase {
public:
    virtual ~DebuggingToolsWindowBase() = default;
    virtual int Create(CUIKSchematicView* view) = 0;
    virtual int IsShown() = 0;
    virtual int ShowWindow(bool show) = 0;
    virtual int HideWindow() = 0;
    // The breakpoints of the elements whose UI ids the array holds.
    virtual void RemoveBreakpointsOfElements(VirtualArray* ids) = 0;
    // 1 when the element had a breakpoint and it went.
    virtual int RemoveBreakpointByElementId(std::uint32_t id) = 0;
    // A breakpoint on a drawn box or link; 1 when one was added.
    virtual int AddBreakpoint(VNode* element) = 0;
    // The element's breakpoint taken away, or one given when it has none.
    void ToggleBreakpoint(VNode* element);
    // The breakpoint sub-chunk of the view-state chunk.
    virtual int SaveBreakpoints(QzStateChunk* chunk) = 0;
    virtual int LoadBreakpoints(QzStateChunk* chunk) = 0;
    // After an engine step: 1 when a breakpoint was reached and reported.
    virtual int CheckBreakpointsReached() = 0;
};

// The link delay options dialog over the view's window: shows the two
// settings and the engine's behavior iteration limit, each in/out; 1 on OK,
// else 0.
using SchematicLinkDelayOptionsRunner = int (*)(CWnd* parent, int* defaultDelay, int* autoLoopDelay, int* maxIteration);
SchematicLinkDelayOptionsRunner SetSchematicLinkDelayOptionsRunner(SchematicLinkDelayOptionsRunner runner);
SchematicLinkDelayOptionsRunner GetSchematicLinkDelayOptionsRunner();

using SchematicFilterBoxMaker = CUIKSchematicFilterBoxBase* (*)();
using DebuggingToolsWindowMaker = DebuggingToolsWindowBase* (*)();
// Each answers the previous maker; null removes it.
SchematicFilterBoxMaker SetSchematicFilterBoxMaker(SchematicFilterBoxMaker maker);
DebuggingToolsWindowMaker SetDebuggingToolsWindowMaker(DebuggingToolsWindowMaker maker);
SchematicFilterBoxMaker GetSchematicFilterBoxMaker();
DebuggingToolsWindowMaker GetDebuggingToolsWindowMaker();
