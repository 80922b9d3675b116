// Length-prefixed wide strings and VARIANTs with their conversions.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "com/oleauto.h"

// Implements counted wide strings and the VARIANT values that carry them. A BSTR points just past
// a 4-byte length, so it must come from SysAllocStringLen, directly or through a helper, and go
// back through SysFreeString. A VARIANT owns its string or object reference unless VT_BYREF is
// set; VariantClear gives that up and VariantCopy makes a second owner. VariantChangeType goes
// through text when the target is a string and through a double for numbers and booleans, and
// replaces the destination only after the conversion has worked.
const IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const CLSID CLSID_PSDispatch{0x00020420, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// ---------------------------------------------------------------- BSTR

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    const std::size_t bytes = static_cast<std::size_t>(length) * sizeof(OLECHAR);
    if (bytes > 0x7FFFFFF0u) return nullptr;
    // Room for the prefix, the characters and one terminator: "ab" takes 4 + 4 + 2 = 10 bytes and
    // stores 4 in the prefix, which leaves the terminator out.
    auto* block = static_cast<std::uint8_t*>(std::malloc(4 + bytes + sizeof(OLECHAR)));
    if (!block) return nullptr;
    const std::uint32_t prefix = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &prefix, 4);
    BSTR s = reinterpret_cast<BSTR>(block + 4);
    // A null text asks for a zero-filled string of the given length, which the caller can fill in
    // afterwards.
    if (text)
        std::memcpy(s, text, bytes);
    else
        std::memset(s, 0, bytes);
    s[length] = 0;
    return s;
}

// Null stays null instead of becoming an empty string. The text ends at its first null here, while
// SysAllocStringLen can carry nulls inside.
BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(zcom::WideLength(text)));
}

// Steps back over the prefix to the address malloc returned. A plain wide string, or a pointer
// into the middle of a BSTR, must never be passed.
void SysFreeString(BSTR text) {
    if (text) std::free(reinterpret_cast<std::uint8_t*>(text) - 4);
}

// Takes the length from the prefix without looking for a terminator, so nulls inside the string
// count. A null BSTR has length 0, just like an empty one.
UINT SysStringByteLen(BSTR text) {
    if (!text) return 0;
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<std::uint8_t*>(text) - 4, 4);
    return bytes;
}

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

