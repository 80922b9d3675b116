// The splash, the About box and the Time Settings dialog.
#include "app/AppDialogs.h"

#include "Qz2/QzTimeManager.h"
#include "host/DialogFrame.h"
#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "controls/ZelkEdit.h"
#include "uikit/UIKGDIManager.h"
#include "zelk_ids.h"

// ---------------------------------------------------------------- splash

SplashDialog::SplashDialog(CWnd* parent) : CDialog(kUIKSplashDialog, parent), parent_(parent) {}

SplashDialog::~SplashDialog() { Destroy(); }

BOOL SplashDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CWnd* picture = GetDlgItem(kSplashPicture); picture && picture_.LoadBitmap(kUIKSplashBitmap)) {
        picture->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(static_cast<HBITMAP>(picture_)));
        picture->SetWindowPos(nullptr, 0, 0, 400, 400, SWP_NOZORDER);
    }
    CenterWindow(parent_);
    return TRUE;
}

BOOL SplashDialog::Show() {
    if (!CDialog::Create(kUIKSplashDialog, parent_)) return FALSE;
    CenterWindow(parent_);
    // The picture's own size, whatever the template's dialog units give.
    SetWindowPos(nullptr, 0, 0, 400, 400, SWP_NOMOVE | SWP_NOZORDER);
    ShowWindow(SW_SHOW);
    UpdateWindow();
    return TRUE;
}

void SplashDialog::Destroy() {
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

// ---------------------------------------------------------------- About

AboutDialog::AboutDialog(CWnd* parent) : CDialog(kUIKAboutDialog, parent) {}

BOOL AboutDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_okButton.SubclassDlgItem(IDOK, this) && m_okButton.LoadBitmaps(IDB_OK_UP, IDB_OK_DOWN))
        m_okButton.SetWindowPos(nullptr, 0, 0, 63, 23, SWP_NOMOVE | SWP_NOZORDER);
    CString version;
    version.LoadString(IDS_VERSION);
    if (CWnd* line = GetDlgItem(kAboutVersionText)) line->SetWindowText(UIKVersionLine(version));
    if (CWnd* line = GetDlgItem(kAboutBuildText)) line->SetWindowText(UIKBuildLine(version));
    return TRUE;
}

HBRUSH AboutDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    dc->SetTextColor(GetUIColor(0));
    dc->SetBkColor(GetUIColor(6));
    CBrush* brush = GetUIBrush(GetUIColor(6));
    if (brush && brush->GetSafeHandle()) return static_cast<HBRUSH>(brush->GetSafeHandle());
    return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

void AboutDialog::OnNcPaint() { PaintDialogFrame(this); }

BOOL AboutDialog::OnNcActivate(BOOL) {
    PaintDialogFrame(this);
    return TRUE;
}

// ---------------------------------------------------------------- Time Settings

TimeSettingsDialog::TimeSettingsDialog(CWnd* parent)
    : CDialog(kUIKTimeSettingsDialog, parent), m_titleColor(GetUIColor(7)), parent_(parent) {}

TimeSettingsDialog::~TimeSettingsDialog() {
    if (::IsWindow(m_hWnd)) DestroyWindow();
    delete frameField_;
    delete behaviorField_;
    delete factorField_;
}

// The frame is the application's dialog frame; its title colour, taken when
// the dialog was made, is the interface colour 7 the frame painter uses.
void TimeSettingsDialog::OnNcPaint() { PaintDialogFrame(this, m_titleColor); }

BOOL TimeSettingsDialog::OnNcActivate(BOOL) {
    PaintDialogFrame(this, m_titleColor);
    return TRUE;
}

HBRUSH TimeSettingsDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    if (HBRUSH brush = ApplyDialogControlColors(dc)) return brush;
    return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

BOOL TimeSettingsDialog::Create() { return CDialog::Create(kUIKTimeSettingsDialog, parent_); }

void TimeSettingsDialog::Enable(UINT first, UINT last, BOOL enable) {
    for (UINT id = first; id <= last; ++id)
        if (CWnd* c = GetDlgItem(static_cast<int>(id))) c->EnableWindow(enable);
}

void TimeSettingsDialog::Check(UINT id, BOOL check) {
    ::SendMessage(::GetDlgItem(m_hWnd, static_cast<int>(id)), BM_SETCHECK, check ? BST_CHECKED : BST_UNCHECKED, 0);
}

BOOL TimeSettingsDialog::IsChecked(UINT id) {
    return ::SendMessage(::GetDlgItem(m_hWnd, static_cast<int>(id)), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TimeSettingsDialog::SetTimeScale(float factor) {
    if (QzTimeManager* time = QzGetTimeManager()) time->SetTimeScaleFactor(factor);
}

void TimeSettingsDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, kTimeLimitFrameRate, m_limitFrameRate);
    DDX_Check(dx, kTimeMultiply, m_multiplyTime);
}

BOOL TimeSettingsDialog::ReadFields() {
    BOOL exchanged = UpdateData(TRUE);
    int value = 0;
    float factor = 0.0f;
    if (frameField_ && frameField_->GetIntValue(&value)) m_customFrameRate = value;
    if (behaviorField_ && behaviorField_->GetIntValue(&value)) m_customBehavioralRate = value;
    if (factorField_ && factorField_->GetFloatValue(&factor)) m_customTimeFactor = factor;
    return exchanged;
}

