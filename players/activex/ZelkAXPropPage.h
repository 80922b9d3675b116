// The control's property page: dialog 200 with the caption "General" and
// no fields.
#pragma once

#include "com/afxpage.h"

class CZelkAXPropPage : public COlePropertyPage {
public:
    CZelkAXPropPage();
    void DoDataExchange(CPropertyPageExchange* dx) override;
};
