// CImageList: an image list handle with the class library's handle map.
#include <memory>
#include <mutex>
#include <unordered_map>

#include "mfc/afxctl_bars.h"
#include "ResourceModule.h"

namespace {

// Guards the permanent map alone; the temporary map is per thread and needs no lock. The mutex
// isn't recursive, so code that holds it must not call FromHandlePermanent, Attach or Detach.
std::mutex& ImageListMapMutex() {
    static auto* m = new std::mutex;  // lives until the process ends, past every CImageList
    return *m;
}

// Being in this map is what marks a CImageList as the owner of its list: DeleteImageList looks
// here to decide whether to destroy it.
std::unordered_map<HIMAGELIST, CImageList*>& PermanentImageLists() {
    static auto* m = new std::unordered_map<HIMAGELIST, CImageList*>;
    return *m;
}

// Temporary wrappers handed out by FromHandle, per thread. They never own
// their lists: when the thread ends with some still here, they let go of
// their lists before they go.
struct TempImageLists : std::unordered_map<HIMAGELIST, std::unique_ptr<CImageList>> {
    ~TempImageLists() {
        for (auto& [h, l] : *this) l->m_hImageList = nullptr;
    }
};
thread_local TempImageLists t_tempImageLists;

}  // namespace

CImageList::~CImageList() { DeleteImageList(); }

CImageList* CImageList::FromHandlePermanent(HIMAGELIST list) {
    if (!list) return nullptr;
    std::lock_guard<std::mutex> l(ImageListMapMutex());
    auto it = PermanentImageLists().find(list);
    return it == PermanentImageLists().end() ? nullptr : it->second;
}

// The permanent map comes first, so once a list is attached its owner is returned even if this
// thread made a temporary wrapper earlier. A wrapper pointer lasts until DeleteTempMap or the end
// of the thread.
CImageList* CImageList::FromHandle(HIMAGELIST list) {
    if (!list) return nullptr;
    if (CImageList* p = FromHandlePermanent(list)) return p;
    auto it = t_tempImageLists.find(list);
    if (it != t_tempImageLists.end()) return it->second.get();
    auto tmp = std::make_unique<CImageList>();
    tmp->m_hImageList = list;  // not in the permanent map: never destroys the list
    CImageList* raw = tmp.get();
    t_tempImageLists[list] = std::move(tmp);
    return raw;
}

void CImageList::DeleteTempMap() {
    // With its handle cleared, a wrapper's destructor returns at the first test in
    // DeleteImageList.
    for (auto& [h, l] : t_tempImageLists) l->m_hImageList = nullptr;
    t_tempImageLists.clear();
}

// Refuses when the object already holds a list, unlike CGdiObject::Attach, which replaces the old
// handle. The Create functions end here, so they need an empty object. On success this object owns
// the list.
BOOL CImageList::Attach(HIMAGELIST list) {
    if (!list || m_hImageList) return FALSE;
    std::lock_guard<std::mutex> l(ImageListMapMutex());
    PermanentImageLists()[list] = this;
    m_hImageList = list;
    return TRUE;
}

