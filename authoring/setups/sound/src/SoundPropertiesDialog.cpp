// The sound properties dialog: its controls, initialisation and layout, the
// refresh from the sound, and the editing of values through sliders, edits,
// check boxes and the type buttons.
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Qz2/QzWaveSound.h"
#include "SoundDialogControls.h"
#include "host/GlobalHelpers.h"
#include "setups/sound/SoundSetup.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKMessages.h"

using namespace sounddlg;

namespace {

// OnEditCharacter cuts an edit's text to this many characters before it reads a number from it.
constexpr std::size_t kEditReadLimit = 63;

// Null means that the edit has no slider of its own. Callers use that answer to tell a value line
// from a plain field, so it is an expected result and not an error.
const ValueLine* LineOfEdit(UINT edit) {
    for (const ValueLine& line : kValueLines)
        if (line.edit == edit) return &line;
    return nullptr;
}

const ValueLine* LineOfSlider(UINT slider) {
    for (const ValueLine& line : kValueLines)
        if (line.slider == slider) return &line;
    return nullptr;
}

// The index found here also serves as the index into the control arrays: position i in kButtons is
// buttons_[i], and position i in kEdits is edits_[i]. An id that is not in the table gives -1,
// which callers must test before converting it to an unsigned index.
template <std::size_t N>
int IndexOf(const UINT (&ids)[N], UINT id) {
    for (std::size_t i = 0; i < N; ++i)
        if (ids[i] == id) return static_cast<int>(i);
    return -1;
}

// Where every control goes on the page; the template's coordinates are not
// used.
std::vector<Place> Places() {
    // Each entry is a control id, then x, y, width and height, in the order Layout hands them to
    // MoveWindow. Entries that are 1 wide or 1 high are rules drawn as thin controls.
    std::vector<Place> p = {
        {kFileChooser, 17, 5, 19, 19},
        {kFileName, 44, 8, 500, 12},
        // sound features
        {1259, 25, 25, 125, 17},
        {1260, 25, 45, 1, 120},
        {1257, 35, 45, 125, 17},
        {kSamplingRate, 160, 47, 40, 17},
        {1302, 202, 45, 20, 17},
        {1255, 35, 65, 125, 17},
        {kSampleSize, 160, 67, 40, 17},
        {1258, 35, 85, 125, 17},
        {kChannels, 160, 87, 40, 17},
        {1256, 35, 105, 75, 17},
        {kDuration, 110, 107, 90, 17},
        {1275, 35, 125, 125, 17},
        {kStreamed, 188, 127, 12, 12},
        // type
        {1263, 25, 145, 125, 17},
        {1270, 25, 165, 1, 60},
        {kBackground, 35, 167, 12, 12},
        {1264, 55, 165, 70, 17},
        {kMono, 145, 167, 12, 12},
        {1304, 165, 165, 50, 17},
        {kPoint, 35, 187, 12, 12},
        {1265, 55, 185, 70, 17},
        {kOcclusions, 125, 187, 12, 12},
        {1268, 145, 185, 70, 17},
        {kCone, 35, 207, 12, 12},
        {1346, 55, 205, 70, 17},
        {kReflections, 125, 207, 12, 12},
        {1269, 145, 205, 70, 17},
        // listener texts
        {1357, 35, 230, 120, 17},
        {kListenerDistance, 155, 232, 60, 17},
        {1359, 35, 245, 120, 17},
        {kSoundPosition, 35, 265, 120, 17},
        {1361, 35, 285, 120, 17},
        {kSoundOrientation, 35, 305, 120, 17},
        // misc
        {1271, 225, 25, 125, 17},
        {1272, 225, 45, 1, 150},
        {kPlayPause, 235, 150, 19, 19},
        {kStop, 255, 150, 19, 19},
        // 2D properties
        {1280, 225, 175, 125, 17},
        {1282, 225, 195, 1, 135},
        // 3D properties
        {kTitle3D, 425, 25, 125, 17},
        {kLine3DLeft, 425, 45, 1, 300},
        {kLine3DRight, 625, 45, 1, 300},
        {1290, 435, 180, 95, 17},
        {kPicker, 540, 180, 19, 19},
        {kEntityList, 445, 200, 125, 17},
        {1291, 435, 222, 160, 17},
        {1292, 435, 262, 160, 17},
        // distances and cone
        {kTitleDistances, 635, 45, 200, 17},
        {kTitleCone, 635, 195, 200, 17},
    };
    // One table row places four controls around its own x and y. With x = 100 and y = 50 the
    // caption starts at (100, 50), the edit at (225, 52), its underline at (225, 67), exactly
    // below the 15 high edit, and the slider at (105, 70).
    for (const ValueLine& l : kValueLines) {
        p.push_back({l.caption, l.x, l.y, 125, 17});
        p.push_back({l.edit, l.x + 125, l.y + 2, 40, 15});
        p.push_back({l.line, l.x + 125, l.y + 17, 40, 1});
        p.push_back({l.slider, l.x + 5, l.y + 20, 160, 20});
    }
    struct Check {
        UINT box, caption;
        int x, y;
    };
    // The x and y are those of the caption's row. The box sits 2 lower to line up with the text,
    // and the caption starts 20 to the right, which clears the 12 wide box.
    const Check checks[] = {{kLoop, 1274, 235, 90},
                            {kCanBeRestarted, 1350, 235, 110},
                            {kNoDuplicate, 1352, 235, 130},
                            {kMuteAfterMax, 1300, 645, 110},
                            {kRelativeToListener, 1342, 645, 175}};
    for (const Check& c : checks) {
        p.push_back({c.box, c.x, c.y + 2, 12, 12});
        p.push_back({c.caption, c.x + 20, c.y, 125, 17});
    }
    const UINT coordinates[2][3] = {{kPositionX, kPositionY, kPositionZ}, {kDirectionX, kDirectionY, kDirectionZ}};
    const UINT lines[2][3] = {{1306, 1313, 1314}, {1312, 1315, 1316}};
    // Row 0 is the position and row 1 the direction. The three columns start at 435, 480 and 525,
    // and each underline lies 15 below the top of its edit: 240 and 255, then 282 and 297.
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 3; ++k) {
            p.push_back({coordinates[row][k], 435 + 45 * k, row ? 282 : 240, 40, 15});
            p.push_back({lines[row][k], 435 + 45 * k, row ? 297 : 255, 40, 1});
        }
    return p;
}

}  // namespace

