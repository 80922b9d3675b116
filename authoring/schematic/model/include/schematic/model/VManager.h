// VManager: the owner of a schematic's drawable elements. It keeps each node
// in the element or link list of its plane (one plane, 0, exists) and one
// view record (origin, zoom, visible area) per vector window that shows it,
// converts coordinates, and saves and loads the geometry chunk a graph
// leaves on its top engine behavior. Three parts it owns do the rest: its
// factory makes the elements from type codes (VElementFactory), its drawing
// draws them into the windows front to back (VGraphDrawing), and its picking
// finds what lies under the mouse and what contains a node (VGraphPicking).
//
// The maps hold pointers where the original layout held 32-bit words; they
// widen to the machine's pointer size. The geometry chunk itself holds only
// 32-bit values.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Qz2/QzTypes.h"
#include "host/Errors.h"
#include "schematic/model/VElementFactory.h"
#include "schematic/model/VGeometry.h"
#include "schematic/model/VGraphEdits.h"
#include "schematic/model/VGraphDrawing.h"
#include "schematic/model/VGraphLists.h"
#include "schematic/model/VGraphPicking.h"
#include "schematic/model/VSettings.h"
#include "uikit/UIKList.h"
#include "uikit/UIKObject.h"
#include "win/windows.h"

class CDC;
class CUIKView;
class QzStateChunk;
class VGrid;
class VNode;
class VObject;

// The application's answers the manager needs (the model does not link the
// application): whether the composition is at its reset state, and the
// yes/no question of the geometry loader. Without hooks: at reset, "yes".
using VResetStateQuery = int (*)();
using VYesNoQuestion = int (*)(const char* text, const char* caption);
void SetVManagerResetStateQuery(VResetStateQuery query);
void SetVManagerYesNoQuestion(VYesNoQuestion question);
// The answer of the installed query; 1 without one.
int IsVManagerAtResetState();
// The application's lock on writing bitmaps into chunks, taken around a
// script's snapshot (TRUE when taken). Without it nothing else writes them.
using VBitmapWriteLock = int (*)();
void SetVManagerBitmapWriteLock(VBitmapWriteLock lock, VBitmapWriteLock unlock);

class VManager : public CUIKObject, public VGraphEdits {
public:
    using ViewRecord = VViewRecord;

    VManager();
    int Release() override;

    // ---- layout units and the schematic background (process-wide)
    static float GetUnitX() { return SchematicUnitX(); }
    static float GetUnitY() { return SchematicUnitY(); }
    static void SetUnitX(float u) { SetSchematicUnitX(u); }
    static void SetUnitY(float u) { SetSchematicUnitY(u); }
    static COLORREF GetBackgroundColor() { return SchematicBackgroundColor(); }
    static void SetBackgroundColor(COLORREF color) { SetSchematicBackgroundColor(color); }

    // ---- views
    int AddGraph(VGraphWindow* view);
    int RemoveGraph(VGraphWindow* view);
    int SetGraphPlane(int plane, VGraphWindow* view);
    int GetGraphPlane(VGraphWindow* view);
    VGraphWindow* GetCurrentGraph() const { return views_.Current(); }
    int SetCurrentGraph(VGraphWindow* view) {
        views_.SetCurrent(view);
        return 1;
    }
    ViewRecord* GetViewRecord(VGraphWindow* view);

    // The part that draws the elements, with its drawing order and marker
    // lines.
    VGraphDrawing& Drawing() { return drawing_; }

    // ---- the factory and the lists
    VNode* CreateElement(int type, int plane) { return factory_.CreateElement(type, plane); }
    VNode* CreateObject(int type) override { return factory_.CreateObject(type); }
    VNode* CreateObjectInGraph(int type, VGraphWindow* view) { return factory_.CreateObjectInGraph(type, view); }
    VNode* FindObjectByID(int id);
    VNode* FindObjectByIDInPlane(int id, int plane);
    VNode* FindObjectByName(std::string name);
    VNode* FindObjectByNameInPlane(std::string name, int plane);
    VNode* FindNodeOfElement(VObject* element);
    VNode* FindNextNodeOfElement(VObject* element);
    CUIKList* GetElementList(int plane);
    CUIKList* GetLinkList(int plane);

