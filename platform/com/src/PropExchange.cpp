// The property exchange: a control's persistent properties loaded from and
// saved into property bags, or reset to their defaults.
#include <cstring>

#include "com/afxctl.h"

namespace {

// The value at `value` (of `type`) as a variant.
VARIANT ToVariant(VARTYPE type, const void* value) {
    // The result may own a string, so the caller must pass it to VariantClear, as ExchangeProp
    // does after writing.
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    switch (type) {
    case VT_BOOL:
        // BOOL is an int, while a variant's true is the 16-bit value -1. Any nonzero BOOL, such as
        // 1 or 2, becomes VARIANT_TRUE.
        v.boolVal = *static_cast<const BOOL*>(value) ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_I2:
        v.iVal = *static_cast<const short*>(value);
        break;
    case VT_I4:
        v.lVal = *static_cast<const LONG*>(value);
        break;
    case VT_R4:
        v.fltVal = *static_cast<const float*>(value);
        break;
    case VT_BSTR:
        v.bstrVal = zcom::AllocString(static_cast<const CString*>(value)->GetString());
        break;
    default:
        // An unsupported type yields an empty variant in place of a tag with no value behind it.
        v.vt = VT_EMPTY;
        break;
    }
    return v;
}

// Reads the union member that `type` names without looking at v.vt, so the caller must have
// converted v first. `value` must point to the matching C++ type, for instance a CString for
// VT_BSTR.
void FromVariant(VARTYPE type, const VARIANT& v, void* value) {
    switch (type) {
    case VT_BOOL:
        *static_cast<BOOL*>(value) = v.boolVal ? TRUE : FALSE;
        break;
    case VT_I2:
        *static_cast<short*>(value) = v.iVal;
        break;
    case VT_I4:
        *static_cast<LONG*>(value) = v.lVal;
        break;
    case VT_R4:
        *static_cast<float*>(value) = v.fltVal;
        break;
    // The text is copied out; v still owns its BSTR, and the caller clears it.
    case VT_BSTR:
        *static_cast<CString*>(value) = zcom::BstrText(v.bstrVal).c_str();
        break;
    default:
        break;
    }
}

// Copies a default into the value (same type on both sides).
void CopyDefault(VARTYPE type, const void* defaultValue, void* value) {
    switch (type) {
    case VT_BOOL:
        *static_cast<BOOL*>(value) = *static_cast<const BOOL*>(defaultValue);
        break;
    case VT_I2:
        *static_cast<short*>(value) = *static_cast<const short*>(defaultValue);
        break;
    case VT_I4:
        *static_cast<LONG*>(value) = *static_cast<const LONG*>(defaultValue);
        break;
    case VT_R4:
        *static_cast<float*>(value) = *static_cast<const float*>(defaultValue);
        break;
    case VT_BSTR:
        *static_cast<CString*>(value) = *static_cast<const CString*>(defaultValue);
        break;
    // An unsupported type leaves the value untouched.
    default:
        break;
    }
}

bool EqualsDefault(VARTYPE type, const void* value, const void* defaultValue) {
    switch (type) {
    case VT_BOOL:
        // Compares truth, not bits, so a BOOL of 2 equals a default of 1 and need not be saved.
        return (*static_cast<const BOOL*>(value) != 0) == (*static_cast<const BOOL*>(defaultValue) != 0);
    case VT_I2:
        return *static_cast<const short*>(value) == *static_cast<const short*>(defaultValue);
    case VT_I4:
        return *static_cast<const LONG*>(value) == *static_cast<const LONG*>(defaultValue);
    case VT_R4:
        // An exact comparison: a float that differs in its last bit counts as changed and is
        // written.
        return *static_cast<const float*>(value) == *static_cast<const float*>(defaultValue);
    case VT_BSTR:
        return *static_cast<const CString*>(value) == *static_cast<const CString*>(defaultValue);
    default:
        // An unsupported type is never taken as equal, so ExchangeProp does not skip it.
        return false;
    }
}

}  // namespace

BOOL CPropExchange::ExchangeVersion(DWORD& version, DWORD defaultVersion, BOOL) {
    // The version travels as VT_I4, hence the casts to LONG and back, which keep its 32 bits. When
    // loading, a bag without "_Version" gives defaultVersion. When saving, the null default
    // switches off the skipping of values equal to their default.
    LONG v = static_cast<LONG>(version);
    const LONG d = static_cast<LONG>(defaultVersion);
    // The version is always written, whatever its default.
    BOOL ok = ExchangeProp("_Version", VT_I4, &v, m_bLoading ? &d : nullptr);
    if (m_bLoading) version = static_cast<DWORD>(v);
    // Kept so that property code running later with the same exchange can tell which layout it
    // reads.
    m_dwVersion = version;
    return ok;
}

