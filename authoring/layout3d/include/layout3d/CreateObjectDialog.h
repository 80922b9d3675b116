// The dialog the create-camera and create-light tools show before making
// the object (template 627): for a camera whether a target is made too, for
// a light its type. Bitmap OK and Cancel buttons and a frame painted in the
// application's colours.
#pragma once

#include "mfc/afxctl_std.h"
#include "mfc/afxdlg.h"

class CreateObjectDialog : public CDialog {
public:
    explicit CreateObjectDialog(CWnd* parent = nullptr);
    ~CreateObjectDialog() override = default;

    // 34 camera, 38 light; before DoModal.
    void SetObjectClass(int classId) { m_objectClass = classId; }

    int m_objectClass = 0;
    int m_createTarget = 0;
    int m_lightType = 0;  // 1 point, 2 spot, 3 directional, 4 parallel
    CBitmapButton m_okButton;
    CBitmapButton m_cancelButton;
    CButton m_createTargetCheck;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnNcPaint() override;

private:
    void OnCreateTargetClicked();
    void PaintFrame();
    // Moves a control up by dy pixels.
    void MoveUp(int id, int dy);
};
