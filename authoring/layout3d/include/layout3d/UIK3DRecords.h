// Records of the 3D layout editor: the helper records its drawing keeps for
// picking, and the on-screen descriptions the setup views edit. They live in
// memory only.
#pragma once

#include <cstdint>

#include "Qz2/QzRenderContext.h"
#include "Qz2/QzTypes.h"
#include "WyBbox.h"
#include "WyMatrix.h"
#include "uikit/UIKString.h"

// One helper mesh drawn on one entity during the last drawing of a view.
struct HelperRecord {
    QZRECT extents;  // screen pixels covered, inclusive
    QZ_ID entity;    // the frame, light, camera, target or curve point
    QZ_ID mesh;      // the template mesh drawn for it
    WyMatrix world;  // the world matrix it was drawn with
    WyBbox box;      // the template's local box
};

// The on-screen description of an object, edited in the setup views.
struct DescriptionRecord {
    QZ_ID object = 0;
    std::uint32_t flags = 0;        // bit 1: shown
    std::uint8_t labelFrame = 2;    // 1 underline, 2 or 3 box
    std::int8_t position = 7;       // 0 top ... 7 bottom-right, 8 centre
    std::int8_t direction = 0;      // label side from the leader
    std::int8_t leaderStyle = 1;    // 0 none ... 4 frame on the sprite
    std::int8_t gap = 15;           // sprite edge to the leader's bend
    std::int8_t leaderLength = 15;  // bend to the label
    std::int8_t size = 10;          // square frame half size, arrow scale
    std::uint32_t color = 0xFFFFFF00;
    std::uint32_t color2 = 0;
    std::uint32_t color3 = 0;
    CUIKString text;
};

// The helper records of one view: room for 500 at first, 100 more each
// time the count reaches the room, never shrunk.
struct HelperRecordArray {
    HelperRecordArray();
    ~HelperRecordArray();
    HelperRecordArray(const HelperRecordArray&) = delete;
    HelperRecordArray& operator=(const HelperRecordArray&) = delete;
    void Add(const HelperRecord& record);
    // Back to 500 records of room, none used.
    void Reset();

    HelperRecord* records;
    int count = 0;
    int capacity = 500;
};