CPropbagPropExchange::CPropbagPropExchange(IPropertyBag* bag, IErrorLog* log, BOOL loading, BOOL saveAll)
    : m_bag(bag), m_log(log), m_saveAll(saveAll) {
    // Assigned in the body because m_bLoading belongs to the base class, where the initializer
    // list can't reach it.
    m_bLoading = loading;
}

// Loading tries the bag, then the default. Saving writes the value unless it equals its default.
// FALSE means a missing argument, a failed write, or a property that could be neither read nor
// defaulted.
BOOL CPropbagPropExchange::ExchangeProp(LPCSTR name, VARTYPE type, void* value, const void* defaultValue) {
    if (!m_bag || !name || !value) return FALSE;
    const std::u16string wide = zcom::Widen(name);
    if (m_bLoading) {
        VARIANT v;
        VariantInit(&v);
        // By the property bag convention, the type set here tells the bag what type is wanted.
        v.vt = type;
        HRESULT hr = m_bag->Read(wide.c_str(), &v, m_log);
        // A bag may still answer in its own type. Text "5" for a VT_I4 property is converted to
        // the number 5 here.
        if (SUCCEEDED(hr) && v.vt != type) {
            VARIANT converted;
            VariantInit(&converted);
            hr = VariantChangeType(&converted, &v, 0, type);
            VariantClear(&v);
            // A plain struct copy hands converted's contents over to v, so converted must not be
            // cleared as well. If the conversion failed, v is empty and the default is used below.
            v = converted;
        }
        if (SUCCEEDED(hr)) {
            FromVariant(type, v, value);
            VariantClear(&v);
            return TRUE;
        }
        VariantClear(&v);
        // Without a default the value keeps what it held, and FALSE tells the caller that nothing
        // was loaded.
        if (!defaultValue) return FALSE;
        CopyDefault(type, defaultValue, value);
        return TRUE;
    }
    // A value equal to its default is left out unless everything is saved.
    if (defaultValue && !m_saveAll && EqualsDefault(type, value, defaultValue)) return TRUE;
    VARIANT v = ToVariant(type, value);
    HRESULT hr = m_bag->Write(wide.c_str(), &v);
    // Frees the string made by ToVariant, whether or not the write succeeded.
    VariantClear(&v);
    return SUCCEEDED(hr) ? TRUE : FALSE;
}

BOOL CResetPropExchange::ExchangeVersion(DWORD& version, DWORD defaultVersion, BOOL) {
    // A reset has no stored version to read, so the current one applies.
    version = defaultVersion;
    m_dwVersion = version;
    return TRUE;
}

BOOL CResetPropExchange::ExchangeProp(LPCSTR, VARTYPE type, void* value, const void* defaultValue) {
    // A property declared without a default keeps its present value through a reset.
    if (value && defaultValue) CopyDefault(type, defaultValue, value);
    return TRUE;
}

// Without a default, the property is written on each save, and on loading a missing entry returns
// FALSE. The overload with a default fills in a missing entry and may leave the property out of
// the bag.
BOOL PX_Bool(CPropExchange* px, LPCSTR name, BOOL& value) { return px->ExchangeProp(name, VT_BOOL, &value, nullptr); }
BOOL PX_Bool(CPropExchange* px, LPCSTR name, BOOL& value, BOOL defaultValue) {
    // The address of a parameter is enough here, as the bag and reset exchanges use the default
    // only during the call.
    return px->ExchangeProp(name, VT_BOOL, &value, &defaultValue);
}
BOOL PX_Short(CPropExchange* px, LPCSTR name, short& value) { return px->ExchangeProp(name, VT_I2, &value, nullptr); }
BOOL PX_Short(CPropExchange* px, LPCSTR name, short& value, short defaultValue) {
    // The type tag and the pointers must agree: VT_I2 makes the helpers read and write exactly a
    // short through both.
    return px->ExchangeProp(name, VT_I2, &value, &defaultValue);
}
BOOL PX_Long(CPropExchange* px, LPCSTR name, LONG& value) { return px->ExchangeProp(name, VT_I4, &value, nullptr); }
BOOL PX_Long(CPropExchange* px, LPCSTR name, LONG& value, LONG defaultValue) {
    return px->ExchangeProp(name, VT_I4, &value, &defaultValue);
}
BOOL PX_Float(CPropExchange* px, LPCSTR name, float& value) { return px->ExchangeProp(name, VT_R4, &value, nullptr); }
BOOL PX_Float(CPropExchange* px, LPCSTR name, float& value, float defaultValue) {
    return px->ExchangeProp(name, VT_R4, &value, &defaultValue);
}
BOOL PX_String(CPropExchange* px, LPCSTR name, CString& value) {
    return px->ExchangeProp(name, VT_BSTR, &value, nullptr);
}
BOOL PX_String(CPropExchange* px, LPCSTR name, CString& value, LPCSTR defaultValue) {
    // The VT_BSTR helpers treat value and default alike as CString, so the plain text must be
    // wrapped first.
    CString d(defaultValue);
    return px->ExchangeProp(name, VT_BSTR, &value, &d);
}
