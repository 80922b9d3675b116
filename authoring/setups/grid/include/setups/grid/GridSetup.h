// The grid setup: GridEditor ("GridEditor", one per application) and its
// view "Grid Setup". The view shows a toolbar (context, the grids of the
// scene, the hovered square's X, Y and value, the grid's width and length)
// above the layer panel, which holds everything that edits a grid:
//
//   paint value slider, opacity slider, orientation combo, priority edit
//   the square view (256 x 256): one square per grid square, painted with
//     the mouse into the selected layers, the hovered one boxed in 3D
//   the grid's layers, all layer types, the grid's classifications, all
//     classifications
//   the resize pad: rows and columns added or removed on any side
//
// The panel keeps the shown grid by id. Other editors open a grid through
// GridLayerPanel::FillFromGrid on the view's panel and read it back with
// GridLayerPanel::GetGrid.
#pragma once

#include <cstdint>
#include <vector>

#include "Qz2/QzTypes.h"
#include "mfc/afxcmn.h"
#include "mfc/afxctl_std.h"
#include "mfc/afxwin.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKSimpleControls.h"

class CUIKColorBox;
class GridLayerPanel;
class QzGrid;
struct WyDevice;
struct WyScene;

constexpr QzGUID kGridEditorGuid{0x75F150EF, 0x085E607B};
constexpr std::uint32_t UIK_CLASS_GRIDEDITOR = 0xC00000A0;
constexpr std::uint32_t UIK_CLASS_GRIDSETUPVIEW = 0xC00000A1;

// Parts of GridLayerPanel::FillFromGrid.
enum : int {
    kGridPartGrids = 0x1,
    kGridPartHover = 0x2,
    kGridPartSize = 0x4,
    kGridPartOpacityText = 0x10,
    kGridPartOpacitySlider = 0x20,
    kGridPartSquares = 0x40,
    kGridPartLayers = 0x80,
    kGridPartLayerTypes = 0x100,
    kGridPartGridClasses = 0x200,
    kGridPartClasses = 0x400,
    kGridPartOrientation = 0x800,
    kGridPartPriority = 0x1000,
    kGridPartValueText = 0x2000,
    kGridPartValueSlider = 0x4000,
};

// Control ids of the view and the panel.
enum : UINT {
    kIdGridToolbar = 0x10,
    kIdGridFreeSpace = 0x11,
    kIdGridContext = 0x17,
    kIdGridCombo = 0x18,
    kIdGridClose = 0x1B,
    kIdGridPanel = 646,
    kIdGridValueSlider = 777,
    kIdGridOpacitySlider = 789,
    kIdGridOrientation = 412,
    kIdGridPriority = 444,
    kIdGridLayerList = 987,
    kIdGridTypeList = 988,
    kIdGridResizePad = 355,
    kIdGridClassOfList = 951,
    kIdGridClassList = 952,
    kIdGridNewLayerType = 0x100,
    kIdGridNewClassification = 0x200,
};

// The panel's mouse flags beyond the key flags of the mouse messages.
enum : int { kGridMouseDrop = 0x100, kGridMouseDragging = 0x200 };

// The resize pad's timer.
constexpr UINT_PTR kGridRepeatTimer = 111;

// The side and pitch of the squares of a grid of n squares along its longer
// side (pitch = side + 1 with grid lines).
void GridSquareMetrics(int n, int* size, int* pitch);

class GridSetupView;

class GridEditor : public CUIKEditor {
public:
    GridEditor(CUIKEntitySet* edited = nullptr, CUIKWindow* window = nullptr);
    int ReceiveNotification(CUIKNotification* notification) override { return HandleNotification(notification); }
    // Always 0.
    virtual int HandleNotification(CUIKNotification* notification);
    CUIKView* CreateView(CUIKString name) override;
    GridSetupView* GetGridView() const { return view_; }

private:
    GridSetupView* view_ = nullptr;
};

class GridSquareView : public CStatic {
public:
    explicit GridSquareView(GridLayerPanel* panel);
    ~GridSquareView() override;

