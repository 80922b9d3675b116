// The text annotation of an object: the records belong to the 3D layout
// editor, whose views draw them; the setups find, create and change records
// in the editor's list (CUIKSetupLayout::Annotations).
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "uikit/UIKString.h"

class CUIKList;

// The text annotation of an object: a description that the layout views
// draw next to it, with its style, placement, connecting line and colours,
// edited on the text page of the object's setup. One record per annotated
// object in the editor's list, for the session only: nothing saves it with
// the composition.
struct TextAnnotation {
    QZ_ID object = 0;
    // Bit 0: active, the layout views draw it.
    std::uint32_t flags = 0;
    std::int8_t textStyle = 2;             // 0 text only, 1 underlined, 2 surrounding box, 3 filled box
    std::int8_t textPosition = 7;          // 0 N, 1 S, 2 E, 3 W, 4 NW, 5 NE, 6 SW, 7 SE, 8 centre
    std::int8_t textAlignment = 0;         // 0 centre, 1 left, 2 right: the label's side from the leader
    std::int8_t lineStyle = 1;             // 0 none .. 4 object extents
    std::int8_t lineDistance1 = 15;        // pixels from the object's edge to the leader's bend
    std::int8_t lineDistance2 = 15;        // pixels from the bend to the label
    std::int8_t targetDistance = 10;       // half size of the target frame, arrow scale
    std::uint32_t lineColor = 0xFFFFFF00;  // 0xAARRGGBB
    std::uint32_t textColor = 0xFFFFFFFF;
    std::uint32_t textBackColor = 0xFF00FF00;
    CUIKString description;
};

constexpr std::uint32_t kTextAnnotationActive = 0x1;

// Frees every text annotation of the list and empties it: the 3D layout's
// own list when the layout closes or resets, and the setups' tests'.
void FreeTextAnnotations(CUIKList* list);
