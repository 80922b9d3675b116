// The sound setup: SoundEditor ("Sound Editor") and its one view "Sound
// Setup", whose whole page is the sound properties dialog (template 696).
// The dialog shows the wave data's features and every editable value of the
// wave sound, and writes each change to the engine at once: sliders, edits
// (one write per accepted character), check boxes, the type buttons, the
// attenuation curve with the listener's distance, the preview with its
// timer, the file chooser and the entity that carries the sound (from a list
// or picked in a 3D view).
//
// The editor passes notifications 6, 10, 16 and 21 to the dialog, so that its
// entity list and its distance display follow the scene. The dialog holds
// the sound by the editor's id and looks it up at every use.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "Qz2/QzTypes.h"
#include "controls/ZelkFunctionDrawer.h"
#include "mfc/afxdlg.h"
#include "setups/base/SetupEditor.h"
#include "setups/base/SetupView.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKSimpleControls.h"
#include "WyVector.h"

class Qz3dEntity;
class QzWaveSound;
class SoundPropertiesDialog;

constexpr QzGUID kSoundEditorGuid{0x5D9D6874, 0x4E6C1401};
constexpr std::uint32_t UIK_CLASS_SOUNDEDITOR = 0xC0000023;
constexpr std::uint32_t UIK_CLASS_SOUNDSETUPVIEW = 0xC0000033;

// Engine classes the sound setup asks for.
enum : QZ_CLASSID {
    kSoundClassSound = 24,
    kSoundClassWaveSound = 25,
};

// The dialog's template, its curve control and its preview timer.
constexpr UINT kSoundDialogTemplate = 696;
constexpr UINT kSoundCurveId = 3256;
constexpr UINT_PTR kSoundPreviewTimer = 0x1A235BE;
constexpr UINT kSoundPreviewPeriod = 200;
// What the 3D layout views answer with the object under a point.
constexpr UINT kMessageObjectAtPoint = 0x4CF;

class SoundEditor : public SetupEditor {
public:
    SoundEditor(CUIKEntitySet* edited = nullptr, CUIKWindow* frame = nullptr);
    // Closes its views' dialogs first.
    ~SoundEditor() override;
    int HandleNotification(CUIKNotification* notification) override;
    // "Sound Setup", or a name it prefixes or that prefixes it.
    CUIKView* CreateView(CUIKString name) override;
    CUIKView* GetSoundView() const { return view_; }

private:
    CUIKView* view_ = nullptr;
};

class SoundSetupView : public SetupView {
public:
    SoundSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD word);
    // Closes the dialog as CloseView does.
    ~SoundSetupView() override;

    int InitializeView() override;
    // Destroys and deletes the dialog, then the view base's close only.
    int CloseView() override;
    int RedrawSelection() override;
    int Redraw() override;
    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Makes the dialog on the page window and shows it.
    int BuildLines() override;
    int RefreshValues() override;

    void OnEntityCreated(Qz3dEntity* entity);
    void OnEntityRenamed(Qz3dEntity* entity);
    void OnEntityDeleted(QZ_ID id);
    void OnEntityMoved(Qz3dEntity* entity);

    SoundPropertiesDialog* GetDialog() const { return dialog_; }

private:
    void DropDialog();
    SoundPropertiesDialog* dialog_ = nullptr;
};

// The gain of the sound (data: its id) at a distance: the gain up to the
// minimum distance, 0 from the maximum on, between them the gain times
// minimum / (minimum + (distance - minimum) x the product of the manager's
// and the sound's distance factors). 0 for a sound that no longer exists and
// where that divisor is 0.
float SoundAttenuationCurve(float distance, void* data);

// The listener's distance to the entity that carries the sound (the world
// origin when none does). listenerPosition comes back holding the carrier's
// direction (0 without carrier).
void ComputeListenerDistance(QzWaveSound* sound, WyVector* entityPosition, WyVector* listenerPosition, float* distance);

