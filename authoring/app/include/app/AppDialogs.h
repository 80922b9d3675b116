// The application's own small dialogs: the splash shown while the
// application starts, the About box, and the Time Settings dialog that sets
// the pace of the frame loop.
#pragma once

#include "mfc/afxctl_std.h"
#include "mfc/afxdlg.h"
#include "uikit/UIKApp.h"
#include "zelk_ids.h"

class ZelkEdit;

// Dialog templates and their controls.
enum : UINT {
    kUIKAboutDialog = IDD_ABOUT,
    kUIKSplashDialog = IDD_SPLASH,
    kUIKTimeSettingsDialog = IDD_TIME_SETTINGS,
    kUIKSplashBitmap = IDB_SPLASH,
    kUIKTimeOkUp = IDB_TIME_OK_UP,
    kUIKTimeOkDown = IDB_TIME_OK_DOWN,
    kAboutVersionText = IDC_ABOUT_VERSION,
    kAboutBuildText = IDC_ABOUT_BUILD,
    kSplashPicture = IDC_SPLASH_PICTURE,
    kTimeLimitFrameRate = IDC_TIME_LIMIT_FRAME_RATE,
    kTimeFrame20 = IDC_TIME_FRAME_20,
    kTimeFrame30 = IDC_TIME_FRAME_30,
    kTimeFrame60 = IDC_TIME_FRAME_60,
    kTimeFrameCustom = IDC_TIME_FRAME_CUSTOM,
    kTimeFrameField = IDC_TIME_FRAME_FIELD,
    kTimeMultiply = IDC_TIME_MULTIPLY,
    kTimeScale2 = IDC_TIME_SCALE_2,
    kTimeScale4 = IDC_TIME_SCALE_4,
    kTimeScale8 = IDC_TIME_SCALE_8,
    kTimeScaleCustom = IDC_TIME_SCALE_CUSTOM,
    kTimeScaleField = IDC_TIME_SCALE_FIELD,
    kTimeLinkRates = IDC_TIME_LINK_RATES,
    kTimeSeparateRate = IDC_TIME_SEPARATE_RATE,
    kTimeBehavior20 = IDC_TIME_BEHAVIOR_20,
    kTimeBehavior30 = IDC_TIME_BEHAVIOR_30,
    kTimeBehavior60 = IDC_TIME_BEHAVIOR_60,
    kTimeBehaviorCustom = IDC_TIME_BEHAVIOR_CUSTOM,
    kTimeBehaviorField = IDC_TIME_BEHAVIOR_FIELD,
};

// The splash: a borderless picture of 400 x 400 pixels centred on the main
// frame while the application starts.
class SplashDialog : public CDialog {
public:
    explicit SplashDialog(CWnd* parent);
    ~SplashDialog() override;
    // Makes it, centres and sizes it, shows and paints it at once; FALSE
    // when it cannot be made.
    BOOL Show();
    void Destroy();
    BOOL OnInitDialog() override;

private:
    CWnd* parent_;
    CBitmap picture_;
};

// About Zelk: the application's icon, its version and build lines, OK.
class AboutDialog : public CDialog {
public:
    explicit AboutDialog(CWnd* parent);
    BOOL OnInitDialog() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    // The application's dialog frame, on every non-client paint and
    // activation change (the latter handled without the default).
    void OnNcPaint() override;
    BOOL OnNcActivate(BOOL active) override;
    CBitmapButton m_okButton;
};

// Time Settings: the frame-rate limit, the separate behavioral rate and the
// time scale. Every change acts at once; nothing is stored.
class TimeSettingsDialog : public CDialog, public CUIKAppDialog {
public:
    explicit TimeSettingsDialog(CWnd* parent);
    ~TimeSettingsDialog() override;
    // The modeless window, hidden; FALSE when it cannot be made.
    BOOL Create();
    using CDialog::Create;
    CWnd* GetWnd() override { return this; }

    BOOL OnInitDialog() override;
    void OnNcPaint() override;
    BOOL OnNcActivate(BOOL active) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The check boxes' states, then the three numeric fields; a field that
    // does not read as a number leaves its member. The exchange's result.
    BOOL ReadFields();
    // What a click on a check box or radio button, or a change of a
    // numeric field's text, does (by control id).
    void OnControl(UINT id);

    int m_limitFrameRate = 0;
    int m_multiplyTime = 0;
    float m_customTimeFactor = 1.0f;
    int m_customFrameRate = 60;
    int m_customBehavioralRate = 60;
    COLORREF m_titleColor;

private:
    void Enable(UINT first, UINT last, BOOL enable);
    void Check(UINT id, BOOL check);
    BOOL IsChecked(UINT id);
    void SetTimeScale(float factor);
    CWnd* parent_;
    CBitmapButton okButton_;
    ZelkEdit* frameField_ = nullptr;
    ZelkEdit* behaviorField_ = nullptr;
    ZelkEdit* factorField_ = nullptr;
    bool initializing_ = false;
};
