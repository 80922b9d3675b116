// The list view's items and columns: what the messages store and read back,
// item states with their notifications, finding and sorting.
#include <algorithm>
#include <bit>
#include <cstring>

#include "ControlKit.h"
#include "ListView.h"

namespace winsys::lv {

using ctl::NotifyParent;

namespace {

// Case-blind order of Windows-1252 text: ASCII and Latin-1 capitals fold to
// their small letters.
constexpr unsigned char Fold(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    return c;
}

constexpr int kByteValues = 256;

// Every sorted insert compares its label some twenty times: folding by table.
struct FoldTable {
    unsigned char to[kByteValues];
    constexpr FoldTable() : to{} {
        for (int c = 0; c < kByteValues; ++c) to[c] = Fold(static_cast<unsigned char>(c));
    }
};
constexpr FoldTable kFold;

int CompareText(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = kFold.to[static_cast<unsigned char>(a[i])], y = kFold.to[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::uint64_t BigEndian(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

int CompareKeys(const LabelKey::Key& a, const LabelKey::Key& b) {
    if (a.high != b.high) return a.high < b.high ? -1 : 1;
    if (a.low != b.low) return a.low < b.low ? -1 : 1;
    return 0;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    return CompareText(text.substr(0, prefix.size()), prefix) == 0;
}

// Merges the sorted runs a[0, mid) and a[mid, n) into out, the left run's
// element first of two equal ones.
template <class T, class Less>
void MergeRuns(const T* a, size_t mid, size_t n, T* out, Less& less) {
    const T *i = a, *iEnd = a + mid, *j = iEnd, *jEnd = a + n;
    while (i < iEnd && j < jEnd) *out++ = less(*j, *i) ? *j++ : *i++;
    out = std::copy(i, iEnd, out);
    std::copy(j, jEnd, out);
}

// Sorts the n elements that lie in both a and b (the same values) into a,
// using b's as room: each half is sorted into b, then merged back into a.
// Depth first, so that a callback reading the items' records finds a part's
// records still in the cache for every level of that part, where passes over
// the whole array each read every record again.
template <class T, class Less>
void SortHalves(T* a, T* b, size_t n, Less& less) {
    if (n < 2) return;
    size_t mid = n / 2;
    SortHalves(b, a, mid, less);
    SortHalves(b + mid, a + mid, n - mid, less);
    MergeRuns(b, mid, n, a, less);
}

// A merge sort that never looks outside the array, however `less` answers (a
// callback need not be consistent), and keeps equal elements in their order.
// It takes a branch on each answer: a callback that reads the items' records
// waits on memory, and a guessed branch lets the next comparisons start
// meanwhile, where a select would wait for each answer in turn.
template <class T, class Less>
void MergeSort(std::vector<T>& a, Less less) {
    std::vector<T> b(a);
    SortHalves(a.data(), b.data(), a.size(), less);
}

// The order of n items sorted by `less` over their positions: order[k] is
// the old position of the k-th.
template <class Less>
std::vector<int> MergeOrder(int n, Less less) {
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    MergeSort(order, less);
    return order;
}

// Puts the items in a new order (order[k] = the old position of the k-th),
// carrying focus, anchor and edit along.
void Reorder(ListView* s, const std::vector<int>& order) {
    std::vector<int> where(order.size());
    for (size_t k = 0; k < order.size(); ++k) where[static_cast<size_t>(order[k])] = static_cast<int>(k);
    s->items.Reorder(order);
    auto remap = [&](int& i) {
        if (i >= 0 && i < static_cast<int>(where.size())) i = where[static_cast<size_t>(i)];
    };
    remap(s->focus);
    remap(s->mark);
    remap(s->editItem);
    ++s->changes;
    if (Style(s) & LVS_AUTOARRANGE) s->arrangeDirty = true;
}

void CopyOut(const std::string& text, LPSTR out, int max) {
    if (!out || out == LPSTR_TEXTCALLBACKA || max <= 0) return;
    size_t n = std::min(text.size(), static_cast<size_t>(max - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Asks the parent for the parts of an item it keeps (LVN_GETDISPINFO).
void DispInfo(ListView* s, int i, int sub, UINT mask, std::string* text, int* image, UINT* state) {
    char buffer[kTextMax] = {};
    NMLVDISPINFOA di{};
    di.item.mask = mask;
    di.item.iItem = i;
    di.item.iSubItem = sub;
    di.item.pszText = buffer;
    di.item.cchTextMax = kTextMax;
    di.item.iImage = s->items[static_cast<size_t>(i)].image;
    di.item.lParam = s->items[static_cast<size_t>(i)].lParam;
    di.item.stateMask = s->callbackMask;
    NotifyParent(s->hwnd, &di.hdr, LVN_GETDISPINFOA);
    if (!Valid(s, i)) return;
    if ((mask & LVIF_TEXT) && text) {
        buffer[kTextMax - 1] = '\0';
        // The parent may answer with its own string instead of filling the buffer.
        const char* p = di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACKA ? di.item.pszText : "";
        *text = p == buffer ? std::string(buffer) : std::string(p);
    }
    if ((mask & LVIF_IMAGE) && image) *image = di.item.iImage;
    if ((mask & LVIF_STATE) && state) *state = di.item.state & s->callbackMask;
    if (di.item.mask & LVIF_DI_SETITEM) {
        Item& it = s->items[static_cast<size_t>(i)];
        if ((mask & LVIF_TEXT) && text) {
            if (sub == 0) {
                it.text = *text;
                it.textCallback = false;
                it.textWidth = -1;
                s->items.Rekey(static_cast<size_t>(i));
                s->unmeasured = true;
            } else if (static_cast<size_t>(sub) <= it.subs.size()) {
                it.subs[static_cast<size_t>(sub - 1)] = SubItem{*text, false};
            }
        }
        if ((mask & LVIF_IMAGE) && image && sub == 0) it.image = *image;
    }
}

void ItemsChanged(ListView* s) {
    ++s->changes;
    Relayout(s);
    InvalidateRect(s->hwnd, nullptr, TRUE);
}

enum class Moved { Inserted, Removed };

// After items came or went from `from` on: only what moved is repainted,
// and the scroll bars are brought up to date once the messages of the
// moment are through, so that filling a list item by item does not redraw
// its bars each time. More items never take the scroll position out of its
// range, so an insert leaves it alone; with redraw off nothing else is done
// either: switching redraw on lays the view out once.
void ItemsMoved(ListView* s, int from, Moved how) {
    ++s->changes;
    if (how == Moved::Removed) ClampScroll(s);
    if (s->redrawOff) return;
    if (!s->barsDirty) {
        s->barsDirty = true;
        PostMessage(s->hwnd, kUpdateBars, 0, 0);
    }
    InvalidateFrom(s, from);
}

bool SortedStyle(const ListView* s) { return (Style(s) & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) != 0; }

int HeaderFormat(int lvfmt) {
    int fmt = HDF_STRING;
    switch (lvfmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
        fmt |= HDF_RIGHT;
        break;
    case LVCFMT_CENTER:
        fmt |= HDF_CENTER;
        break;
    default:
        break;
    }
    if (lvfmt & LVCFMT_IMAGE) fmt |= HDF_IMAGE;
    if (lvfmt & LVCFMT_BITMAP_ON_RIGHT) fmt |= HDF_BITMAP_ON_RIGHT;
    return fmt;
}

}  // namespace

LabelKey::Key LabelKey::Of(const Item& it) {
    constexpr size_t kWord = sizeof(std::uint64_t);
    unsigned char folded[2 * kWord] = {};
    std::memcpy(folded, it.text.data(), std::min(it.text.size(), sizeof folded));
    for (unsigned char& c : folded) c = kFold.to[c];
    return Key{BigEndian(folded), BigEndian(folded + kWord)};
}

// ---------------------------------------------------------------- notifications

LRESULT NotifyList(ListView* s, UINT code, int item, int sub, UINT newState, UINT oldState, UINT changed, POINT pt) {
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.ptAction = pt;
    nm.lParam = Valid(s, item) ? s->items[static_cast<size_t>(item)].lParam : 0;
    return NotifyParent(s->hwnd, &nm.hdr, code);
}

LRESULT NotifyActivate(ListView* s, UINT code, int item, int sub, POINT pt, UINT keyFlags) {
    NMITEMACTIVATE nm{};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.ptAction = pt;
    nm.uKeyFlags = keyFlags;
    if (Valid(s, item)) {
        nm.lParam = s->items[static_cast<size_t>(item)].lParam;
        nm.uNewState = nm.uOldState = s->items[static_cast<size_t>(item)].state;
    }
    return NotifyParent(s->hwnd, &nm.hdr, code);
}

// ---------------------------------------------------------------- reading items

std::string ItemText(ListView* s, int i, int sub) {
    if (!Valid(s, i) || sub < 0) return std::string();
    const Item& it = s->items[static_cast<size_t>(i)];
    bool callback = false;
    std::string text;
    if (sub == 0) {
        callback = it.textCallback;
        text = it.text;
    } else if (static_cast<size_t>(sub) <= it.subs.size()) {
        callback = it.subs[static_cast<size_t>(sub - 1)].textCallback;
        text = it.subs[static_cast<size_t>(sub - 1)].text;
    }
    if (callback) DispInfo(s, i, sub, LVIF_TEXT, &text, nullptr, nullptr);
    return text;
}

int ItemImage(ListView* s, int i) {
    if (!Valid(s, i)) return -1;
    int image = s->items[static_cast<size_t>(i)].image;
    if (image == I_IMAGECALLBACK) DispInfo(s, i, 0, LVIF_IMAGE, nullptr, &image, nullptr);
    return image;
}

UINT ItemState(ListView* s, int i, UINT mask) {
    if (!Valid(s, i)) return 0;
    UINT state = s->items[static_cast<size_t>(i)].state & ~s->callbackMask;
    if (s->callbackMask & mask) {
        UINT asked = 0;
        DispInfo(s, i, 0, LVIF_STATE, nullptr, nullptr, &asked);
        state |= asked;
    }
    return state & mask;
}

int SelectedCount(const ListView* s) {
    int n = 0;
    for (const Item& it : s->items) n += (it.state & LVIS_SELECTED) ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------- states

bool SetState(ListView* s, int i, UINT state, UINT mask) {
    if (!Valid(s, i)) return false;
    UINT old = s->items[static_cast<size_t>(i)].state;
    UINT now = (old & ~mask) | (state & mask);
    if (now == old) return true;
    // Only one item has the focus, and a single-selection list one selected item.
    if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED) && Valid(s, s->focus) && s->focus != i) {
        if (!SetState(s, s->focus, 0, LVIS_FOCUSED)) return false;
    }
    if ((now & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (Style(s) & LVS_SINGLESEL)) {
        for (int j = 0; j < Count(s); ++j)
            if (j != i && (s->items[static_cast<size_t>(j)].state & LVIS_SELECTED)) SetState(s, j, 0, LVIS_SELECTED);
    }
    if (!Valid(s, i)) return false;
    old = s->items[static_cast<size_t>(i)].state;
    now = (old & ~mask) | (state & mask);
    if (now == old) return true;
    if (NotifyList(s, LVN_ITEMCHANGING, i, 0, now, old, LVIF_STATE)) return false;
    if (!Valid(s, i)) return false;
    old = s->items[static_cast<size_t>(i)].state;
    now = (old & ~mask) | (state & mask);
    s->items[static_cast<size_t>(i)].state = now;
    if (now & LVIS_FOCUSED) {
        s->focus = i;
    } else if (s->focus == i) {
        s->focus = -1;
    }
    if ((now ^ old) & LVIS_STATEIMAGEMASK) ForgetWidest(s);
    InvalidateItem(s, i);
    NotifyList(s, LVN_ITEMCHANGED, i, 0, now, old, LVIF_STATE);
    return true;
}

void SelectOnly(ListView* s, int i) {
    for (int j = 0; j < Count(s); ++j)
        if (j != i && (s->items[static_cast<size_t>(j)].state & LVIS_SELECTED)) SetState(s, j, 0, LVIS_SELECTED);
    if (Valid(s, i)) SetState(s, i, LVIS_SELECTED, LVIS_SELECTED);
}

void SelectRange(ListView* s, int from, int to, bool keepOthers) {
    if (from > to) std::swap(from, to);
    for (int j = 0; j < Count(s); ++j) {
        bool in = j >= from && j <= to;
        if (in) {
            SetState(s, j, LVIS_SELECTED, LVIS_SELECTED);
        } else if (!keepOthers && (s->items[static_cast<size_t>(j)].state & LVIS_SELECTED)) {
            SetState(s, j, 0, LVIS_SELECTED);
        }
    }
}

void SetFocusItem(ListView* s, int i) {
    if (Valid(s, i)) SetState(s, i, LVIS_FOCUSED, LVIS_FOCUSED);
}

// ---------------------------------------------------------------- items

int InsertItem(ListView* s, const LVITEMA* in) {
    if (!in || in->iSubItem != 0 || in->iItem < 0) return -1;
    Item it;
    if (in->mask & LVIF_TEXT) {
        it.textCallback = in->pszText == LPSTR_TEXTCALLBACKA;
        if (!it.textCallback && in->pszText) it.text = in->pszText;
    }
    if (in->mask & LVIF_IMAGE) it.image = in->iImage;
    if (in->mask & LVIF_PARAM) it.lParam = in->lParam;
    if (in->mask & LVIF_INDENT) it.indent = std::max(0, in->iIndent);
    if (in->mask & LVIF_STATE) it.state = in->state & in->stateMask;
    int i = std::min(in->iItem, Count(s));
    // Only a sorted list reads the keys; one that becomes sorted makes them all (SortByText).
    LabelKey::Key key = SortedStyle(s) ? LabelKey::Of(it) : LabelKey::Key{};
    if (SortedStyle(s) && !it.textCallback) {
        bool descending = (Style(s) & LVS_SORTDESCENDING) && !(Style(s) & LVS_SORTASCENDING);
        // After every item that sorts before or with it, so that equal labels keep their insertion order.
        i = static_cast<int>(s->items.UpperBound([&](const LabelKey::Key& otherKey, const Item& other) {
            int c = CompareKeys(key, otherKey);
            if (c == 0) c = CompareText(it.text, other.text);
            return descending ? c > 0 : c < 0;
        }));
    }
    // A new item never steals focus or a single selection quietly from another.
    if ((it.state & LVIS_FOCUSED) && Valid(s, s->focus)) s->items[static_cast<size_t>(s->focus)].state &= ~LVIS_FOCUSED;
    if ((it.state & LVIS_SELECTED) && (Style(s) & LVS_SINGLESEL))
        for (Item& other : s->items) other.state &= ~LVIS_SELECTED;
    s->items.insert(static_cast<size_t>(i), std::move(it), key);
    for (int* index : {&s->focus, &s->mark, &s->editItem, &s->clickEditItem})
        if (*index >= i) ++*index;
    if (s->items[static_cast<size_t>(i)].state & LVIS_FOCUSED) s->focus = i;
    if (IconView(ViewOf(s))) s->arrangeDirty = true;
    RowCame(s, i);
    ItemsMoved(s, i, Moved::Inserted);
    NotifyList(s, LVN_INSERTITEM, i);
    return i;
}

bool DeleteItem(ListView* s, int i) {
    if (!Valid(s, i)) return false;
    if (s->editItem == i) EndEdit(s, false);
    NotifyList(s, LVN_DELETEITEM, i);
    if (!Valid(s, i)) return false;
    RowLeaves(s, i);
    s->items.erase(static_cast<size_t>(i));
    for (int* index : {&s->focus, &s->mark, &s->editItem, &s->clickEditItem}) {
        if (*index == i) {
            *index = -1;
        } else if (*index > i) {
            --*index;
        }
    }
    if (Style(s) & LVS_AUTOARRANGE) s->arrangeDirty = true;
    ItemsMoved(s, i, Moved::Removed);
    return true;
}

namespace {

// LVN_DELETEITEM for each item in turn. The items' data are read in one walk
// first, where the reads overlap: the items lie wherever the store put them.
void NotifyEachDeleted(ListView* s) {
    std::vector<LPARAM> data;
    data.reserve(s->items.size());
    for (const Item& it : s->items) data.push_back(it.lParam);
    std::uint64_t before = s->changes;
    for (int i = 0; i < Count(s); ++i) {
        // A parent that changes the items meanwhile hears what is there now.
        if (s->changes != before) {
            NotifyList(s, LVN_DELETEITEM, i);
            continue;
        }
        NMLISTVIEW nm{};
        nm.iItem = i;
        nm.lParam = data[static_cast<size_t>(i)];
        NotifyParent(s->hwnd, &nm.hdr, LVN_DELETEITEM);
    }
}

}  // namespace

bool DeleteAllItems(ListView* s) {
    EndEdit(s, false);
    if (s->items.empty()) return true;
    // Answering TRUE spares the parent one LVN_DELETEITEM per item.
    if (!NotifyList(s, LVN_DELETEALLITEMS, -1)) NotifyEachDeleted(s);
    s->items.clear();
    s->widest = 0;
    s->widestKnown = true;
    s->unmeasured = false;
    s->focus = s->mark = s->editItem = s->clickEditItem = -1;
    s->top = s->scrollX = s->scrollY = 0;
    ItemsMoved(s, 0, Moved::Removed);
    return true;
}

namespace {

bool SetSubText(ListView* s, int i, int sub, LPCSTR text) {
    size_t columns = std::max<size_t>(1, s->columns.size());
    if (sub < 1 || static_cast<size_t>(sub) >= columns) return false;
    Item& it = s->items[static_cast<size_t>(i)];
    // Rows are filled column by column: every column's sub-item at once (an
    // empty one reads as one never set).
    if (it.subs.size() < static_cast<size_t>(sub)) it.subs.resize(columns - 1);
    SubItem& si = it.subs[static_cast<size_t>(sub - 1)];
    si.textCallback = text == LPSTR_TEXTCALLBACKA;
    if (si.textCallback || !text)
        si.text.clear();
    else
        si.text.assign(text);
    InvalidateItem(s, i);
    return true;
}

}  // namespace

bool SetItem(ListView* s, const LVITEMA* in) {
    if (!in || !Valid(s, in->iItem) || in->iSubItem < 0) return false;
    int i = in->iItem;
    if (in->iSubItem > 0) return (in->mask & LVIF_TEXT) ? SetSubText(s, i, in->iSubItem, in->pszText) : false;
    UINT changed = in->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT);
    if (changed) {
        const Item& it = s->items[static_cast<size_t>(i)];
        if (NotifyList(s, LVN_ITEMCHANGING, i, 0, it.state, it.state, changed)) return false;
        if (!Valid(s, i)) return false;
        bool resized = (in->mask & (LVIF_TEXT | LVIF_INDENT)) != 0;
        if (resized) RowLeaves(s, i);
        Item& item = s->items[static_cast<size_t>(i)];
        if (in->mask & LVIF_TEXT) {
            item.textCallback = in->pszText == LPSTR_TEXTCALLBACKA;
            item.text = item.textCallback || !in->pszText ? std::string() : std::string(in->pszText);
            item.textWidth = -1;
            s->items.Rekey(static_cast<size_t>(i));
            if (IconView(ViewOf(s)) && (Style(s) & LVS_AUTOARRANGE)) s->arrangeDirty = true;
        }
        if (in->mask & LVIF_IMAGE) item.image = in->iImage;
        if (in->mask & LVIF_PARAM) item.lParam = in->lParam;
        if (in->mask & LVIF_INDENT) item.indent = std::max(0, in->iIndent);
        if (resized) RowCame(s, i);
        InvalidateItem(s, i);
        NotifyList(s, LVN_ITEMCHANGED, i, 0, item.state, item.state, changed);
        if (!Valid(s, i)) return false;
    }
    if (in->mask & LVIF_STATE) return SetState(s, i, in->state, in->stateMask);
    return true;
}

bool GetItem(ListView* s, LVITEMA* out) {
    if (!out || !Valid(s, out->iItem) || out->iSubItem < 0) return false;
    int i = out->iItem;
    if (out->mask & LVIF_TEXT) CopyOut(ItemText(s, i, out->iSubItem), out->pszText, out->cchTextMax);
    if (!Valid(s, i)) return false;
    if (out->iSubItem > 0) {
        if (out->mask & LVIF_IMAGE) out->iImage = -1;
        return true;
    }
    const Item& it = s->items[static_cast<size_t>(i)];
    if (out->mask & LVIF_PARAM) out->lParam = it.lParam;
    if (out->mask & LVIF_INDENT) out->iIndent = it.indent;
    if (out->mask & LVIF_IMAGE) out->iImage = ItemImage(s, i);
    if (out->mask & LVIF_STATE) out->state = ItemState(s, i, out->stateMask);
    return true;
}

int GetItemText(ListView* s, int i, LVITEMA* out) {
    if (!out || !Valid(s, i) || !out->pszText || out->cchTextMax <= 0) return 0;
    CopyOut(ItemText(s, i, out->iSubItem), out->pszText, out->cchTextMax);
    return static_cast<int>(std::strlen(out->pszText));
}

bool SetItemText(ListView* s, int i, const LVITEMA* in) {
    if (!in || !Valid(s, i)) return false;
    LVITEMA copy{};
    copy.mask = LVIF_TEXT;
    copy.iItem = i;
    copy.iSubItem = in->iSubItem;
    copy.pszText = in->pszText;
    return SetItem(s, &copy);
}

int FindItem(ListView* s, int start, const LVFINDINFOA* info) {
    if (!info || s->items.empty()) return -1;
    int n = Count(s);
    if (info->flags & LVFI_NEARESTXY) {
        int best = -1;
        long long bestDistance = 0;
        for (int i = 0; i < n; ++i) {
            RECT r{};
            if (!ItemRect(s, i, LVIR_BOUNDS, &r)) continue;
            long long dx = info->pt.x - (r.left + r.right) / 2, dy = info->pt.y - (r.top + r.bottom) / 2;
            long long d = dx * dx + dy * dy;
            if (best < 0 || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        return best;
    }
    std::string wanted = info->psz ? info->psz : "";
    int from = start < 0 || start >= n ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = from + k;
        if (i >= n) {
            if (!(info->flags & LVFI_WRAP)) break;
            i -= n;
        }
        if (info->flags & LVFI_PARAM) {
            if (s->items[static_cast<size_t>(i)].lParam == info->lParam) return i;
        } else if (info->flags & (LVFI_STRING | LVFI_PARTIAL)) {
            std::string text = ItemText(s, i, 0);
            if (!Valid(s, i)) return -1;
            bool match = (info->flags & LVFI_PARTIAL) ? StartsWith(text, wanted) : CompareText(text, wanted) == 0;
            if (match) return i;
        }
    }
    return -1;
}

bool SortItems(ListView* s, PFNLVCOMPARE compare, LPARAM key) {
    if (!compare) return false;
    EndEdit(s, false);
    // The items stay where they are while the callback runs, so that it may
    // read them by position; they move once the order is known. The values
    // sorted hold the items' data beside their positions, for the callback
    // to be given without a look-up.
    struct Sorted {
        LPARAM data;
        int from;
    };
    std::vector<Sorted> sorted;
    sorted.reserve(s->items.size());
    for (const Item& it : s->items) sorted.push_back(Sorted{it.lParam, static_cast<int>(sorted.size())});
    std::uint64_t before = s->changes;
    MergeSort(sorted, [compare, key](const Sorted& a, const Sorted& b) { return compare(a.data, b.data, key) < 0; });
    if (s->changes != before || sorted.size() != s->items.size()) return false;  // the callback changed the items
    std::vector<int> order(sorted.size());
    for (size_t k = 0; k < sorted.size(); ++k) order[k] = sorted[k].from;
    Reorder(s, order);
    ItemsChanged(s);
    return true;
}

void SortByText(ListView* s) {
    s->items.RekeyAll();
    bool descending = (Style(s) & LVS_SORTDESCENDING) && !(Style(s) & LVS_SORTASCENDING);
    std::vector<int> order = MergeOrder(Count(s), [&](int a, int b) {
        int c = CompareText(s->items[static_cast<size_t>(a)].text, s->items[static_cast<size_t>(b)].text);
        return descending ? c > 0 : c < 0;
    });
    Reorder(s, order);
    ItemsChanged(s);
}

// ---------------------------------------------------------------- columns

int InsertColumn(ListView* s, int i, const LVCOLUMNA* in) {
    if (!in || i < 0) return -1;
    i = std::min<int>(i, static_cast<int>(s->columns.size()));
    Column c;
    c.subItem = i;
    if (in->mask & LVCF_FMT) c.fmt = in->fmt;
    if (in->mask & LVCF_WIDTH) c.width = std::max(0, in->cx);
    if ((in->mask & LVCF_TEXT) && in->pszText && in->pszText != LPSTR_TEXTCALLBACKA) c.text = in->pszText;
    if (in->mask & LVCF_SUBITEM) c.subItem = in->iSubItem;
    if (in->mask & LVCF_IMAGE) c.image = in->iImage;
    s->columns.insert(s->columns.begin() + i, c);
    // Sub-items belong to their column: a column put in front moves the later ones along.
    size_t slot = static_cast<size_t>(std::max(0, i - 1));
    for (Item& it : s->items)
        if (it.subs.size() > slot) it.subs.insert(it.subs.begin() + static_cast<std::ptrdiff_t>(slot), SubItem{});
    if (s->header) {
        HDITEMA hi{};
        hi.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_LPARAM;
        hi.pszText = const_cast<LPSTR>(s->columns[static_cast<size_t>(i)].text.c_str());
        hi.cxy = c.width;
        hi.fmt = HeaderFormat(c.fmt);
        hi.lParam = i;
        if (in->mask & LVCF_IMAGE) {
            hi.mask |= HDI_IMAGE;
            hi.iImage = c.image;
        }
        if (in->mask & LVCF_ORDER) {
            hi.mask |= HDI_ORDER;
            hi.iOrder = in->iOrder;
        }
        SendMessage(s->header, HDM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&hi));
    }
    ItemsChanged(s);
    return i;
}

bool DeleteColumn(ListView* s, int i) {
    if (i < 0 || static_cast<size_t>(i) >= s->columns.size()) return false;
    s->columns.erase(s->columns.begin() + i);
    if (i >= 1) {
        for (Item& it : s->items)
            if (it.subs.size() >= static_cast<size_t>(i)) it.subs.erase(it.subs.begin() + (i - 1));
    }
    if (s->header) SendMessage(s->header, HDM_DELETEITEM, static_cast<WPARAM>(i), 0);
    ItemsChanged(s);
    return true;
}

bool SetColumn(ListView* s, int i, const LVCOLUMNA* in) {
    if (!in || i < 0 || static_cast<size_t>(i) >= s->columns.size()) return false;
    Column& c = s->columns[static_cast<size_t>(i)];
    HDITEMA hi{};
    if (in->mask & LVCF_FMT) {
        c.fmt = in->fmt;
        hi.mask |= HDI_FORMAT;
        hi.fmt = HeaderFormat(c.fmt);
    }
    if ((in->mask & LVCF_TEXT) && in->pszText != LPSTR_TEXTCALLBACKA) {
        c.text = in->pszText ? in->pszText : "";
        hi.mask |= HDI_TEXT;
        hi.pszText = const_cast<LPSTR>(c.text.c_str());
    }
    if (in->mask & LVCF_SUBITEM) c.subItem = in->iSubItem;
    if (in->mask & LVCF_IMAGE) {
        c.image = in->iImage;
        hi.mask |= HDI_IMAGE;
        hi.iImage = c.image;
    }
    if (in->mask & LVCF_ORDER) {
        hi.mask |= HDI_ORDER;
        hi.iOrder = in->iOrder;
    }
    if (in->mask & LVCF_WIDTH) {
        c.width = std::max(0, in->cx);
        hi.mask |= HDI_WIDTH;
        hi.cxy = c.width;
    }
    if (s->header && hi.mask) {
        SendMessage(s->header, HDM_SETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&hi));
        // The header's parent may have refused the change: its width is the column's.
        HDITEMA back{};
        back.mask = HDI_WIDTH;
        if (static_cast<size_t>(i) < s->columns.size() &&
            SendMessage(s->header, HDM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&back)))
            s->columns[static_cast<size_t>(i)].width = back.cxy;
    }
    ItemsChanged(s);
    return true;
}

bool GetColumn(ListView* s, int i, LVCOLUMNA* out) {
    if (!out || i < 0 || static_cast<size_t>(i) >= s->columns.size()) return false;
    const Column& c = s->columns[static_cast<size_t>(i)];
    if (out->mask & LVCF_FMT) out->fmt = c.fmt;
    if (out->mask & LVCF_WIDTH) out->cx = c.width;
    if (out->mask & LVCF_TEXT) CopyOut(c.text, out->pszText, out->cchTextMax);
    if (out->mask & LVCF_SUBITEM) out->iSubItem = c.subItem;
    if (out->mask & LVCF_IMAGE) out->iImage = c.image;
    if (out->mask & LVCF_ORDER) {
        std::vector<int> order = ColumnOrder(s);
        auto it = std::find(order.begin(), order.end(), i);
        out->iOrder = it == order.end() ? i : static_cast<int>(it - order.begin());
    }
    return true;
}

int ColumnWidth(ListView* s, int i) {
    if (ViewOf(s) == View::List) return i == 0 ? ListColumnWidth(s) : 0;
    if (i < 0 || static_cast<size_t>(i) >= s->columns.size()) return 0;
    return s->columns[static_cast<size_t>(i)].width;
}

namespace {

// The widest content of a column: texts with their padding, and for the
// first column the images in front of the label.
int ContentWidth(ListView* s, int column) {
    int widest = 0;
    int front = 0;
    if (column == 0) {
        SIZE st = StateIconSize(s), sm = SmallIconSize(s);
        front = 2 + st.cx + (sm.cx ? sm.cx + kIconGap : 0);
    }
    for (int i = 0; i < Count(s); ++i) {
        if (column == 0) {
            int extra = front + s->items[static_cast<size_t>(i)].indent * SmallIconSize(s).cx;
            widest = std::max(widest, extra + 2 * kLabelPad + LabelWidth(s, i));
        } else {
            widest = std::max(widest, 2 * kCellPad + TextWidth(s, ItemText(s, i, column)));
        }
    }
    return widest;
}

}  // namespace

bool SetColumnWidth(ListView* s, int i, int cx) {
    if (ViewOf(s) == View::List) {
        if (i != 0) return false;
        s->listColumnWidth = cx < 0 ? ContentWidth(s, 0) : cx;
        ItemsChanged(s);
        return true;
    }
    if (i < 0 || static_cast<size_t>(i) >= s->columns.size()) return false;
    int width = cx;
    if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
        width = ContentWidth(s, i);
        if (cx == LVSCW_AUTOSIZE_USEHEADER) {
            width = std::max(width, TextWidth(s, s->columns[static_cast<size_t>(i)].text) + 2 * kCellPad);
            // The last column in display order reaches the right edge of the control.
            std::vector<int> order = ColumnOrder(s);
            if (!order.empty() && order.back() == i) {
                int left = 0;
                for (size_t k = 0; k + 1 < order.size(); ++k) left += s->columns[static_cast<size_t>(order[k])].width;
                RECT c = ClientArea(s);
                width = std::max(width, static_cast<int>(c.right) - left);
            }
        }
    }
    if (width < 0) return false;
    LVCOLUMNA col{};
    col.mask = LVCF_WIDTH;
    col.cx = width;
    return SetColumn(s, i, &col);
}

std::vector<int> ColumnOrder(ListView* s) {
    std::vector<int> order(s->columns.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    if (s->header && !order.empty())
        SendMessage(s->header, HDM_GETORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
    return order;
}

}  // namespace winsys::lv
