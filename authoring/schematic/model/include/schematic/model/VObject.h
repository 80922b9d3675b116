// VObject: the base of every drawable element of the schematic. An element
// holds a float rectangle in its own coordinates, colours, a type code, an id
// inside its parent element, a back pointer to the node that places it, and
// the id of the engine object it mirrors (resolved with QzGetObject at each
// use). The node carries the position: every drawing call receives it.
//
// In-memory records here hold pointers where the original layout held 32-bit
// words; they widen to the machine's pointer size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Qz2/QzTypes.h"
#include "mfc/afxwin.h"
#include "schematic/model/VGeometry.h"
#include "schematic/model/VTypes.h"
#include "uikit/UIKBlocks.h"

class QzObject;
class VNode;

// Local ids of elements inside their parent element.
enum : int {
    VLID_MAINBOX = 2,
    VLID_PRIORITY = 0x11,
    VLID_COMMENT_RECT = 16,
    VLID_COMMENT_TEXT = 17,
    VLID_COMMENT_RECT2 = 18,
    VLID_FLAGICON = 0x50,
    VLID_TARGETPIN = 96,
    VLID_IOSHAPE = 0x100,
    VLID_STARTERSHAPE = 0x102,
    VLID_PINSHAPE = 0x106,
    VLID_PINSHAPE2 = 0x107,
    VLID_INPUT = 0x1000,
    VLID_OUTPUT = 0x2000,
    VLID_INPARAM = 0x3000,
    VLID_OUTPARAM = 0x4000,
    VLID_LOCAL = 0x5000,
    VLID_SHORTCUT = 0x6000,
};

// The element's flag word.
enum : std::uint32_t {
    VOF_HIGHLIGHTED = 1,
    VOF_SELECTED = 2,
    VOF_MARK = 4,
};

// The pen of a selected element.
constexpr COLORREF kSchematicSelectionColor = 0x0000FF;

// Counts the elements replaced or taken from their nodes (a node destroyed
// is counted by the UI object table, as it leaves its id).
extern std::uint64_t theElementLosses;
// Counts the changes of elements' local ids: the ids a composite keeps of its
// parts stand while the count does.
extern std::uint64_t theLocalIdChanges;

// False for null; else whether the element's type code counts as the code.
bool IsVObjectKindOf(const VObject* element, int code);

class VObject {
public:
    VObject();
    explicit VObject(int localId);
    VObject(const VObject&) = delete;
    VObject& operator=(const VObject&) = delete;

    // Elements come and go by the thousand with the graphs they are parts
    // of: their memory is kept for the next ones.
    static void* operator new(std::size_t size) { return UIKTakeBlock(size); }
    static void operator delete(void* element, std::size_t size) noexcept { UIKDropBlock(element, size); }

    // Virtual operations, in their slot order.
    virtual ~VObject();
    // Deletes the mirrored engine object through the application (no UI
    // notifications, the engine's delete notices on) and forgets its id.
    virtual void DestroyQzObject();
    // A point p of the element lands at ((p + position - origin) x zoom).
    virtual int Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) = 0;
    // Fills the element's screen rectangle with the schematic background.
    virtual int Erase(CDC* dc, const VPointF& origin, const VPointF& position, float zoom);
    virtual int Scale(float sx, float sy) = 0;
    virtual int SetHighlight(bool on);
    virtual int SetSelected(bool on);
    virtual int IsHighlighted();
    virtual int IsSelected();
    virtual void SetRect(float left, float top, float right, float bottom);
    virtual void SetRect(const VRectF& rect);
    virtual VRectF GetRect();
    virtual int SetMark(bool on);
    virtual int IsMarked();
    virtual bool HasLocalId();
    virtual void SetGraph(int graph);
    virtual int GetGraph();
    virtual void SetParent(VObject* parent);
    virtual VObject* GetParent();
    virtual CString GetNameString();
    virtual QZ_CLASSID GetQzClassID();
    virtual QzObject* GetQzObject();
    virtual QZ_ID GetQzID();
    virtual void SetQzObject(QzObject* object);
    virtual void SetQzID(QZ_ID id);
    virtual void SetColor(COLORREF color);
    virtual COLORREF GetColor();
    virtual void SetBackColor(COLORREF color);
    virtual COLORREF GetBackColor();
    virtual void SetName(const char* text);
    virtual const char* GetName();

    int GetLocalId() const { return localId_; }
    void SetLocalId(int id) {
        if (id != localId_) ++theLocalIdChanges;
        localId_ = id;
        ++theGeometryChanges;
    }
    VNode* GetNode() const { return node_; }
    // Only VNode::SetObject sets it.
    void SetNode(VNode* node) { node_ = node; }
    int GetType() const { return type_; }
    void SetType(int type) { type_ = type; }
    // The kinds the schematic's decisions ask about again and again.
    // A parameter pin or a behavior's input or output: what a link ends on
    // at the edge of a box.
    bool IsPin() const;
    // A pin or a local parameter box: the parts a box shows of its graph's
    // interface.
    bool IsPinOrLocal() const;
    // A behavior or a script: the boxes whose graphs hold links, behaviors
    // and local parameters.
    bool CanTakeLink() const;
    // A parameter output or a local parameter: what a parameter link reads
    // its value from.
    bool IsParameterSource() const;
    std::uint32_t GetFlags() const { return flags_; }