// Formats in two passes: the first only measures, the second writes into a string of exactly that
// length. A format error, which gives a negative length, yields an empty string, as does an empty
// result.
std::string sounddlg::FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy. Both lists must be
    // ended, whichever way the length turns out.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    // The size passed counts the terminating zero, which lands on the string's own terminator.
    // Without the + 1 the last character would be cut off.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

std::string sounddlg::FormatTwoDecimals(float value) { return FormatText("%.2lf", static_cast<double>(value)); }

SoundPropertiesDialog::SoundPropertiesDialog(CWnd* parent, SoundEditor* editor)
    : CDialog(kSoundDialogTemplate, parent), editor_(editor) {}

// The window is destroyed here, while the control members still exist, because members are
// destroyed only after this body. Messages sent meanwhile still reach this class's WindowProc,
// which uses editor_, so a non-null editor has to outlive the dialog.
SoundPropertiesDialog::~SoundPropertiesDialog() {
    if (GetSafeHwnd() && ::IsWindow(GetSafeHwnd())) DestroyWindow();
}

// The sound is asked for anew on each call and never kept in a member, so a change of the edited
// object is picked up by the next message or refresh. The downcast relies on GetEditedObject
// succeeding only for the class id passed to it.
QzWaveSound* SoundPropertiesDialog::Sound() {
    QzObject* object = nullptr;
    if (!editor_ || !editor_->GetEditedObject(&object, kSoundClassWaveSound)) return nullptr;
    return static_cast<QzWaveSound*>(object);
}

void SoundPropertiesDialog::StatusNoSound() { PrintStatus("Sound Setup without a valid Sound Object", 1); }

// Stays silent when there is no editor at all, and prints the status line only when an editor
// exists but has no wave sound. Either way the caller gets null and must stop.
QzWaveSound* SoundPropertiesDialog::SoundOrStatus() {
    if (!editor_) return nullptr;
    QzWaveSound* s = Sound();
    if (!s) StatusNoSound();
    return s;
}

