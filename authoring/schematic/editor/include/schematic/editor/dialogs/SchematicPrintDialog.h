// SchematicPrintDialog (template 702): how the schematic is laid out on
// paper, separately across and down: printed pixels per millimetre, the
// schematic pixels one page holds, and the pages the print spans. Any one of
// the three decides the other two. Its check buttons set the print switches
// (SchematicPrintSwitches) at once, also when the dialog is then cancelled.
#pragma once

#include <cstdint>

#include "host/SchematicDialog.h"

class SchematicPrintDialog : public SchematicDialog {
public:
    explicit SchematicPrintDialog(CWnd* parent = nullptr);

    // Set by the caller before DoModal; the first six are read after IDOK.
    std::int32_t horizontalPixelsPerMm = 1;
    std::int32_t verticalPixelsPerMm = 1;
    std::int32_t horizontalResolution = 1;
    std::int32_t verticalResolution = 1;
    std::int32_t horizontalPages = 1;
    std::int32_t verticalPages = 1;
    std::int32_t pageWidth = 0;         // tenths of a millimetre
    std::int32_t pageHeight = 0;        // tenths of a millimetre
    std::int32_t horizontalMargin = 0;  // millimetres
    std::int32_t verticalMargin = 0;    // millimetres
    std::int32_t totalWidth = 0;        // schematic pixels
    std::int32_t totalHeight = 0;       // schematic pixels

    // Stores a typed value (below 1 counts as 1) into field k (1 to 6 in the
    // order above) and recomputes the fields that follow from it. A
    // recomputation that would divide by a usable size or a resolution of 0
    // keeps the previous values.
    void ApplyField(int k, int value);
    int GetUsableWidth() const { return pageWidth / 10 - horizontalMargin; }
    int GetUsableHeight() const { return pageHeight / 10 - verticalMargin; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    void ShowFields(int except);
    bool showing_ = false;
};
