// DeletePlaceDialog: before a place is deleted, whether its entities move
// to the level or go with it. The caller sets the flag it kept from the
// last deletion and reads it back after OK.
#pragma once

#include "mfc/afxwin.h"

class DeletePlaceDialog : public CDialog {
public:
    static constexpr UINT IDD = 574;

    explicit DeletePlaceDialog(CWnd* parent = nullptr);

    void SetDeleteEntities(int deleteEntities) { deleteEntities_ = deleteEntities; }
    // 1 when "Delete Associated Entities" was chosen (meaningful after OK).
    int GetDeleteEntities() const { return deleteEntities_; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnNcPaint() override;
    BOOL OnNcActivate(BOOL active) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

private:
    int deleteEntities_ = 0;
};