    // Enters a node into its plane's element list with a reference (AppError::BadArgument
    // for null, a node without element or a link node).
    int AddObject(VNode* node) override;
    int InsertObject(VNode* node) { return AddObject(node); }
    int RemoveObject(VNode* node) override;
    int DeleteObject(VNode* node);
    int DeleteElement(VObject* element);
    int DeleteLink(VNode* link, int detach, int reset) override;
    int DeleteLinkOfNode(VNode* node, VNode* link);
    int DeleteLinksOf(VNode* node, int reset) override;
    int DeleteLinkNodes(CUIKList* list, int plane);
    int HideAll();
    int ClearAll(int releaseNodes, int deleteEngineObjects);
    int ClearAllNodes();

    // ---- drawing
    int drawObjectListInPlane(CUIKList* list, CDC* dc, int plane, VGraphWindow* view, int drawLeftParts,
                              int rebuildOrder) {
        return drawing_.DrawListInPlane(list, dc, plane, view, drawLeftParts, rebuildOrder);
    }
    int drawObject(VNode* node, CDC* dc, VGraphWindow* view, int drawInnerGraph, int clip);
    int drawObjectList(CUIKList* list, CDC* dc, VGraphWindow* view, int drawInnerGraph, int clip) {
        return drawing_.DrawList(list, dc, view, drawInnerGraph, clip);
    }
    int Redraw(CDC* dc, VGraphWindow* view) { return drawObjectListInPlane(nullptr, dc, -1, view, 0, 1); }
    int DrawScriptLeftParts(CUIKList* list, CDC* dc, int plane, VGraphWindow* view) {
        return drawing_.DrawScriptLeftParts(list, dc, plane, view);
    }
    // The zoom plays no part: the area is in graph coordinates.
    void BuildDrawingOrder(CUIKList* list, float, const VRectF& area, int plane) {
        drawing_.BuildDrawingOrder(list, area, plane);
    }
    void AddToDrawingOrder(VNode* node, float, const VRectF& area, int plane) {
        drawing_.AddToDrawingOrder(node, area, plane);
    }
    int DrawAllPlanes(CDC* dc, VGraphWindow* view);
    int DrawPlane(CDC* dc, int plane, VGraphWindow* view) { return drawing_.DrawPlane(dc, plane, view); }
    int DrawTreeList(CUIKList* list, CDC* dc, int plane, VGraphWindow* view) {
        return drawing_.DrawTreeList(list, dc, plane, view);
    }
    static void DrawTree(VNode* node, CDC* dc, const VPointF& origin, float zoom, const VRectF& area, int plane) {
        VGraphDrawing::DrawTree(node, dc, origin, zoom, area, plane);
    }
    void ClearLinkDrawMarks(int plane);
    int UpdateDrawingOrder(int plane) { return drawing_.UpdateDrawingOrder(plane); }
    int UpdateAllDrawingOrders();

    // ---- marker lines, window size, origin limits, grid
    void AddSeparator(float x) { drawing_.AddMarkerLine(x); }
    void AddMarkerLine(float x) { AddSeparator(x); }
    void RemoveSeparator(float x) { drawing_.RemoveMarkerLine(x); }
    void SetWindowSize(int width, int height) { drawing_.SetViewSize(width, height); }
    void SetOriginLimits(float lowX, float lowY, float extentX, float extentY);
    VPointF GetExtent() const { return extent_; }
    VGrid* GetGrid() const { return grid_; }
    VPointF SnapToGrid(const VPointF& p);
    VPointF SnapToGridCell(const VPointF& p);