CUIKWinButton* SoundPropertiesDialog::GetButton(UINT id) {
    const int i = IndexOf(kButtons, id);
    return i < 0 ? nullptr : &buttons_[static_cast<std::size_t>(i)];
}

CUIKWinEdit* SoundPropertiesDialog::GetEdit(UINT id) {
    const int i = IndexOf(kEdits, id);
    return i < 0 ? nullptr : &edits_[static_cast<std::size_t>(i)];
}

// The sliders have no id table of their own: sliders_[i] belongs to row i of kValueLines, the same
// pairing DoDataExchange sets up.
CUIKWinSlider* SoundPropertiesDialog::GetSlider(UINT id) {
    for (std::size_t i = 0; i < std::size(kValueLines); ++i)
        if (kValueLines[i].slider == id) return &sliders_[i];
    return nullptr;
}

std::string SoundPropertiesDialog::GetControlText(UINT id) {
    CWnd* control = GetDlgItem(static_cast<int>(id));
    if (!control) return "";
    CString text;
    control->GetWindowText(text);
    return std::string(text.GetString());
}

void SoundPropertiesDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    // DDX_Control attaches each member to the window with the id at the same index. This is what
    // makes the lookups in GetButton, GetEdit and GetSlider valid, so the tables and arrays must
    // keep the same order and length.
    for (std::size_t i = 0; i < std::size(kButtons); ++i) DDX_Control(dx, static_cast<int>(kButtons[i]), buttons_[i]);
    for (std::size_t i = 0; i < std::size(kEdits); ++i) DDX_Control(dx, static_cast<int>(kEdits[i]), edits_[i]);
    for (std::size_t i = 0; i < std::size(kValueLines); ++i)
        DDX_Control(dx, static_cast<int>(kValueLines[i].slider), sliders_[i]);
    DDX_Control(dx, kEntityList, entities_);
}

