// Identifiers, their text forms, wide strings and task memory.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "com/objbase.h"
#include "com/mshtml.h"
#include "com/oleidl.h"
#include "com/qitab.h"
#include "com/urlmon.h"

const IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IBinding{0x79EAC9C0, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};
const IID IID_IBindStatusCallback{0x79EAC9C1, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};

namespace zcom {

// The text has 38 characters, so with its terminator it takes 39 of the 40 bytes.
std::string GuidToString(REFGUID g) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at text[at]; false when one is not a digit.
bool Hex(const char* text, int at, int digits, std::uint32_t* value) {
    // Each digit moves the earlier ones up four bits: "1A" gives 1, then (1 << 4) | 10 = 26. Eight
    // digits just fill the 32 bits.
    std::uint32_t v = 0;
    for (int i = 0; i < digits; ++i) {
        int d = HexDigit(text[at + i]);
        if (d < 0) return false;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    *value = v;
    return true;
}
}  // namespace

// Takes only the braced form with dashes, hex digits in either case. The length is tested before
// the fixed positions are read, which keeps them inside the text. `*guid` is written only after
// the last digit has parsed, so a failure leaves it as it was.
bool GuidFromString(const char* text, GUID* guid) {
    if (!text || !guid || std::strlen(text) != 38 || text[0] != '{' || text[37] != '}') return false;
    if (text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-') return false;
    GUID g{};
    std::uint32_t v = 0;
    if (!Hex(text, 1, 8, &v)) return false;
    g.Data1 = v;
    if (!Hex(text, 10, 4, &v)) return false;
    g.Data2 = static_cast<std::uint16_t>(v);
    if (!Hex(text, 15, 4, &v)) return false;
    g.Data3 = static_cast<std::uint16_t>(v);
    // Where the byte pairs of Data4 start; the step from 22 to 25 passes the dash at 24.
    const int at[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!Hex(text, at[i], 2, &v)) return false;
        g.Data4[i] = static_cast<std::uint8_t>(v);
    }
    *guid = g;
    return true;
}

// UTF-8 to UTF-16. The lead byte gives the first bits and the number of bytes to follow, each of
// which adds six bits: for C3 A9, c starts as 3 with more = 1 and becomes (3 << 6) | 0x29 = 0xE9.
// Null text gives an empty string.
std::u16string Widen(const char* text) {
    std::u16string out;
    if (!text) return out;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        std::uint32_t c = *s++;
        int more = 0;
        if (c >= 0xF0 && c < 0xF8) {
            c &= 0x07;
            more = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            more = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            more = 1;
        } else if (c >= 0x80) {
            c = 0xFFFD;  // a stray continuation byte
        }
        for (; more > 0; --more) {
            // The terminating zero fails this test as well, so a sequence cut off by the end of
            // the text is not read past it. The byte that does not fit is left in place and starts
            // the next character.
            if ((*s & 0xC0) != 0x80) {
                c = 0xFFFD;
                break;
            }
            c = (c << 6) | (*s++ & 0x3F);
        }
        // Beyond 16 bits a character becomes a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
        // whose upper bits give D83D and lower ten bits DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::size_t WideLength(const OLECHAR* text) {
    std::size_t n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}

// UTF-16 to UTF-8. The length is explicit, so zero characters inside the text are converted like
// others instead of ending it.
std::string Narrow(const OLECHAR* text, std::size_t length) {
    std::string out;
    if (!text) return out;
    for (std::size_t i = 0; i < length; ++i) {
        std::uint32_t c = text[i];
        // Joins a surrogate pair only when its second half lies within `length`; D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra ++i keeps the second half from being
        // converted again.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        // The size of the value picks one to four bytes: 0x20AC falls in the three-byte range and
        // gives E2 82 AC.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string Narrow(const OLECHAR* text) { return Narrow(text, WideLength(text)); }

}  // namespace zcom

// Returns the characters written including the terminator, or 0 with the buffer untouched when it
// holds fewer than 39.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int chars) {
    if (!buffer || chars < 39) return 0;
    std::string text = zcom::GuidToString(guid);
    for (int i = 0; i < 38; ++i) buffer[i] = static_cast<OLECHAR>(text[static_cast<std::size_t>(i)]);
    buffer[38] = 0;
    return 39;
}

// Null text is valid here and means GUID_NULL, whereas IIDFromString rejects it. Text that does
// not parse leaves `*clsid` unchanged.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
    if (!clsid) return E_INVALIDARG;
    if (!text) {
        *clsid = GUID_NULL;
        return S_OK;
    }
    return zcom::GuidFromString(zcom::Narrow(text).c_str(), clsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid) {
    if (!text || !iid) return E_INVALIDARG;
    return zcom::GuidFromString(zcom::Narrow(text).c_str(), iid) ? S_OK : E_INVALIDARG;
}

// A request for zero bytes takes one, so a null result means only that memory ran out.
void* CoTaskMemAlloc(SIZE_T bytes) { return std::malloc(bytes ? bytes : 1); }
// The size is kept above zero because realloc with zero may free the block.
void* CoTaskMemRealloc(void* block, SIZE_T bytes) { return std::realloc(block, bytes ? bytes : 1); }
void CoTaskMemFree(void* block) { std::free(block); }

namespace {
thread_local int tInitCount = 0;
}

// Nested calls on a thread return S_FALSE but are counted too, so each needs its own
// CoUninitialize.
HRESULT CoInitialize(void*) { return tInitCount++ == 0 ? S_OK : S_FALSE; }
void CoUninitialize() {
    // A surplus call is ignored; a count of -1 would make the next first CoInitialize return
    // S_FALSE.
    if (tInitCount > 0) --tInitCount;
}

HRESULT QISearch(void* self, const QITAB* table, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!self || !table || !table->iid) return E_NOINTERFACE;
    for (const QITAB* e = table; e->iid; ++e) {
        // IID_IUnknown is answered from the first entry alone, so clients can compare those
        // pointers to tell whether two interfaces belong to one object. Changing which interface
        // comes first in a table changes that pointer.
        if (riid == *e->iid || (e == table && riid == IID_IUnknown)) {
            // The cast adjusts the address to the right base within the object. `self` must point
            // to the very class named in the table's entries, as its type is lost in the void
            // pointer.
            IUnknown* found = e->cast(self);
            found->AddRef();
            *object = found;
            return S_OK;
        }
    }
    return E_NOINTERFACE;
}

namespace {
// Identifiers of this family differ only in the first field: Ole(0x112) gives
// {00000112-0000-0000-C000-000000000046}. Being constexpr, it has the constants below ready before
// dynamic initialisers run.
constexpr GUID Ole(std::uint32_t n) {
    return GUID{n, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}
}  // namespace

const IID IID_IParseDisplayName = Ole(0x0000011A);
const IID IID_IOleContainer = Ole(0x0000011B);
const IID IID_IOleClientSite = Ole(0x00000118);
const IID IID_IOleObject = Ole(0x00000112);
const IID IID_IPersist = Ole(0x0000010C);
const IID IID_IViewObject = Ole(0x0000010D);
const IID IID_IErrorLog{0x3127CA40, 0x446E, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
const IID IID_IPropertyBag{0x55272A00, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
const IID IID_IPersistPropertyBag{0x37D84F60, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
const IID IID_ISpecifyPropertyPages{0xB196B28B, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID IID_IPropertyPageSite{0xB196B28C, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID IID_IPropertyPage{0xB196B28D, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID IID_IHTMLDocument2{0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
