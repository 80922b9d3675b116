/*
 * Ties the page to its dialog and caption resources; data exchange runs only DDP_PostProcessing.
 */
#include "ZelkAXPropPage.h"

#include "ZelkAXIds.h"

CZelkAXPropPage::CZelkAXPropPage() : COlePropertyPage(zelkax::IDD_PROPPAGE_ZELKAX, zelkax::IDS_ZELKAX_PPG_CAPTION) {}

void CZelkAXPropPage::DoDataExchange(CPropertyPageExchange* dx) { DDP_PostProcessing(dx); }