HIMAGELIST CImageList::Detach() {
    HIMAGELIST h = m_hImageList;
    if (h) {
        std::lock_guard<std::mutex> l(ImageListMapMutex());
        auto it = PermanentImageLists().find(h);
        // A temporary wrapper has no entry, and an entry that names another object must stay.
        if (it != PermanentImageLists().end() && it->second == this) PermanentImageLists().erase(it);
    }
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList() {
    if (!m_hImageList) return FALSE;
    // A temporary wrapper only forgets its handle; an attached list is destroyed.
    bool owned = FromHandlePermanent(m_hImageList) == this;
    HIMAGELIST h = Detach();
    return owned ? ImageList_Destroy(h) : TRUE;
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
    return Attach(ImageList_Create(cx, cy, flags, initial, grow));
}

// Cuts a bitmap strip into images cx wide and as high as the bitmap. The list takes its own copy
// of the pixels, so bmp can be destroyed on return.
BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask) {
    CBitmap bmp;
    if (!bmp.LoadBitmap(bitmapId)) return FALSE;
    BITMAP bm{};
    bmp.GetBitmap(&bm);
    // Testing cx first keeps the division below from dividing by zero. If GetBitmap fails, bm
    // stays zeroed and its width of 0 is rejected here too.
    if (cx <= 0 || bm.bmWidth < cx) return FALSE;
    // A strip 100 wide with cx = 16 starts with room for 100 / 16 = 6 images. CLR_NONE means no
    // transparent colour, so no mask is made.
    if (!Create(cx, bm.bmHeight, ILC_COLOR32 | (mask != CLR_NONE ? ILC_MASK : 0), bm.bmWidth / cx, grow)) return FALSE;
    int first = mask != CLR_NONE ? Add(&bmp, mask) : Add(&bmp, static_cast<CBitmap*>(nullptr));
    if (first < 0) {
        // The list was attached by the call above, so this destroys it and leaves the object empty
        // again.
        DeleteImageList();
        return FALSE;
    }
    return TRUE;
}

BOOL CImageList::Create(LPCSTR bitmapName, int cx, int grow, COLORREF mask) {
    // An integer name goes to the overload above; a null name counts as id 0 and fails there.
    if (IS_INTRESOURCE(bitmapName))
        return Create(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(bitmapName)), cx, grow, mask);
    CBitmap bmp;
    HIMAGELIST list = nullptr;
    if (bmp.LoadBitmap(bitmapName)) {
        BITMAP bm{};
        bmp.GetBitmap(&bm);
        if (cx > 0 && bm.bmWidth >= cx) {
            list = ImageList_Create(cx, bm.bmHeight, ILC_COLOR32 | (mask != CLR_NONE ? ILC_MASK : 0), bm.bmWidth / cx,
                                    grow);
            if (list &&
                (mask != CLR_NONE ? ImageList_AddMasked(list, bmp, mask) : ImageList_Add(list, bmp, nullptr)) < 0) {
                // Nothing owns the list until the Attach at the end, so it has to be destroyed by
                // hand.
                ImageList_Destroy(list);
                list = nullptr;
            }
        }
    } else {
        // Reached only when no bitmap could be loaded under that name; one that loads but is
        // narrower than cx gives FALSE instead.
        list = ImageList_LoadImage(ResourceModule(), bitmapName, cx, grow, mask, IMAGE_BITMAP, 0);
    }
    return list ? Attach(list) : FALSE;
}

// The merged image goes into a new list that this object owns; a and b keep theirs.
BOOL CImageList::Create(CImageList& a, int ia, CImageList& b, int ib, int dx, int dy) {
    return Attach(ImageList_Merge(a.m_hImageList, ia, b.m_hImageList, ib, dx, dy));
}

BOOL CImageList::Create(CImageList* source) {
    return source ? Attach(ImageList_Duplicate(source->m_hImageList)) : FALSE;
}

// Returns the index of the first image added, or -1. The pixels are copied, so the caller keeps
// both bitmaps.
int CImageList::Add(CBitmap* image, CBitmap* mask) {
    return ImageList_Add(m_hImageList, image ? image->GetSafeHandle() : nullptr,
                         mask ? mask->GetSafeHandle() : nullptr);
}

// Pixels of the colour mask become transparent, which needs a list created with ILC_MASK.
int CImageList::Add(CBitmap* image, COLORREF mask) {
    return ImageList_AddMasked(m_hImageList, image ? image->GetSafeHandle() : nullptr, mask);
}

BOOL CImageList::Replace(int index, CBitmap* image, CBitmap* mask) {
    return ImageList_Replace(m_hImageList, index, image ? image->GetSafeHandle() : nullptr,
                             mask ? mask->GetSafeHandle() : nullptr);
}

BOOL CImageList::Draw(CDC* dc, int index, POINT pt, UINT style) {
    return dc ? ImageList_Draw(m_hImageList, index, dc->m_hDC, pt.x, pt.y, style) : FALSE;
}
