// The "Preferences Setup" panel: five pages of settings of the 3D layout
// editor, the schematic editor and the engine options, one shown at a time
// and chosen with the selector of the bottom bar. A change takes effect at
// once on the owner of the setting; Cancel and Escape put back every setting
// kept when the window opened; OK keeps the changes and, in the automatic
// save mode, writes every preference to the profile.
//
// Pages: 0 "3D Layout - Rendering", 1 "3D Layout - Actions & Interface",
// 2 "3D Layout - Reference Grid", 3 "Schematic", 4 "Miscellaneous Controls".
// Every message the window does not take itself goes through the page
// handlers in the order rendering, actions, schematic, grid, miscellaneous
// until one answers 1; each acts only on the ids of its own page's items.
#pragma once

#include <cstdint>

#include "app/PreferencesApp.h"
#include "uikit/UIKDialogWindow.h"

class CUIKButton;
class CUIKComboBox;
class CUIKEdit;
class CUIKSlider;

// The ids of the bottom bar (command 1 is Cancel and 2 is OK here).
enum : UINT {
    kPrefsCancelId = 1,
    kPrefsOkId = 2,
    kPrefsBackgroundId = 3,
    kPrefsPageSelectorId = 75,
    kPrefsAutoSaveBoxId = 105,
    kPrefsSaveOnExitBoxId = 106,
    kPrefsCurrentLabelId = 125,
    kPrefsAutoSaveLabelId = 126,
    kPrefsSaveOnExitLabelId = 127,
    kPrefsSetupBackgroundId = 128,
};

class PreferencesSetupWindow : public CUIKDialogWindow {
public:
    enum { kPageCount = 5, kTitleHeight = 18 };

    // Creates the window hidden over `parent`, centred on the screen, with
    // page `firstPage` built; the opener shows it.
    PreferencesSetupWindow(CUIKWindow* parent, int firstPage);
    // Deletes a colour box still open, forgets the window in the 3D layout
    // editor, destroys the swatches. Restores nothing.
    ~PreferencesSetupWindow() override;

    LRESULT HandleMessage(CWnd* panel, UINT message, WPARAM wParam, LPARAM lParam) override;

    void InitPages();
    void BuildBottomBar(int withSelector);
    void ClearPage();
    void ShowPage();

    void BuildRenderingPage();
    // The rendering page's groups and their lines.
    void BuildAuthorModeGroup(CUIK3DLayoutSettings& s);
    void BuildPlayerModeGroup(CUIK3DLayoutSettings& s);
    void BuildEnvironmentGroup(CUIKPrefs3DEditor* editor);
    void AddSettingCheck(CUIK3DLayoutSettings& s, UINT id);
    void AddRenderCombo(const char* name, UINT id, const RECT& r, int index);
    void BuildActionsPage();
    // The actions page's groups.
    void BuildIncrementsAndOrbit(CUIK3DLayoutSettings& s);
    void BuildSizesAndSetups(CUIKPrefs3DEditor* editor, CUIK3DLayoutSettings& s);
    void BuildWorldSize(CUIK3DLayoutSettings& s);
    void BuildGridPage();
    void BuildSchematicPage();
    void BuildMiscPage();
    int HandleRenderingPage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam);
    // The rendering page's boxes and lists; 0 for an id not its own.
    int OnRenderingCommand(UINT id, UINT code);
    void OnRenderingColorBox(WPARAM wParam);
    // A typed fog value or notification rate; 1 when the views must redraw.
    int ValidateRenderingEdit(UINT id);
    void PressOnSwatches();
    int HandleActionsPage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam);
    int HandleSchematicPage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam);
    int HandleGridPage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam);
    int HandleMiscPage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam);

    void SnapshotSaveMode();
    void SnapshotRenderingPage();
    void SnapshotActionsPage();
    void SnapshotGridPage();
    void SnapshotSchematicPage();
    void SnapshotMiscPage();
    void RestoreSaveMode();
    void RestoreRenderingPage();
    void RestoreActionsPage();
    void RestoreGridPage();
    void RestoreSchematicPage();
    void RestoreMiscPage();

    int GetCurrentPage() const { return currentPage_; }
    const char* GetPageName(int page) const;
    RECT GetPageSize(int page) const;
    int IsActiveWindow() const { return active_; }
    // The swatch button of id 44, 48 or 56; null for another id.
    CButton* GetSwatch(UINT id);
    CUIKPrefsColorBox* GetColorBox() const { return colorBox_; }
    int GetColorTarget() const { return colorTarget_; }

    // The page names in page order.
    static const char* const kPageNames[kPageCount];