BOOL TimeSettingsDialog::OnInitDialog() {
    initializing_ = true;
    CDialog::OnInitDialog();
    if (okButton_.SubclassDlgItem(IDOK, this) && okButton_.LoadBitmaps(kUIKTimeOkUp, kUIKTimeOkDown))
        okButton_.SetWindowPos(nullptr, 0, 0, 63, 23, SWP_NOMOVE | SWP_NOZORDER);
    struct Field {
        ZelkEdit** field;
        UINT id;
        int style;
    };
    const Field fields[] = {{&frameField_, kTimeFrameField, 1},
                            {&behaviorField_, kTimeBehaviorField, 1},
                            {&factorField_, kTimeScaleField, 8}};
    for (const Field& f : fields) {
        auto* edit = new ZelkEdit;
        if (!edit->SubclassDlgItem(f.id, this)) {
            delete edit;
            continue;
        }
        *f.field = edit;
        edit->SetEditStyle(f.style);
        edit->SetWindowPos(nullptr, 0, 0, 25, 12, SWP_NOMOVE | SWP_NOZORDER);
        edit->SetBackColor(GetUIColor(2));
        edit->SetTextColor(GetUIColor(7));
        edit->SetControlBrush(GetUIBrush(GetUIColor(2)));
    }
    if (factorField_) factorField_->SetFloatPrecision(-1, 2);

    Check(kTimeLinkRates, TRUE);
    Check(kTimeSeparateRate, FALSE);
    Check(kTimeScale2, TRUE);
    Check(kTimeFrame30, TRUE);
    Check(kTimeBehavior30, TRUE);
    m_limitFrameRate = 0;
    m_multiplyTime = 0;
    UpdateData(FALSE);
    if (behaviorField_) behaviorField_->SetIntValue(60);
    if (frameField_) frameField_->SetIntValue(60);
    if (factorField_) factorField_->SetFloatValue(1.0f);

    OnControl(kTimeMultiply);
    OnControl(kTimeLimitFrameRate);
    OnControl(kTimeLinkRates);
    initializing_ = false;
    return TRUE;
}

BOOL TimeSettingsDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    bool field = id == kTimeFrameField || id == kTimeBehaviorField || id == kTimeScaleField;
    if (field) {
        // The numeric fields act on every change of their text, except the
        // values written while the dialog is made.
        if (code == EN_CHANGE && !initializing_) OnControl(id);
        return TRUE;
    }
    if (id >= kTimeLimitFrameRate && id <= kTimeBehaviorField && code == BN_CLICKED) {
        OnControl(id);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void TimeSettingsDialog::OnControl(UINT id) {
    CUIKApp& app = theCUIKApp;
    switch (id) {
    case kTimeLinkRates:
        Enable(kTimeBehavior20, kTimeBehaviorField, FALSE);
        app.SetBehavioralRateSeparate(0);
        break;
    case kTimeSeparateRate:
        Enable(kTimeBehavior20, kTimeBehaviorField, TRUE);
        app.SetBehavioralRateSeparate(1);
        break;
    case kTimeBehavior20:
    case kTimeBehavior30:
    case kTimeBehavior60:
        app.SetBehavioralRate(id == kTimeBehavior20 ? 20 : id == kTimeBehavior30 ? 30 : 60);
        break;
    case kTimeBehaviorField:
        for (UINT r = kTimeBehavior20; r <= kTimeBehavior60; ++r) Check(r, FALSE);
        Check(kTimeBehaviorCustom, TRUE);
        [[fallthrough]];
    case kTimeBehaviorCustom:
        ReadFields();
        app.SetBehavioralRate(m_customBehavioralRate);
        break;
    case kTimeLimitFrameRate:
        ReadFields();
        if (m_limitFrameRate) {
            Enable(kTimeFrame20, kTimeFrameField, TRUE);
            app.SetFrameRateLimited(1);
            if (IsChecked(kTimeFrame20))
                app.SetFrameRate(20);
            else if (IsChecked(kTimeFrame30))
                app.SetFrameRate(30);
            else if (IsChecked(kTimeFrame60))
                app.SetFrameRate(60);
            else if (IsChecked(kTimeFrameCustom))
                app.SetFrameRate(m_customFrameRate);
        } else {
            Enable(kTimeFrame20, kTimeFrameField, FALSE);
            app.SetFrameRateLimited(0);
        }
        break;
    case kTimeFrame20:
    case kTimeFrame30:
    case kTimeFrame60:
        app.SetFrameRate(id == kTimeFrame20 ? 20 : id == kTimeFrame30 ? 30 : 60);
        break;
    case kTimeFrameField:
        for (UINT r = kTimeFrame20; r <= kTimeFrame60; ++r) Check(r, FALSE);
        Check(kTimeFrameCustom, TRUE);
        [[fallthrough]];
    case kTimeFrameCustom:
        ReadFields();
        app.SetFrameRate(m_customFrameRate);
        break;
    case kTimeMultiply:
        ReadFields();
        if (m_multiplyTime) {
            Enable(kTimeScale2, kTimeScaleField, TRUE);
            if (IsChecked(kTimeScale2))
                SetTimeScale(2.0f);
            else if (IsChecked(kTimeScale4))
                SetTimeScale(4.0f);
            else if (IsChecked(kTimeScale8))
                SetTimeScale(8.0f);
            else
                SetTimeScale(m_customTimeFactor);
        } else {
            Enable(kTimeScale2, kTimeScaleField, FALSE);
            SetTimeScale(1.0f);
        }
        break;
    case kTimeScale2:
    case kTimeScale4:
    case kTimeScale8:
        SetTimeScale(id == kTimeScale2 ? 2.0f : id == kTimeScale4 ? 4.0f : 8.0f);
        break;
    case kTimeScaleField:
        for (UINT r = kTimeScale2; r <= kTimeScale8; ++r) Check(r, FALSE);
        Check(kTimeScaleCustom, TRUE);
        [[fallthrough]];
    case kTimeScaleCustom:
        ReadFields();
        SetTimeScale(m_customTimeFactor);
        break;
    default:
        break;
    }
}