protected:
    VRectF rect_;
    int graph_ = 0;
    int localId_ = 0;
    COLORREF penColor_;
    COLORREF backColor_;
    COLORREF savedPenColor_;
    COLORREF savedBackColor_ = 0;
    VObject* parent_ = nullptr;
    VNode* node_ = nullptr;
    int type_ = VT_OBJECT;
    QZ_ID qzId_ = 0;
    std::uint32_t flags_ = 0;
};

// ---- drawing helpers shared by the elements

// Asks the memory for the cache lines of [p, p + bytes) without waiting for
// them: the drawing walks read records that lie apart in memory. The lines
// are counted from the one p lies in (records start anywhere in a line, and
// their last bytes are read too). Each line is also named to an empty
// statement the compiler must keep: a prefetch alone counts as no effect,
// and a local helper that only prefetches was dropped from the walks whole.
inline void PrefetchLines(const void* p, std::size_t bytes) {
    constexpr std::uintptr_t kLine = 64;
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(p) + bytes;
    for (std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p) & ~(kLine - 1); at < end; at += kLine) {
        const char* line = reinterpret_cast<const char*>(at);
        __builtin_prefetch(line);
        asm volatile("" : : "r"(line));
    }
}

// The element rectangle moved by (position - origin), zoomed and rounded.
RECT VMapRect(const VRectF& rect, const VPointF& origin, const VPointF& position, float zoom);
// A point mapped the same way, each coordinate truncated toward zero.
POINT VMapPoint(const VPointF& p, const VPointF& origin, const VPointF& position, float zoom);
// Writes "SelectObject, <where>" to the debugger output.
void VReportSelectFailure(const char* where);
// Selects a pen, brush or font into a DC for one element's drawing and the
// object it replaced back after, by handle: elements are drawn by the
// thousand and ask nothing of the replaced object. A failed selection is
// reported as from `where`, and nothing is put back.
class VSelection {
public:
    VSelection(CDC* dc, CGdiObject* object, const char* where);
    ~VSelection();
    VSelection(const VSelection&) = delete;
    VSelection& operator=(const VSelection&) = delete;

private:
    HDC dc_;
    HGDIOBJ replaced_ = nullptr;
};
// The pens and brushes the elements draw with, kept by style, width and
// colour for the thread's later passes: a pass draws thousands of elements
// with a handful of them. Once many are kept, `spare` is made and answered
// instead.
CPen* VSchematicPen(int style, int width, COLORREF color, CPen& spare);
CBrush* VSchematicBrush(COLORREF color, CBrush& spare);
// The same for the texts' fonts, kept by height, weight, slant, underline
// and face; null when neither a kept font nor `spare` could be made.
CFont* VSchematicFont(int height, int weight, BYTE italic, BYTE underline, const char* face, CFont& spare);