BOOL SoundPropertiesDialog::OnInitDialog() {
    // The base call runs DoDataExchange, which attaches the control members. Everything below
    // works on those members and has to come after it.
    CDialog::OnInitDialog();
    for (std::size_t i = 0; i < std::size(kValueLines); ++i) {
        // The ranges must be in place before RefreshFromSound, at the end of this method, sets the
        // slider positions.
        sliders_[i].SetFloatRange(kValueLines[i].minimum, kValueLines[i].maximum, 100);
        sliders_[i].SetClamp(kValueLines[i].clamp ? 1 : 0);
    }
    // GetButton's result is used unchecked here and in the lines below, so each id in kBoxes, and
    // each one named below, has to be in kButtons.
    for (UINT id : kBoxes) GetButton(id)->LoadBitmaps(610, 612, 609, 611, 610);
    GetButton(kPlayPause)->LoadBitmaps(1194, 1195, 1192, 1193, 1194);
    GetButton(kStop)->LoadBitmaps(1196, 1197, 1199, 1198, 1196);
    for (UINT id : {kPicker, kFileChooser}) GetButton(id)->LoadBitmaps(1158, 1159, 1160, 1160, 1158);
    CFont* values = GetUIFont(0);
    CFont* captions = GetUIFont(1);
    // A control or font that is missing is skipped. SetFont does not take ownership, so the fonts
    // must stay alive as long as the controls use them.
    auto useFont = [this](UINT id, CFont* font) {
        if (CWnd* w = GetDlgItem(static_cast<int>(id)); w && font) w->SetFont(font, TRUE);
    };
    if (values) SetFont(values, TRUE);
    for (UINT id : {kSamplingRate, kSampleSize, kChannels, kDuration, kListenerDistance, kSoundPosition,
                    kSoundOrientation, kEntityList})
        useFont(id, values);
    for (const ValueLine& l : kValueLines) useFont(l.slider, values);
    for (UINT id : kEdits) useFont(id, values);
    useFont(kFileName, captions);
    for (UINT id : kCaptions) useFont(id, captions);
    const COLORREF c6 = GetUIColor(6), c0 = GetUIColor(0), c5 = GetUIColor(5);
    for (auto& s : sliders_) s.SetColors(c6, c0, c6, c0, c5);
    for (auto& e : edits_) e.SetColors(c6, c0, c6, c0, c5);
    entities_.SetColors(c6, c0, c6, c0, c5);
    // Places the template's controls only. The curve is not in that list and gets its rectangle
    // when it is created below.
    Layout();
    QzWaveSound* sound = Sound();
    // The control library makes the window as asked: a child of the page.
    curve_.Create(WS_CHILD | WS_VISIBLE, RECT{645, 195, 768, 295}, this, kSoundCurveId);
    curve_.SetRange(0.0f, 1.0f, 0.0f, 1.0f);
    curve_.ShowVerticalBar(1);
    curve_.SetVerticalBarColor(0x0000FF);
    curve_.ShowHorizontalBar(1);
    curve_.SetHorizontalBarPosition(0.5f);
    curve_.SetHorizontalBarColor(0x646464);
    // The curve's callback receives the sound's id packed into its pointer argument, not the
    // address of the sound, so it must be converted back and never dereferenced. Without a sound
    // the id is 0.
    const QZ_ID id = sound ? sound->GetID() : 0;
    curve_.SetFunction(SoundAttenuationCurve, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
    // Hidden before the first refresh, because that refresh may show kSoundOrientation again
    // through ShowConeControls when the sound has type 3. In the opposite order a cone sound would
    // lose that text.
    ShowControls({kOcclusions, 1268, kReflections, 1269, kCone, 1346, kMono, 1304, kRelativeToListener, 1342,
                  kSoundOrientation, 1109, 1110, 1111},
                 false);
    MoveWindow(0, 0, 830, 350);
    // Comes last because it writes to nearly everything prepared above: the attached controls, the
    // slider ranges and the curve window.
    RefreshFromSound();
    return TRUE;
}

// Ids that have no control in the dialog are skipped, so an entry in Places may name a control the
// template lacks.
void SoundPropertiesDialog::Layout() {
    for (const Place& p : Places())
        if (CWnd* w = GetDlgItem(static_cast<int>(p.id))) w->MoveWindow(p.x, p.y, p.width, p.height, TRUE);
}

// A null text is shown as empty, so callers can pass on a string they got from the sound without
// testing it.
void SoundPropertiesDialog::SetText(UINT id, const char* text) {
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->SetWindowText(text ? text : "");
}

// The handle test covers a button member that is not attached to a window yet, since GetButton
// returns the member whether or not it is.
void SoundPropertiesDialog::SetCheck(UINT id, bool on) {
    if (CUIKWinButton* b = GetButton(id); b && b->GetSafeHwnd()) b->SetCheck(on ? 1 : 0);
}

// The edit shows the value rounded to two decimals while the slider gets it in full. An edit
// without a value line only has its text set.
void SoundPropertiesDialog::SetValueLine(UINT edit, float value) {
    SetText(edit, FormatTwoDecimals(value).c_str());
    if (const ValueLine* line = LineOfEdit(edit))
        if (CUIKWinSlider* slider = GetSlider(line->slider); slider && slider->GetSafeHwnd())
            slider->SetFloatPos(value);
}

void SoundPropertiesDialog::ShowControls(std::span<const UINT> ids, bool show) {
    for (UINT id : ids)
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The span refers to the list's own array, which lives until the call has finished. It must not be
// stored.
void SoundPropertiesDialog::ShowControls(std::initializer_list<UINT> ids, bool show) {
    ShowControls(std::span<const UINT>(ids.begin(), ids.size()), show);
}

// Takes edit ids as the names of whole lines: each one shows or hides the caption, edit, underline
// and slider together. Ids without a line are ignored.
void SoundPropertiesDialog::ShowValueLines(std::initializer_list<UINT> edits, bool show) {
    for (UINT edit : edits)
        if (const ValueLine* l = LineOfEdit(edit)) ShowControls({l->caption, l->edit, l->line, l->slider}, show);
}

// Makes the three type boxes exclusive and shows the controls that go with the type. Type 1 hides
// both groups, type 2 shows the spatial one only, and type 3 shows both. It changes the dialog
// only; the sound's type is set by the caller.
void SoundPropertiesDialog::ShowType(int type) {
    SetCheck(kBackground, type == 1);
    SetCheck(kPoint, type == 2);
    SetCheck(kCone, type == 3);
    ShowSpatialControls(type != 1 ? TRUE : FALSE);
    ShowConeControls(type == 3 ? TRUE : FALSE);
}

void SoundPropertiesDialog::ShowConeValues(QzWaveSound* s) {
    float inside = 0, outside = 0, outsideGain = 0;
    s->GetCone(&inside, &outside, &outsideGain);
    SetValueLine(kInsideAngle, inside);
    SetValueLine(kOutsideAngle, outside);
    SetValueLine(kOutsideGain, outsideGain);
}

void SoundPropertiesDialog::RefreshFromSound() {
    QzWaveSound* s = SoundOrStatus();
    if (!s) return;
    // The dialog's own paint still due (it was just shown) covers its
    // fields, which do not clip it: it is done first, so that the values
    // written below show on top of it.
    if (GetSafeHwnd()) ::UpdateWindow(GetSafeHwnd());
    SetText(kSampleSize, FormatText("%d", s->GetSamplesBitsSize()).c_str());
    SetText(kSamplingRate, FormatText("%d", s->GetSamplingRate()).c_str());
    SetText(kChannels, FormatText("%d", s->GetChannelsCount()).c_str());
    SetText(kFileName, s->GetSoundFileName());
    // The length is in milliseconds and is split by whole minutes, then whole seconds. 125250
    // gives 2 minutes, 5 seconds and 250 milliseconds, shown as "2:05:250".
    const int length = static_cast<int>(s->GetSoundLength());
    const int minutes = length / 60000;
    const int seconds = (length - minutes * 60000) / 1000;
    const int milliseconds = length - minutes * 60000 - seconds * 1000;
    SetText(kDuration, FormatText("%d:%02d:%03d", minutes, seconds, milliseconds).c_str());
    // A type the dialog does not know leaves the type controls as they are.
    const int type = s->GetType();
    const bool knownType = type >= 1 && type <= 3;
    if (knownType) ShowType(type);
    // Every box follows its bit both ways, so that a sound shown after
    // another does not keep the other's ticks.
    const std::uint32_t state = s->GetState();
    const std::pair<std::uint32_t, UINT> bits[] = {{0x200, kOcclusions},    {0x400, kReflections}, {0x08, kLoop},
                                                   {0x80, kCanBeRestarted}, {0x100, kNoDuplicate}, {0x800, kMono}};
    // A state of 0x180, for example, ticks kCanBeRestarted and kNoDuplicate and clears the other
    // four boxes.
    for (const auto& [bit, box] : bits) SetCheck(box, (state & bit) != 0);
    SetValueLine(kPriority, s->GetPriority());
    // This replaces the tick that bit 0x08 gave the same box just above, so GetLoopMode has the
    // last word.
    SetCheck(kLoop, s->GetLoopMode() != 0);
    SetCheck(kStreamed, s->GetFileStreaming() != 0);
    SetCheck(kPlayPause, s->IsPlaying() != 0);
    SetCheck(kStop, false);
    SetValueLine(kAttenuation, s->GetDistanceFactor());
    SetValueLine(kDoppler, s->GetDopplerFactor());
    SetValueLine(kEqualization, s->GetEq());
    SetValueLine(kGain, s->GetGain());
    SetValueLine(kPan, s->GetPan());
    SetValueLine(kPitch, s->GetPitch());
    FillEntityList(s);
    // These starting values are what the fields show if a getter leaves its argument untouched.
    WyVector position(0.0f, 0.0f, 0.0f), direction(0.0f, 0.0f, 1.0f), up(0.0f, 1.0f, 0.0f);
    s->GetPosition(position);
    s->GetOrientation(direction, up);
    const float p[3] = {position.x, position.y, position.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const UINT pIds[3] = {kPositionX, kPositionY, kPositionZ}, dIds[3] = {kDirectionX, kDirectionY, kDirectionZ};
    for (int k = 0; k < 3; ++k) {
        SetText(pIds[k], FormatTwoDecimals(p[k]).c_str());
        SetText(dIds[k], FormatTwoDecimals(d[k]).c_str());
    }
    UpdateListenerDisplay(s);
    // The cone group of a known type has just been given its values
    // (ShowType shows its cone controls, which show the values), and nothing
    // since writes to the sound.
    if (!knownType) ShowConeValues(s);
    float minimum = 0, maximum = 0;
    int mute = 0;
    s->GetMinMaxDistance(&minimum, &maximum, &mute);
    SetValueLine(kMinimum, minimum);
    SetValueLine(kMaximum, maximum);
    SetCheck(kMuteAfterMax, mute != 0);
    SetCheck(kRelativeToListener, s->IsHeadRelative() != 0);
    UpdateAttenuationCurve(s);
}

void SoundPropertiesDialog::ShowSpatialControls(BOOL spatial) {
    // Pan places a sound that has no place; the spatial lines replace it.
    ShowValueLines({kPan}, !spatial);
    // Only controls outside the value lines are listed here. The lines bring their captions,
    // underlines and sliders along through ShowValueLines below.
    const UINT ids[] = {kTitle3D,
                        kLine3DLeft,
                        kLine3DRight,
                        1290,
                        kPicker,
                        kEntityList,
                        1291,
                        kPositionX,
                        kPositionY,
                        kPositionZ,
                        1306,
                        1313,
                        1314,
                        1292,
                        kDirectionX,
                        kDirectionY,
                        kDirectionZ,
                        1312,
                        1315,
                        1316,
                        kTitleDistances,
                        kMuteAfterMax,
                        1300,
                        1357,
                        kListenerDistance,
                        1359,
                        kSoundPosition};
    ShowControls(ids, spatial);
    ShowValueLines({kAttenuation, kDoppler, kEqualization, kMinimum, kMaximum}, spatial);
    // The curve is created by OnInitDialog and not by the template, so it is handled through its
    // member, and only once its window exists.
    if (curve_.GetSafeHwnd()) curve_.ShowWindow(spatial ? SW_SHOW : SW_HIDE);
}

// Needs the sound as well as the flag: without one it returns early and leaves the cone controls
// as visible or hidden as they were.
void SoundPropertiesDialog::ShowConeControls(BOOL show) {
    QzWaveSound* s = SoundOrStatus();
    if (!s) return;
    // The values are written even when the group is about to be hidden, so its fields already hold
    // the sound's cone when they appear.
    ShowConeValues(s);
    ShowControls({kTitleCone, 1361, kSoundOrientation}, show);
    ShowValueLines({kInsideAngle, kOutsideAngle, kOutsideGain}, show);
}

// The sound is changed first, because ShowType reads from the sound again on its way through
// ShowConeControls.
void SoundPropertiesDialog::SelectBackgroundType(QzWaveSound* sound) {
    sound->SetType(1);
    ShowType(1);
}

void SoundPropertiesDialog::SelectPointType(QzWaveSound* sound) {
    sound->SetType(2);
    ShowType(2);
}

// ---------------------------------------------------------------- messages

LRESULT SoundPropertiesDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Without an editor every message is answered with 0 and goes no further. With an editor but
    // no sound, only the base class handles it, so the handlers below can count on a non-null
    // sound.
    if (!editor_) return 0;
    QzWaveSound* s = Sound();
    if (!s) return CDialog::WindowProc(message, wParam, lParam);
    switch (message) {
    case WM_TIMER:
        OnTimerTick(s);
        break;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam), s);
        break;
    case WM_HSCROLL: {
        HWND from = reinterpret_cast<HWND>(lParam);
        // A null lParam means the window's own scroll bar, which has no control id to look up.
        // Otherwise the low word of wParam carries the tracking code that OnSlider checks.
        if (from) OnSlider(static_cast<UINT>(::GetDlgCtrlID(from)), LOWORD(wParam), s);
        break;
    }
    case CUIKWM_VALIDATE:
        // The one case that ends here; the other messages go on to the base class after their
        // handler has run.
        return 0;
    case CUIKWM_TEXTCHANGED: {
        // The framework's edits send their window object; a plain handle is
        // taken as well.
        CWnd* edit = nullptr;
        // Only a live window that is a direct child of this page is taken as a handle. Any other
        // value is read as a window object pointer, and a null one is turned away by
        // OnEditCharacter.
        HWND handle = reinterpret_cast<HWND>(lParam);
        if (handle && ::IsWindow(handle) && ::GetParent(handle) == GetSafeHwnd())
            edit = CWnd::FromHandle(handle);
        else
            edit = reinterpret_cast<CWnd*>(lParam);
        OnEditCharacter(edit, s);
        // Marked here because OnEditCharacter does not do it itself, unlike OnSlider, which marks
        // the level after writing.
        SetLevelModified(1);
        break;
    }
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// Button cases read the check state after the click has changed it, so checked is the state the
// user wants. It is false for ids that are not in kButtons.
void SoundPropertiesDialog::OnCommand(UINT id, UINT code, QzWaveSound* s) {
    if (id == kEntityList) {
        if (code == CBN_SELCHANGE) AttachFromList(s);
        return;
    }
    if (code != BN_CLICKED) return;
    CUIKWinButton* button = GetButton(id);
    const bool checked = button && button->GetCheck() != 0;
    switch (id) {
    case kBackground:
    case kPoint:
        // A click on the type already chosen has just cleared its box. The tick is put back and
        // nothing is written, so one type always stays selected and the level is not marked as
        // modified.
        if (!checked) {
            SetCheck(id, true);
            return;
        }
        if (id == kBackground)
            SelectBackgroundType(s);
        else
            SelectPointType(s);
        SetLevelModified(1);
        break;
    case kStreamed:
        s->SetFileStreaming(checked);
        SetLevelModified(1);
        break;
    case kLoop:
        s->SetLoopMode(checked);
        SetLevelModified(1);
        break;
    case kCanBeRestarted:
    case kNoDuplicate: {
        const std::uint32_t bit = id == kCanBeRestarted ? 0x80u : 0x100u;
        const std::uint32_t state = s->GetState();
        // Only the one bit changes and the rest of the state is kept. With state 0x88, ticking
        // kNoDuplicate writes 0x188, and clearing it again writes 0x88.
        s->SetState(checked ? (state | bit) : (state & ~bit));
        SetLevelModified(1);
        break;
    }
    case kMuteAfterMax: {
        float minimum = 0, maximum = 0;
        int mute = 0;
        // The setter takes both distances along with the flag, so they are read first and handed
        // back unchanged.
        s->GetMinMaxDistance(&minimum, &maximum, &mute);
        s->SetMinMaxDistance(minimum, maximum, checked ? 1 : 0);
        SetLevelModified(1);
        break;
    }
    case kPlayPause:
        OnPlayPause(s);
        break;
    case kStop:
        OnStop(s);
        break;
    case kFileChooser:
        ChooseFile(s);
        break;
    case kPicker:
        StartPicking();
        break;
    default:
        break;
    }
}

// The single path from a value line to the sound, used by both sliders and edits and keyed by the
// edit's id. It leaves the line's controls alone; the caller keeps edit and slider in step.
void SoundPropertiesDialog::WriteValue(UINT edit, float value, QzWaveSound* s) {
    float minimum = 0, maximum = 0, inside = 0, outside = 0, outsideGain = 0;
    int mute = 0;
    bool curve = false;
    switch (edit) {
    case kPriority:
        s->SetPriority(value);
        break;
    case kGain:
        s->SetGain(value);
        curve = true;
        break;
    case kPitch:
        s->SetPitch(value);
        break;
    case kPan:
        s->SetPan(value);
        break;
    case kAttenuation:
        s->SetDistanceFactor(value);
        curve = true;
        break;
    case kDoppler:
        s->SetDopplerFactor(value);
        break;
    case kEqualization:
        s->SetEq(value);
        break;
    case kMinimum:
    case kMaximum:
        s->GetMinMaxDistance(&minimum, &maximum, &mute);
        if (edit == kMinimum)
            s->SetMinMaxDistance(value, maximum, mute);
        else
            s->SetMinMaxDistance(minimum, value, mute);
        curve = true;
        break;
    case kInsideAngle:
    case kOutsideAngle:
    case kOutsideGain:
        // The cone is written as a whole, so the two parts not being edited come from the sound.
        // With a cone of 30, 60 and 0.5, entering 90 for kOutsideAngle writes 30, 90 and 0.5.
        s->GetCone(&inside, &outside, &outsideGain);
        if (edit == kInsideAngle) inside = value;
        if (edit == kOutsideAngle) outside = value;
        if (edit == kOutsideGain) outsideGain = value;
        s->SetCone(inside, outside, outsideGain);
        break;
    default:
        return;
    }
    // Runs after the setters so that the curve is updated from the new values. Gain, attenuation
    // and the two distances ask for it; the other values leave the curve as it is.
    if (curve) UpdateAttenuationCurve(s);
}

void SoundPropertiesDialog::OnSlider(UINT id, UINT code, QzWaveSound* s) {
    // This code only reports that the drag or key press is over. The value was already written by
    // the notifications before it, so handling it would write the same value again.
    if (code == TB_ENDTRACK) return;
    const ValueLine* line = LineOfSlider(id);
    CUIKWinSlider* slider = GetSlider(id);
    if (!line || !slider) return;
    const float value = slider->GetFloatPos();
    // The edit shows two decimals but the sound gets the slider's full value: a position of 0.456
    // reads 0.46 while 0.456 is written.
    SetText(line->edit, FormatTwoDecimals(value).c_str());
    WriteValue(line->edit, value, s);
    SetLevelModified(1);
}

// Runs on each text change and never rewrites the edit, which would disturb the user's typing. For
// a value line only the slider follows; a coordinate goes into the sound's position or direction.
void SoundPropertiesDialog::OnEditCharacter(CWnd* edit, QzWaveSound* s) {
    if (!edit) return;
    const UINT id = static_cast<UINT>(edit->GetDlgCtrlID());
    if (IndexOf(kEdits, id) < 0) return;
    CString read;
    edit->GetWindowText(read);
    std::string text(read.GetString());
    if (text.size() > kEditReadLimit) text.resize(kEditReadLimit);
    // Text that reads as no number a float holds ("nan", "inf") counts as 0,
    // as other text that is no number does.
    double typed = std::atof(text.c_str());
    // The test is made on the double, before the conversion, because a finite value beyond the
    // float range has no defined result as a float. "1e39" therefore becomes 0.
    if (!std::isfinite(typed) || std::fabs(typed) > FLT_MAX) typed = 0.0;
    const float value = static_cast<float>(typed);
    if (const ValueLine* line = LineOfEdit(id)) {
        if (CUIKWinSlider* slider = GetSlider(line->slider); slider && slider->GetSafeHwnd())
            slider->SetFloatPos(value);
        WriteValue(id, value, s);
        return;
    }
    // Both vectors are read in full so that the one typed coordinate replaces only its own
    // component.
    WyVector position(0.0f, 0.0f, 0.0f), direction(0.0f, 0.0f, 1.0f);
    s->GetPosition(position);
    s->GetDirection(direction);
    switch (id) {
    case kPositionX:
        position.x = value;
        break;
    case kPositionY:
        position.y = value;
        break;
    case kPositionZ:
        position.z = value;
        break;
    case kDirectionX:
        direction.x = value;
        break;
    case kDirectionY:
        direction.y = value;
        break;
    case kDirectionZ:
        direction.z = value;
        break;
    default:
        return;
    }
    // The entity the sound is attached to is passed back in, so editing a coordinate names the
    // same attachment again and not a new one.
    s->PositionSound(s->GetAttachedEntity(), &position, &direction, 0);
}

// The text background and the brush use the same colour, so the text does not stand out as a patch
// on its control. Without a brush the result is null.
HBRUSH SoundPropertiesDialog::OnCtlColor(CDC* dc, CWnd*, UINT) {
    dc->SetBkColor(GetUIColor(6));
    dc->SetTextColor(GetUIColor(0));
    CBrush* brush = GetUIBrush(GetUIColor(6));
    return brush ? static_cast<HBRUSH>(brush->GetSafeHandle()) : nullptr;
}

BOOL SoundPropertiesDialog::PreTranslateMessage(MSG* msg) {
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
        (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) {
        // The page's owner hears the key; the dialog manager does not turn it
        // into a dialog command.
        if (HWND parent = ::GetParent(GetSafeHwnd())) ::SendMessage(parent, msg->message, msg->wParam, msg->lParam);
        // FALSE lets the key go on to the focused control by normal dispatch. Skipping the base
        // call is what keeps Escape and Enter from becoming the dialog's cancel and default
        // commands.
        return FALSE;
    }
    return CDialog::PreTranslateMessage(msg);
}