// The chooser's filter for these extensions (no dots): NUL-terminated
// strings, a description and a pattern for all of them, then one pair per
// extension (the description from the shell's type name), ended by an empty
// string. It grows with the list: no list of formats is cut.
std::string BuildSoundFileFilter(const std::vector<std::string>& extensions);

// The page of the sound setup.
class SoundPropertiesDialog : public CDialog {
public:
    SoundPropertiesDialog(CWnd* parent, SoundEditor* editor);
    ~SoundPropertiesDialog() override;

    BOOL OnInitDialog() override;
    // Reads the whole dialog from the sound.
    void RefreshFromSound();
    void ShowSpatialControls(BOOL spatial);
    void ShowConeControls(BOOL show);
    void SelectBackgroundType(QzWaveSound* sound);
    void SelectPointType(QzWaveSound* sound);

    void UpdateListenerDisplay(QzWaveSound* sound);
    void UpdateAttenuationCurve(QzWaveSound* sound);
    void OnEntityMoved(Qz3dEntity* entity);

    void AddEntityToList(Qz3dEntity* entity);
    void RenameEntityInList(Qz3dEntity* entity);
    void RemoveEntityFromList(QZ_ID id);

    // The controls, for the view and the tests.
    CUIKWinButton* GetButton(UINT id);
    CUIKWinEdit* GetEdit(UINT id);
    CUIKWinSlider* GetSlider(UINT id);
    CUIKWinComboBox* GetEntityList() { return &entities_; }
    ZelkFunctionDrawer* GetCurve() { return &curve_; }
    // The window text of a control of the dialog.
    std::string GetControlText(UINT id);
    bool IsPicking() const { return picking_; }
    bool IsTimerRunning() const { return timer_; }
    // Enter and Escape go to the parent too, never to the dialog manager.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    void OnDestroy() override;
    void OnLButtonDown(UINT flags, CPoint point) override;

private:
    QzWaveSound* Sound();
    void StatusNoSound();
    // The sound, or null with the status saying there is none (null and
    // silent without an editor).
    QzWaveSound* SoundOrStatus();
    void Layout();
    void SetText(UINT id, const char* text);
    void SetValueLine(UINT edit, float value);
    void SetCheck(UINT id, bool on);
    void ShowControls(std::span<const UINT> ids, bool show);
    void ShowControls(std::initializer_list<UINT> ids, bool show);
    // Caption, edit, line and slider of the value lines of these edits.
    void ShowValueLines(std::initializer_list<UINT> edits, bool show);
    // The type buttons and the controls of type 1 (background), 2 (point)
    // or 3 (cone).
    void ShowType(int type);
    void ShowConeValues(QzWaveSound* sound);
    // Ends the preview's timer and pops its buttons up.
    void StopPreviewTimer();

    void OnCommand(UINT id, UINT code, QzWaveSound* sound);
    void OnSlider(UINT id, UINT code, QzWaveSound* sound);
    void OnEditCharacter(CWnd* edit, QzWaveSound* sound);
    // The engine setter of a value line; the curve follows where it shapes it.
    void WriteValue(UINT edit, float value, QzWaveSound* sound);
    void OnPlayPause(QzWaveSound* sound);
    void OnStop(QzWaveSound* sound);
    void OnTimerTick(QzWaveSound* sound);
    void ChooseFile(QzWaveSound* sound);
    void FillEntityList(QzWaveSound* sound);
    void AttachFromList(QzWaveSound* sound);
    void Attach(QzWaveSound* sound, Qz3dEntity* entity);
    int FindEntry(QZ_ID id);
    void StartPicking();
    void EndPicking();

    SoundEditor* editor_;
    bool picking_ = false;
    bool timer_ = false;
    std::array<CUIKWinButton, 16> buttons_;
    std::array<CUIKWinEdit, 18> edits_;
    std::array<CUIKWinSlider, 12> sliders_;
    CUIKWinComboBox entities_;
    ZelkFunctionDrawer curve_;
};
