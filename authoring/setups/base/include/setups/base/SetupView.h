// SetupView: the base of every setup view. On the window its frame gives it,
// the view builds a toolbar (grip, context label, picker, name edit, close
// button), a column of page tabs with the object's snapshot, and right of the
// column a scrolling area showing one page at a time:
//
//   view window            toolbar items, left column, tab buttons
//   "Parent of Edit SubSetup"   fills the view right of x 76, below y 21; scroll bars
//   "Edit SubSetup"        the page window, as large as the page, moved to scroll
//
// The view is the message hook of all three, so HandleViewEvent sees their
// messages first. Page 0 holds the transform lines (and each setup's own
// lines below them), page 4 the text annotation, page 6 the attributes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Qz2/QzTypes.h"
#include "mfc/afxwin.h"
#include "win/shellapi.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKString.h"

class CUIKColorBox;
class CUIKEntitySet;
class Qz3dEntity;
class QzObject;
class SetupEditor;
class SetupView;
struct TextAnnotation;

// Transform line flags.
enum : std::uint32_t {
    kLinePosition = 0x01,
    kLineOrientation = 0x02,
    kLineScale = 0x04,
    kLineViewedPosition = 0x08,
    kLineOrientationReadOnly = 0x10,
    kLineNoSetAsUnit = 0x20,
    kLineNoScrollBars = 0x40,
};

// The pages of a setup view; the tab of page k has control id 6 + k and
// mask bit 1 << k.
enum : int {
    kPageParameter = 0,
    kPageGeometry = 1,
    kPageAnimation = 2,
    kPageBehaviour = 3,
    kPageText = 4,
    kPageSound = 5,
    kPageAttribute = 6,
    kPageCount = 7,
};

// Control ids of the toolbar and the page windows.
enum : UINT {
    kIdSnapshot = 4,
    kIdBackground = 5,
    kIdFirstTab = 6,
    kIdName = 18,
    kIdClose = 19,
    kIdPicker = 20,
    kIdContext = 21,
    kIdSetAsUnit = 49,
    kIdTextActive = 50,
    kIdTextDescription = 51,
    kIdTextStyle = 52,
    kIdTextLineStyle = 53,
    kIdTextPosition = 54,
    kIdTextAlign = 57,
    kIdSwatchTextBack = 58,
    kIdSwatchText = 59,
    kIdSwatchLine = 60,
    kIdAttributeList = 1004,
    kIdRemoveSnapshot = 0x1000,
};

constexpr std::uint32_t UIK_CLASS_CURVESETUPVIEW = 0xC0000078;

// The attribute page plugs in here; unless another is installed page 6 is
// the attribute list of SetupAttributePage.
class CUIKSetupAttributePage {
public:
    virtual ~CUIKSetupAttributePage() = default;
    virtual void Build(SetupView* view) = 0;
    virtual void Refresh(SetupView* view) = 0;
    virtual void Layout(SetupView* view) = 0;
    // WM_NOTIFY of the attribute list (control 1004).
    virtual void OnNotify(SetupView* view, LPARAM lParam) = 0;
    // The page's "Create Attribute" button (control 1001).
    virtual void OnCreateAttribute(SetupView* view) = 0;
};
CUIKSetupAttributePage* GetSetupAttributePage();

// Fills a swatch control with a colour inside a frame, on the control's own
// surface: a setup page leaves its controls out of its own drawing. False
// when the control gave no drawing context.
bool FillSwatch(CWnd& swatch, COLORREF colour, COLORREF frame);