namespace zcom {

BSTR AllocString(const char* text) {
    if (!text) return nullptr;
    std::u16string w = Widen(text);
    return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

std::string BstrText(BSTR text) { return Narrow(text, SysStringLen(text)); }

VARIANT MakeLong(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT MakeBool(bool value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    // VARIANT_TRUE is -1, with all bits set, so the bool has to be mapped and cannot simply be
    // assigned.
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

// Null text gives an empty string. The caller owns the result and must pass it to VariantClear.
VARIANT MakeString(const char* text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = AllocString(text ? text : "");
    return v;
}

}  // namespace zcom

// ---------------------------------------------------------------- VARIANT

void VariantInit(VARIANT* v) {
    // Overwrites without releasing anything, so it suits fresh storage; a variant already in use
    // needs VariantClear.
    if (!v) return;
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    // A by-reference variant only borrows what it points to, so nothing is freed for it.
    if (!(v->vt & VT_BYREF)) {
        if (v->vt == VT_BSTR)
            SysFreeString(v->bstrVal);
        else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal)
            v->punkVal->Release();
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) {
    if (!dest || !source) return E_INVALIDARG;
    if (dest == source) return S_OK;
    // The copy is completed before dest is touched. A failed allocation then leaves dest as it
    // was, and AddRef comes ahead of the Release inside VariantClear, which matters when dest
    // holds the last reference to the same object.
    VARIANT copy = *source;
    if (!(source->vt & VT_BYREF)) {
        if (source->vt == VT_BSTR && source->bstrVal) {
            copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
            if (!copy.bstrVal) return E_OUTOFMEMORY;
        } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
            source->punkVal->AddRef();
        }
    }
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

namespace {

bool EqualNoCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// The value as a real number; false when it has none.
bool AsDouble(const VARIANT& v, double* out) {
    switch (v.vt) {
    // An empty variant counts as zero, whereas VT_NULL, errors and objects reach the default
    // branch and have no number.
    case VT_EMPTY:
        *out = 0;
        return true;
    case VT_I2:
        *out = v.iVal;
        return true;
    case VT_I4:
    case VT_INT:
        *out = v.lVal;
        return true;
    case VT_UI4:
        *out = v.ulVal;
        return true;
    case VT_R4:
        *out = v.fltVal;
        return true;
    case VT_R8:
        *out = v.dblVal;
        return true;
    // True is -1 to match VARIANT_TRUE, so a true boolean changed to VT_I4 gives -1.
    case VT_BOOL:
        *out = v.boolVal ? -1.0 : 0.0;
        return true;
    case VT_BSTR: {
        std::string text = Trim(zcom::BstrText(v.bstrVal));
        if (EqualNoCase(text, "true")) {
            *out = -1;
            return true;
        }
        if (EqualNoCase(text, "false")) {
            *out = 0;
            return true;
        }
        if (text.empty()) return false;
        char* end = nullptr;
        // strtod sets errno on a range error but does not reset it on success, so an old ERANGE
        // would otherwise refuse a good number.
        errno = 0;
        double d = std::strtod(text.c_str(), &end);
        // The whole text must be used up: "12" passes, while "12abc" stops at the a and is
        // refused.
        if (*end != '\0' || errno == ERANGE) return false;
        *out = d;
        return true;
    }
    default:
        return false;
    }
}

// Relies on VariantChangeType having turned away objects, nulls, errors and by-reference values;
// the default branch reads lVal, where VT_I4 and VT_INT keep their number. Fifteen digits let a
// double of 0.1 print as "0.1".
std::string AsText(const VARIANT& v) {
    char buffer[64];
    switch (v.vt) {
    case VT_BOOL:
        return v.boolVal ? "True" : "False";
    case VT_R4:
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v.fltVal));
        return buffer;
    case VT_R8:
        std::snprintf(buffer, sizeof buffer, "%.15g", v.dblVal);
        return buffer;
    case VT_UI4:
        return std::to_string(v.ulVal);
    case VT_I2:
        return std::to_string(v.iVal);
    case VT_EMPTY:
        return "";
    default:
        return std::to_string(v.lVal);
    }
}

}  // namespace

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, WORD, VARTYPE type) {
    if (!dest || !source) return E_INVALIDARG;
    const VARIANT* from = source;
    if (source->vt == (VT_BYREF | VT_VARIANT) && source->pvarVal) from = source->pvarVal;
    if (from->vt & VT_BYREF) return DISP_E_BADVARTYPE;
    VARIANT out;
    VariantInit(&out);
    out.vt = type;
    // An equal type is a plain copy, which also serves types the conversions below do not handle,
    // such as VT_DISPATCH.
    if (from->vt == type) return VariantCopy(dest, from);
    if (type == VT_BSTR) {
        if (from->vt == VT_UNKNOWN || from->vt == VT_DISPATCH || from->vt == VT_NULL || from->vt == VT_ERROR)
            return DISP_E_TYPEMISMATCH;
        out.bstrVal = zcom::AllocString(AsText(*from).c_str());
    } else {
        double d = 0;
        if (!AsDouble(*from, &d)) return DISP_E_TYPEMISMATCH;
        // Turns away NaN and infinities, which can come from a VT_R8 or from text such as "inf",
        // since no integer can hold them.
        auto fits = [&](double lo, double hi) { return std::isfinite(d) && d >= lo && d <= hi; };
        switch (type) {
        case VT_BOOL:
            out.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case VT_I2:
            if (!fits(-32768.5, 32767.5)) return DISP_E_OVERFLOW;
            // Rounds to nearest instead of cutting off; in the default rounding mode halves go to
            // the even number, so 2.5 gives 2 and 3.5 gives 4.
            out.iVal = static_cast<SHORT>(std::lrint(d));
            break;
        case VT_I4:
        case VT_INT:
            if (!fits(-2147483648.5, 2147483647.5)) return DISP_E_OVERFLOW;
            out.lVal = static_cast<LONG>(std::llrint(d));
            break;
        case VT_UI4:
            if (!fits(-0.5, 4294967295.5)) return DISP_E_OVERFLOW;
            out.ulVal = static_cast<ULONG>(std::llrint(d));
            break;
        case VT_R4:
            // Float has its own infinity and NaN, so those pass through; only a finite value too
            // large for it, such as 1e39, is refused.
            if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
            out.fltVal = static_cast<float>(d);
            break;
        case VT_R8:
            out.dblVal = d;
            break;
        default:
            return DISP_E_BADVARTYPE;
        }
    }
    // Clearing waits until out is finished, so dest and source may be the same variant.
    VariantClear(dest);
    *dest = out;
    return S_OK;
}