    // ---- coordinates
    VPointF GetOrigin(VGraphWindow* view);
    float GetZoom(VGraphWindow* view);
    VPointF SetOrigin(const VPointF& origin, VGraphWindow* view);
    float SetZoom(float zoom, const VPointF* fixed, VGraphWindow* view);
    float SetZoomAtViewPoint(float zoom, const POINT* viewPoint, VGraphWindow* view);
    POINT ScrollBy(const VPointF& offset, VGraphWindow* view);
    int ScrollByXY(float dx, float dy, VGraphWindow* view);
    POINT ScrollByScreen(const POINT& offset, VGraphWindow* view);
    VPointF ScreenToGraph(const POINT& p, VGraphWindow* view);
    POINT GraphToScreen(const VPointF& p, VGraphWindow* view);
    VRectF ScreenToGraphRectangle(const RECT& r, VGraphWindow* view);
    RECT GraphToScreenRectangle(const VRectF& r, VGraphWindow* view);
    int GetVisibleRect(VGraphWindow* view, int withoutLeftColumn);
    int ScreenToGraphRect(int left, int top, int right, int bottom, VGraphWindow* view);
    int SetVisibleArea(const VRectF& area, VGraphWindow* view);
    VRectF GetVisibleArea(VGraphWindow* view);
    RECT GraphToScreenRect(VGraphWindow* view);
    int UpdateExtent(VNode* node);
    void SetExtentTracking(int on) { extentTracking_ = on; }

    // ---- picking and containment
    VNode* PickNode(int x, int y, VPointF* offset, VGraphWindow* view, int searchLinks, int precise) {
        return picking_.PickAt(true, 0, x, y, offset, view, searchLinks, precise);
    }
    VNode* PickNodeInPlane(int plane, int x, int y, VPointF* offset, VGraphWindow* view, int searchLinks, int precise) {
        return picking_.PickAt(false, plane, x, y, offset, view, searchLinks, precise);
    }
    static int HitsPart(VNode* node, const VPointF& p) { return VGraphPicking::HitsPart(node, p); }
    int UpdateHighlight(int x, int y, VGraphWindow* view) { return picking_.UpdateHighlight(x, y, view); }
    int ClearHighlight() { return picking_.ClearHighlight(); }
    VNode* GetHighlightedNode() const { return picking_.GetHighlightedNode(); }
    void SetHighlightedNode(VNode* node) { picking_.SetHighlightedNode(node); }
    // The containers in the element lists, of the node's plane or of every
    // plane; both list the boxes the node covers, the second also those it
    // overlaps when pins overlapped are listed.
    int FindContainerInPlane(VNode* node, VNode** container, CUIKList* covered, int listOverlappingPins,
                             int includePins);
    int FindContainerInAllPlanes(VNode* node, VNode** container, CUIKList* covered, int listOverlappingPins,
                                 int includePins);
    static int RemoveNestedNodes(CUIKList* list) { return VGraphPicking::RemoveNestedNodes(list); }
    static int KeepOutermost(CUIKList* list) { return RemoveNestedNodes(list); }
    int CollectNodesOfType(CUIKList* list, int type);
    int CollectNodesOfTypeInPlane(CUIKList* list, int plane, int type);
    int IsObjectVisible(VNode* node, VGraphWindow* view);
    VNode* FindScriptAtPoint(const POINT& p, VGraphWindow* view) { return picking_.FindScriptAtPoint(p, view); }
    // Fills the pick array with the visible element nodes of the list that
    // meet the rectangle, each before its children. The zoom plays no part.
    void CollectVisibleNodes(CUIKList* list, const VRectF& query, float, int graphFilter, CUIKList* links) {
        picking_.CollectVisibleNodes(list, query, graphFilter, links);
    }
    VNode* PickObject(CUIKList* list, int x, int y, VPointF* out, VGraphWindow* view, int descend, int exact,
                      int graphFilter) {
        return picking_.PickObject(list, x, y, out, view, descend, exact, graphFilter);
    }
    VNode* PickSmallestObject(CUIKList* list, int x, int y, VPointF* out, VGraphWindow* view, int withLinks, int exact,
                              int graphFilter) {
        return picking_.PickSmallestObject(list, x, y, out, view, withLinks, exact, graphFilter);
    }
    static VNode* PickInsideBox(VNode* node, const VPointF& p, float zoom) {
        return VGraphPicking::PickInsideBox(node, p, zoom);
    }
    static int HitCompositePart(VNode* node, const VPointF& p) { return HitsPart(node, p); }
    // The containers among the visible nodes of the list: the first from the
    // front (behaviors, frames, operations and comments; filled rectangles
    // and the crossing links of the container's graph with `links`), or the
    // smallest of every box kind.
    int FindContainer(CUIKList* list, VNode* node, VNode** container, CUIKList* out, VGraphWindow* view, int overlaps,
                      int innerPins, int graphFilter, int links, int nodeArea);
    int FindContainerInList(CUIKList* list, VNode* node, VNode** container, CUIKList* out, VGraphWindow* view,
                            int overlaps, int innerPins, int graphFilter);