class SetupView : public CUIKView {
public:
    SetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask);
    ~SetupView() override;

    // Builds toolbar, tabs and page parent on the view's window.
    int InitializeView() override;
    // Unhooks and releases the page window and the page parent.
    int CloseView() override;
    int RedrawSelection() override;
    // The context label, then the base's redraw.
    int Redraw() override;
    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Every message that may change the edited object is handled as the
    // view handles it, and the composition is marked modified when the
    // object changed.
    LRESULT HandleWindowMessage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Builds page 0 on the page window; the base builds the transform lines.
    virtual int BuildLines();
    // Fills page 0 from the edited object.
    virtual int RefreshValues();
    virtual int LayoutLines();
    virtual int OnDrop(CUIKEntitySet* set);
    virtual int OnLeftButtonUp(UINT keyFlags);
    virtual int OnRightButtonUp(UINT keyFlags);
    virtual int OnMenuCommand(UINT command);
    // The point tool this view started was ended for it (a Picker of a
    // setup took over): the view no longer counts it as its own.
    virtual void ForgetPointTool() {}

    SetupEditor* GetSetupEditor() const;
    int GetEditedObject(QzObject** out, QZ_CLASSID classId);
    int GetViewedObject(QzObject** out, QZ_CLASSID classId);

    void SetLineFlags(DWORD flags) { lineFlags_ = flags; }
    DWORD GetLineFlags() const { return lineFlags_; }
    void SetPageSize(int page, int width, int height);
    void GetPageSize(int page, int* width, int* height) const;
    int SelectSubSetup(int page);
    // Selects the page and builds what it shows: the transform lines with
    // their values, the text page from the object's record, the attribute
    // list; the other pages are empty.
    void ShowSubSetup(int page);
    int GetCurrentPage() const { return page_; }
    DWORD GetSubSetupMask() const { return mask_; }
    // Offers the pages of the mask: their tab buttons come and go.
    void SetSubSetupMask(DWORD mask);
    CUIKWindow* GetPageParent() const { return pageParent_; }
    CUIKWindow* GetPageWindow() const { return pageWindow_; }
    // Paints the colour key (0xAARRGGBB, alpha ignored) over the page's
    // button that opens its colour box, framed in black.
    void DrawColourKeySwatch(CWnd& button, std::uint32_t key);
    int GetVerticalOffset() const { return vOffset_; }
    int GetHorizontalOffset() const { return hOffset_; }
    void GetCachedAngles(float* x, float* y, float* z) const;
    void SetCachedAngles(float x, float y, float z);
    void UpdateContextTitle();
    void RefreshSnapshot();

    // --- transform lines (page 0)
    void BuildTransformLines();
    void UpdateSeparator();
    void ShowPositionLines(int show);
    void ShowOrientationLines(int show);
    void ShowScaleLines(int show);
    void ShowWorldSizeLines(int show);
    void ShowViewedObjectLines(int show);
    void UpdateSetAsUnitButton();
    void RefreshScaleValues();
    void RefreshWorldSizeValues();
    void SetOrientationReadOnly(int flag);

    // --- text page (page 4)
    void BuildTextPage();
    int RefreshTextPage();
    // The edited object's record, created with the defaults when missing.
    TextAnnotation* GetTextAnnotation();
    // The edited object's record; null when it has none.
    TextAnnotation* FindTextAnnotation();
    CUIKColorBox* GetColorBox() const { return colorBox_; }
    int GetEditedColor() const { return editedColor_; }

    // The line flags of the last refresh of any setup view (process-wide).
    static DWORD GetLastShownLineFlags();
    static void ResetLastShownLineFlags();
    static void SetLastShownLineFlags(DWORD flags);

protected:
    // A file dropped from the desktop was used by this view's OnDrop; the
    // files of the drop that no call names are reported as unused.
    void NoteDroppedFileTaken(const std::string& path) { droppedFilesTaken_.push_back(path); }
    // Writes "%#.4f" of the value into the edit of the page window.
    void WriteValue(UINT id, float value);
    // Page scrolling: moves the bar and the page window.
    void ScrollTo(int bar, int position);
    // Which bars the current page needs inside the page parent.
    void NeededBars(bool* horizontal, bool* vertical, int* width, int* height);

private:
    // Files from the desktop: each is given to OnDrop as the organizer's
    // file of its kind; what OnDrop did not take is named in the status line.
    void OnDropFiles(HDROP drop);
    LRESULT OnCommand(CUIKWindow* window, UINT id, UINT code, QzObject* object, QzObject* entity);
    void OnCommit(CUIKWindow* window, UINT id, WPARAM wParam, QzObject* object, QzObject* entity, QzObject* viewed);
    void OnColorBoxReport(WPARAM wParam);
    // Renames the object and its target, if it has one, after the name edit.
    void OnNameCommitted(QzObject* object);
    // Applies a committed position, angle, scale or size field to the entity
    // (or, for the second position line, the viewed object); false when the
    // field is none of those. `shown` gets the value the field must show.
    bool CommitEntityValue(UINT id, float value, Qz3dEntity* e, QzObject* viewed, float* shown);
    void OnScroll(int bar, WPARAM wParam);
    void OnButtonDown(UINT message, CUIKWindow* window, WPARAM wParam);
    void OnMouseDrag();
    void OnPicker(QzObject* object);
    int SwatchAtCursor();
    void DrawSwatch(UINT id);
    void ShowGroup(int group, int show);
    void DeleteColorBox();

    CUIKWindow* pageParent_ = nullptr;
    CUIKWindow* pageWindow_ = nullptr;
    int pageSizes_[kPageCount][2];
    int page_ = -1;
    DWORD mask_;
    DWORD lineFlags_ = 0;
    int vOffset_ = 0;
    int hOffset_ = 0;
    float angles_[3] = {0.0f, 0.0f, 0.0f};
    CButton swatchTextBack_;
    CButton swatchLine_;
    CButton swatchText_;
    CUIKColorBox* colorBox_ = nullptr;
    int editedColor_ = -1;
    std::vector<std::string> droppedFilesTaken_;
};

// Formats a float as the transform lines do ("%#.4f").
CUIKString FormatValue(float value);
// The text of a page window's edit or combo box; "" when absent.
CUIKString GetControlText(CUIKWindow* window, UINT id);

// A colour key (0xAARRGGBB) as the GDI's colour.
inline COLORREF ColourKeyToColorRef(std::uint32_t key) {
    return ((key & 0xFF) << 16) | (((key >> 8) & 0xFF) << 8) | ((key >> 16) & 0xFF);
}