    void HandleMouse(int flags, int x, int y);
    void ShowHover(int show, int column, int rowFromTop);
    // The render context's pre-render callback (argument: the square view).
    static void DrawHoverBox(WyDevice* device, WyScene* scene, void* argument);

    int GetOriginX() const { return x0_; }
    int GetOriginY() const { return y0_; }
    int GetSize() const { return size_; }
    int GetPitch() const { return pitch_; }
    int IsFocusShown() const { return focusShown_; }
    void SetFocusShown(int shown) { focusShown_ = shown; }
    int GetHoverColumn() const { return hoverColumn_; }
    int GetHoverRow() const { return hoverRow_; }
    int IsInside() const { return inside_; }
    void SetInside(int inside) { inside_ = inside; }
    void SetEraseMode(int erase) { erase_ = erase; }
    int GetEraseMode() const { return erase_; }
    // Takes the callback off render context 0 and puts it on again.
    void RenewCallback();

protected:
    void OnPaint() override;

private:
    void AddCallback();
    void RemoveCallback();

    GridLayerPanel* panel_;
    int x0_ = 0;
    int y0_ = 0;
    int size_ = 0;
    int pitch_ = 0;
    int focusShown_ = 0;
    int hoverColumn_ = 0;
    int hoverRow_ = 0;
    int inside_ = 0;
    int erase_ = 0;
    CPen pen_;
};

class GridValueSlider : public CWnd {
public:
    GridValueSlider(GridLayerPanel* panel) : panel_(panel) {}
    ~GridValueSlider() override = default;
    void SetRange(int minimum, int maximum, COLORREF colour);
    void SetValue(int value);
    int GetValue() const { return value_; }
    int ValueFromPoint(int x, int y);
    int IsDragging() const { return drag_; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    GridLayerPanel* panel_;
    int drag_ = 0;
    int value_ = 0;
    int minimum_ = 0;
    int maximum_ = 255;
    COLORREF colour_ = 0xFFFFFF;
};

class GridOpacitySlider : public CWnd {
public:
    GridOpacitySlider(GridLayerPanel* panel) : panel_(panel) {}
    ~GridOpacitySlider() override = default;
    void SetRange(int minimum, int maximum);
    void SetValue(int value);
    int GetValue() const { return value_; }
    int ValueFromPoint(int x, int y);
    int IsDragging() const { return drag_; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    GridLayerPanel* panel_;
    int drag_ = 0;
    int value_ = 0;
    int minimum_ = 0;
    int maximum_ = 100;
};

class GridResizePad : public CWnd {
public:
    explicit GridResizePad(GridLayerPanel* panel) : panel_(panel) {}
    ~GridResizePad() override;

    // Rows added at the start and the end, columns added at the start and
    // the end (negative: removed), each layer's squares kept in place.
    static void ResizeGrid(QzGrid* grid, int rowsStart, int rowsEnd, int columnsStart, int columnsEnd);
    void StartRepeat();
    int GetArrowState(int arrow) const { return states_[arrow]; }
    int IsRepeating() const { return repeat_; }
    // The arrow under a client point, -1 for none.
    int ArrowAt(POINT p);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
    void OnLButtonUp(UINT flags, CPoint point) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateArrow(CImageList& list, CStatic& hit, int x, int y, int width, int height, UINT normal, UINT hover,
                     UINT pressed);

    GridLayerPanel* panel_;
    CBrush brush_;
    int capture_ = 0;
    int states_[8] = {};
    CImageList lists_[8];
    CStatic hits_[8];
    int repeat_ = 0;
    POINT last_{0, 0};
};

class GridLayerPanel : public CWnd {
public:
    explicit GridLayerPanel(GridSetupView* owner);
    ~GridLayerPanel() override;

    QzGrid* GetGrid();
    void FillFromGrid(QzGrid* grid, int parts);
    void HandleMouse(int flags, int x, int y);
    void BeginDrag(int listId);
    void OpenColorBox();
    void SetTypeColor(float red, float green, float blue);

