// Printing the schematic: the page layout taken from the printer's device
// mode and the graph's size, and the document calls the print goes
// through (the system's, unless a caller puts others in their place).
#pragma once

#include <cstdint>

#include "win/commdlg.h"
#include "win/winprint.h"

// The record the print parameters dialog edits, in its order: graph units
// per millimetre across and down, page resolutions (graph units on one
// page), pages across and down, paper width and length in tenths of a
// millimetre, margins in millimetres, graph width and height.
class CUIKList;
class CUIKVectorWindow;
class VirtualArray;

struct SchematicPageLayout {
    std::int32_t unitsPerMmX = 4;
    std::int32_t unitsPerMmY = 4;
    std::int32_t resolutionX = 0;
    std::int32_t resolutionY = 0;
    std::int32_t pagesX = 0;
    std::int32_t pagesY = 0;
    std::int32_t paperWidth = 0;
    std::int32_t paperLength = 0;
    std::int32_t marginX = 10;
    std::int32_t marginY = 10;
    std::int32_t graphWidth = 0;
    std::int32_t graphHeight = 0;
    // Device pixels one page covers (not part of the dialog's record).
    std::int32_t deviceX = 0;
    std::int32_t deviceY = 0;
    std::int32_t dpiX = 0;
    std::int32_t dpiY = 0;
};

// The layout for a graph of that size (graph units) on the paper a device
// mode describes; false when the paper leaves no printable room.
bool ComputeSchematicPageLayout(const DEVMODEA& mode, float graphWidth, float graphHeight, SchematicPageLayout* out);

struct SchematicPrintCalls {
    int (*startDoc)(HDC, const DOCINFOA*) = nullptr;
    int (*startPage)(HDC) = nullptr;
    int (*endPage)(HDC) = nullptr;
    int (*endDoc)(HDC) = nullptr;
    int (*abortDoc)(HDC) = nullptr;
};
// The system's calls.
SchematicPrintCalls DefaultSchematicPrintCalls();
// Puts calls in place for the following prints; answers the former ones.
SchematicPrintCalls SetSchematicPrintCalls(const SchematicPrintCalls& calls);

// Prints the graph of a view's current window (its script column, the
// selected elements without their highlight): the print set-up dialog
// chooses the printer and paper, the print parameters dialog the scale and
// the pages, and the graph is cut into a grid of pages printed row by row.
void PrintSchematicView(CUIKVectorWindow* window, CUIKList& scripts, VirtualArray& selected);