private:
    struct RenderingSnapshot {
        CUIK3DLayoutSettings settings;
        std::int32_t fogMode = 0;
        std::uint32_t fogColor = 0;
        float fogDensity = 0.0f;
        float fogStart = 0.0f;
        float fogEnd = 0.0f;
        std::uint32_t ambient = 0;
        std::uint32_t background = 0;
    };
    struct ActionsSnapshot {
        CUIK3DLayoutSettings settings;
        std::int32_t debugVisible = 0;
    };

    // The items of the window by id and kind (null when absent or another
    // kind, so that no item is read as what it is not).
    CUIKButton* ButtonItem(UINT id);
    CUIKEdit* EditItem(UINT id);
    CUIKComboBox* ComboItem(UINT id);
    // The page chooser's field is one row tall; its open list shows every
    // page (the window's height sets the open list's).
    void FitPageListHeight();
    CUIKSlider* SliderItem(UINT id);
    // The text of an edit item; false for an id that names no edit.
    bool EditText(UINT id, CString* text);

    // Page-building conventions shared by the pages.
    CUIKGraphicItem* AddText(const char* name, UINT id, const RECT& r, int color, int font, int textColor = -1,
                             int backColor = 1);
    CUIKGraphicItem* AddLabel(const char* name, UINT id, const RECT& r, int color = 4, int font = 0) {
        return AddText(name, id, r, color, font);
    }
    // A bold line of text centred over its group.
    CUIKGraphicItem* AddSubHeading(const char* name, UINT id, const RECT& r, int color);
    CUIKGraphicItem* AddHeader(const char* name, UINT id, const RECT& r);
    CUIKGraphicItem* AddBackground(const char* name, UINT id, const RECT& r);
    CUIKGraphicItem* AddLine(const char* name, UINT id, const RECT& r);
    CUIKButton* AddCheckBox(const char* name, UINT id, const RECT& r, int ticked);
    CUIKComboBox* AddCombo(const char* name, UINT id, const RECT& r);
    CUIKEdit* AddEdit(const char* name, UINT id, const RECT& r, const char* text);
    CUIKSlider* AddSlider(const char* name, UINT id, const RECT& r, float minimum, float maximum, int steps,
                          float position, CUIKEdit* edit, int gridColors);
    // A box shows a tick while unchecked: check state 1 for 0, 0 otherwise.
    void SetTick(UINT id, int ticked);

    void OnOk();
    void OnCancel();
    void OnPageSelector(WPARAM wParam);
    void OnSaveModeBox(UINT id);
    int DrawSwatch(UINT id);
    void CreateSwatches();
    void DestroySwatches();
    void FillRenderModes(WyDriverDesc* driver, CUIK3DLayoutSettings& s);
    void ChangeDriver(CUIKComboBox* combo);
    void ApplyGlobalRenderMode(UINT id);
    void OpenColorBox(int target);
    void ForgetColorBox();
    void DeleteColorBox();
    void DrawMiscItem(CDC* dc, UINT id);
    void ShowQualityLine(int show, bool paint);

    std::int32_t active_ = 1;
    char* pageNames_[kPageCount] = {};
    std::int32_t pageCount_ = 0;
    std::int32_t currentPage_ = 0;
    RECT pageSizes_[kPageCount] = {};
    CUIKPrefsColorBox* colorBox_ = nullptr;
    CButton ambientSwatch_;
    CButton fogSwatch_;
    CButton backgroundSwatch_;
    std::int32_t colorTarget_ = 0;
    std::int32_t saveModeSnapshot_ = 0;
    RenderingSnapshot renderingSnapshot_;
    ActionsSnapshot actionsSnapshot_;
    CUIK3DLayoutSettings gridSnapshot_;
    CUIKSchematicOptions schematicSnapshot_;
    CUIKEngineOptions engineSnapshot_;
    bool haveRendering_ = false, haveActions_ = false, haveGrid_ = false, haveSchematic_ = false;

    // One page switch at a time, for every window of the class.
    static int switching_;
};

// The openers: the Preferences command and the render-setup tool open page
// 0, the grid-setup tool page 2 with the keyboard focus. A window already
// open is hidden, unhooked and released (its settings stay as they are);
// the new one is made over the main 3D layout view's window with that view
// as its message hook, remembered by the 3D layout editor and shown.
// Answers the new window, null without a 3D layout editor or application.
PreferencesSetupWindow* OpenPreferencesSetupWindow(int firstPage, int takeFocus);
// The Preferences command of the application.
PreferencesSetupWindow* OnPreferencesCommand();
// The 3D layout editor's "RenderSetup" and "GridSetup" tools.
PreferencesSetupWindow* OnRenderSetupTool();
PreferencesSetupWindow* OnGridSetupTool();