    GridSetupView* GetOwnerView() const { return owner_; }
    GridSquareView* GetSquareView() const { return squares_; }
    CUIKEntityListCtrl* GetLayerList() { return &layers_; }
    CUIKEntityListCtrl* GetTypeList() { return &types_; }
    CUIKEntityListCtrl* GetGridClassList() { return &gridClasses_; }
    CUIKEntityListCtrl* GetClassList() { return &classes_; }
    GridValueSlider* GetValueSlider() { return &valueSlider_; }
    GridOpacitySlider* GetOpacitySlider() { return &opacitySlider_; }
    GridResizePad* GetResizePad() { return &pad_; }
    CComboBox* GetOrientationCombo() { return &orientation_; }
    CEdit* GetPriorityEdit() { return &priority_; }
    CStatic* GetValueText() { return &valueText_; }
    CStatic* GetOpacityText() { return &opacityText_; }
    int GetPaintValue() const { return paintValue_; }
    void SetPaintValue(int value) { paintValue_ = value; }
    int GetCurrentType() const { return currentType_; }
    int GetCurrentClassification() const { return currentClass_; }
    int IsDragging() const { return dragging_; }
    const std::vector<int>& GetDragged() const { return dragged_; }
    // The grid's texture built again with the opacity of the slider.
    void RebuildTexture(QzGrid* grid);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;

private:
    void OnListNotify(NMHDR* nm);
    void NewLayerType();
    void NewClassification();
    void EndLabelEdit();
    void EditRowLabel(CUIKEntityListCtrl* list, CUIKListRow* row);
    void DeleteSelectedLayers(QzGrid* grid);
    void DeleteSelectedClassifications(QzGrid* grid);
    void FreeDragged() { dragged_.clear(); }
    void TrackMenu(const char* text, UINT command, POINT client);

    QZ_ID grid_ = 0;
    GridSetupView* owner_;
    CEdit* labelEdit_ = nullptr;
    CUIKListRow* labelRow_ = nullptr;
    CUIKEntityListCtrl* labelList_ = nullptr;
    CImageList* dragImage_ = nullptr;
    int dragging_ = 0;
    std::vector<int> dragged_;
    GridSquareView* squares_ = nullptr;
    CUIKEntityListCtrl layers_;
    GridOpacitySlider opacitySlider_{this};
    int paintValue_ = 255;
    int currentType_ = -1;
    int currentClass_ = -1;
    CBrush brush_;
    GridValueSlider valueSlider_{this};
    CStatic valueText_;
    CStatic zeroText_;
    CStatic maxText_;
    CStatic orientationLabel_;
    CUIKWinComboBox orientation_;
    CStatic priorityLabel_;
    CUIKWinEdit priority_;
    CStatic opacityLabel_;
    CStatic opacityText_;
    CUIKEntityListCtrl types_;
    CUIKEntityListCtrl gridClasses_;
    CUIKEntityListCtrl classes_;
    GridResizePad pad_{this};
};

class GridSetupView : public CUIKView {
public:
    GridSetupView(CUIKEditor* editor, CUIKWindow* window, unsigned word);
    ~GridSetupView() override;

    int InitializeView() override;
    int CloseView() override;
    int RedrawSelection() override;
    int Redraw() override;
    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void LayoutItems();
    void RefreshContext();
    void RefreshInfo(QzGrid* grid, int parts);

    GridLayerPanel* GetPanel() const { return panel_; }
    CUIKColorBox* GetColorBox() const { return colorBox_; }
    void SetColorBox(CUIKColorBox* box) { colorBox_ = box; }
    // The five value texts: 0 X, 1 Y, 2 Value, 3 Width, 4 Length.
    CString GetInfoText(int which) const;

private:
    GridLayerPanel* panel_ = nullptr;
    CUIKColorBox* colorBox_ = nullptr;
    CBrush brush_;
    CStatic statics_[10];
};
