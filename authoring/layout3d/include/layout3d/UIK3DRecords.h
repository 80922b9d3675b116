// Records of the 3D layout editor: the helper records its drawing keeps for
// picking, and the text annotations the setup views edit. They live in
// memory only.
#pragma once

#include <cstdint>

#include "Qz2/QzRenderContext.h"
#include "Qz2/QzTypes.h"
#include "WyBbox.h"
#include "WyMatrix.h"
#include "host/TextAnnotation.h"
#include "uikit/UIKString.h"

// Behavioral-object flags the layout uses.
enum : std::uint32_t {
    kInterfaceObjectFlag = 0x400,  // the application's own helpers and templates
    kLayoutKnownFlag = 0x800,      // listed in the layout's helper lists
};
// 3D entity flag of a frame (Qz3dEntity::GetFlags).
constexpr std::uint32_t kFrameEntityFlag = 0x2;

// One helper mesh drawn on one entity during the last drawing of a view.
struct HelperRecord {
    QZRECT extents;  // screen pixels covered, inclusive
    QZ_ID entity;    // the frame, light, camera, target or curve point
    QZ_ID mesh;      // the template mesh drawn for it
    WyMatrix world;  // the world matrix it was drawn with
    WyBbox box;      // the template's local box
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
    // The records the storage holds: the room above or more.
    int allocated = 500;
};

class HelperBatches;

// What a pick in one view looks at: the view's render context and camera,
// looked up by id at each pick, and the helpers its last drawing recorded
// (with the batches whose frames a pick puts back as they were). Ids of 0
// pick nothing.
struct CUIK3DPickPlace {
    QZ_ID renderContext = 0;
    QZ_ID camera = 0;
    const HelperRecordArray* helpers = nullptr;
    HelperBatches* batches = nullptr;
};

class CUIKWindow;

// Where a drop on a layout view lands: what a pick in the view looks at,
// the view's render window (the layout editor's mouse window while it
// picks) and the window the behaviors' parameters dialogs open over.
struct CUIK3DDropPlace {
    CUIK3DPickPlace pick;
    CUIKWindow* renderWindow = nullptr;
    CUIKWindow* dialogParent = nullptr;
};