    // ---- the geometry chunk (class 0x51, version 16) on a top behavior
    static int SaveBehaviorGeometry(VNode* node, QzStateChunk* chunk, int copy);
    // Gives a script made without an editor a chunk that draws its engine
    // graph laid out in columns (its IO links included), to be loaded as
    // any stored graph; AppError::ElementUnbound without a script.
    static int WriteLaidOutGeometry(class QzBehavior* script);
    int LoadBehaviorGeometry(int a, int b, QZ_ID behaviorId, VNode** top);
    void ResetVersionPrompt();
    int CheckLoadedBehaviors();
    int PostLoadShortcuts(VirtualArray* array);
    void ClearLoadedBehaviorList() { loadedBehaviors_.RemoveAll(); }
    void ClearPostLoadLists() {
        loadedBehaviors_.RemoveAll();
        pendingShortcuts_.RemoveAll();
    }
    int CheckIdRedundancy(int plane);

    // ---- script files (services in VScriptFiles.h)
    // Saves the behaviors and scripts of a selection of node ids, each with
    // its geometry, the locals feeding a behavior before it; restores their
    // flags and chunks afterwards. AppError::BadArgument for a null selection, else the
    // engine's code of the save (0 also when nothing was to be saved).
    static int SaveSelectionToFile(VirtualArray* selection, const char* fileName);
    // AppError::BadArgument for a node that is not a behavior; else the engine's code.
    static int SaveBehaviorToFile(VNode* node, const char* fileName);
    // Loads a script file and sends `LoadedObjects` with what it brought
    // (also after a refusal); the engine's code of the load.
    int LoadScriptFile(const char* fileName);
    static void RebuildContainers(VNode* node);
    static int GetLoadedGraphVersion();
    VNode* TakeIsolatedNode();
    // The loader's lists: building blocks to check, graphs whose shortcuts
    // wait for re-binding (UI object ids), and the isolated node read.
    CUIKList& loadedBehaviorIds() { return loadedBehaviors_; }
    CUIKList& pendingShortcutIds() { return pendingShortcuts_; }
    VNode*& isolatedNodeRef() { return isolatedNode_; }

protected:
    ~VManager() override;

private:
    ViewRecord* Start(VGraphWindow* view, int* error) { return views_.Start(view, error); }
    VNode* FindNodeOfElementFrom(VObject* element, bool next);
    void ClampOrigin(ViewRecord* r);

    CUIKList pendingShortcuts_;
    VPlaneLists planes_;
    VViewRecords views_;
    VGrid* grid_ = nullptr;
    int extentTracking_ = 0;
    VPointF extent_;
    VPointF lowestOrigin_;
    CUIKList loadedBehaviors_;
    int versionPromptArmed_ = 1;
    int versionPromptAnswer_ = 6;
    VNode* isolatedNode_ = nullptr;
    // The parts, given what they work on (declared after it).
    VElementFactory factory_{planes_, views_, grid_};
    VGraphDrawing drawing_{planes_, views_, grid_};
    VGraphPicking picking_{planes_, views_};
};
