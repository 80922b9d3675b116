// The three small modal dialogs of the time manager view. The caller sets
// the public field, runs DoModal and reads the field after OK.
#pragma once

#include "Qz2/QzTypes.h"
#include "mfc/afxctl_std.h"
#include "mfc/afxdlg.h"

class TimeSynchro;

// "Edit Event Time": an event's occurring time in minutes, seconds and
// milliseconds, each 0 to 100,000,000. Paints its own caption and frame.
class EditEventTimeDialog : public CDialog {
public:
    explicit EditEventTimeDialog(CWnd* parent);
    int minutes = 0;
    int milliseconds = 0;
    int seconds = 0;
    void PaintFrame();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT type) override;
    void OnNcPaint() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CBitmapButton ok_;
    CBitmapButton cancel_;
};

// "Select Bool Parameter": the Boolean local parameters by name.
class SelectBoolParameterDialog : public CDialog {
public:
    explicit SelectBoolParameterDialog(CWnd* parent);
    QZ_ID selected = 0;
    CComboBox* GetList() { return &list_; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CComboBox list_;
};

// "Select Synchro": the time synchros by name, or a new name typed in.
class SelectSynchroDialog : public CDialog {
public:
    explicit SelectSynchroDialog(CWnd* parent);
    TimeSynchro* synchro = nullptr;
    CComboBox* GetList() { return &list_; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CComboBox list_;
};
