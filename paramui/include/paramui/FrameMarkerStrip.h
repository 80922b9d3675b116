// The frame-marker strip: a time line of one animation's frames with a row
// of marks per item. The author selects a row, marks or unmarks frames of
// the selected row by clicking on the time line, and asks the owner to edit
// a row by double-clicking its name. The owner keeps the data.
//
// FrameMarkerData and FrameMarkerRow held 32-bit pointers in their first
// form (72-byte rows); the pointers are native here. Neither is saved.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "mfc/afxwin.h"

namespace paramui {

struct FrameMarkerRow {
    char name[64];             // NUL-terminated
    std::int32_t frameCount;   // entries in frameFlags
    std::uint8_t* frameFlags;  // non-zero marks the frame
};

struct FrameMarkerData {
    QZ_ID animation;  // sets the time line's length and current frame
    std::int32_t rowCount;
    FrameMarkerRow* rows;
};

// The window that owns a strip and edits its row names.
class FrameMarkerOwner {
public:
    virtual ~FrameMarkerOwner() = default;
    virtual void BeginRowNameEdit(int row, const RECT& nameCell) = 0;
};

class FrameMarkerStrip : public CWnd {
public:
    static constexpr int kRowHeight = 16;
    static constexpr int kNameWidth = 90;

    std::int32_t selectedRow = -1;
    FrameMarkerData* data = nullptr;

    // The animation's length plus 0.5, truncated (0 without an animation),
    // and the width of the time line.
    int FrameSpan() const;
    int TimelineWidth() const;
    // The x of a frame on the time line; the frame nearest an x (-1 when
    // there is no time line to click on).
    int FrameX(int frame) const;
    int FrameAt(int x) const;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int RowAt(int y) const;
    void Draw(HDC dc, int width, int height);
};

}  // namespace paramui
