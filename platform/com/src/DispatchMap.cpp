/*
 * Lets a caller reach an object's methods and properties by numeric id or by name, as IDispatch
 * clients do. AddMethod and AddProperty append entries to a list; GetIDsOfNames turns a name into
 * an id from that list, and Invoke finds the entry for an id, converts the caller's VARIANTs to
 * the declared types and runs the stored function. Method arguments travel in a DispArgs, which
 * clears the converted values when the call is over. The list is searched in order of
 * registration, so the first entry answers for a repeated id or name.
 */
#include <cctype>

#include "com/dispmap.h"

DispArgs::~DispArgs() {
    for (VARIANT& v : values_) VariantClear(&v);
}

LONG DispArgs::Long(std::size_t i) const { return i < values_.size() ? values_[i].lVal : 0; }
BOOL DispArgs::Bool(std::size_t i) const { return i < values_.size() && values_[i].boolVal ? TRUE : FALSE; }
std::string DispArgs::Text(std::size_t i) const {
    return i < values_.size() && values_[i].vt == VT_BSTR ? zcom::BstrText(values_[i].bstrVal) : std::string();
}

void CDispatchMap::AddMethod(DISPID id, const char* name, VARTYPE result, std::vector<VARTYPE> parameters,
                             Method method) {
    entries_.push_back(Entry{id, name ? name : "", false, result, std::move(parameters), std::move(method), {}, {}});
}

void CDispatchMap::AddProperty(DISPID id, const char* name, VARTYPE type, Getter get, Setter set) {
    entries_.push_back(Entry{id, name ? name : "", true, type, {}, {}, std::move(get), std::move(set)});
}

const CDispatchMap::Entry* CDispatchMap::Find(DISPID id) const {
    for (const Entry& e : entries_)
        if (e.id == id) return &e;
    return nullptr;
}

std::string CDispatchMap::NameOf(DISPID id) const {
    const Entry* e = Find(id);
    return e ? e->name : std::string();
}

// An unknown name does not end the loop: each slot of `ids` is filled and the error is returned at
// the end. Asked for a known member plus one parameter name, it gives the member's id in ids[0],
// DISPID_UNKNOWN in ids[1] and DISP_E_UNKNOWNNAME.
HRESULT CDispatchMap::GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const {
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        // Only the member's name is looked up; parameter names are not kept.
        if (i > 0) {
            hr = DISP_E_UNKNOWNNAME;
            continue;
        }
        const std::string wanted = zcom::Narrow(names[i]);
        for (const Entry& e : entries_) {
            if (e.name.size() != wanted.size()) continue;
            bool same = true;
            for (std::size_t k = 0; same && k < wanted.size(); ++k)
                same = std::tolower(static_cast<unsigned char>(e.name[k])) ==
                       std::tolower(static_cast<unsigned char>(wanted[k]));
            if (same) {
                ids[i] = e.id;
                break;
            }
        }
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

namespace {

// Converts the positional arguments (stored last first) to the declared
// types, in declaration order.
HRESULT Convert(const DISPPARAMS* params, UINT skipNamed, const std::vector<VARTYPE>& types, std::vector<VARIANT>* out,
                UINT* argumentError) {
    const UINT count = params ? params->cArgs - skipNamed : 0;
    if (count != types.size()) return DISP_E_BADPARAMCOUNT;
    // For three arguments, k = 0 reads rgvarg[2] and k = 2 reads rgvarg[0].
    for (UINT k = 0; k < count; ++k) {
        // Declaration position k is stored at rgvarg[cArgs - 1 - k].
        const UINT stored = params->cArgs - 1 - k;
        VARIANT v;
        VariantInit(&v);
        HRESULT hr = VariantChangeType(&v, &params->rgvarg[stored], 0, types[k]);
        if (FAILED(hr)) {
            // The index reported is the one in rgvarg, not the declaration position: a bad first
            // argument of three is reported as 2.
            if (argumentError) *argumentError = stored;
            for (VARIANT& done : *out) VariantClear(&done);
            out->clear();
            return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
        }
        // The list now owns what v holds, so v is not cleared here.
        out->push_back(v);
    }
    return S_OK;
}

}  // namespace

HRESULT CDispatchMap::Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, UINT* argumentError) const {
    const Entry* e = Find(id);
    if (!e) return DISP_E_MEMBERNOTFOUND;
    if (result) VariantInit(result);
    const UINT named = params ? params->cNamedArgs : 0;
    if (!e->property) {
        // A method without parameters also answers a plain property read; one with parameters
        // needs DISPATCH_METHOD.
        if (!(flags & DISPATCH_METHOD) && !((flags & DISPATCH_PROPERTYGET) && e->parameters.empty()))
            return DISP_E_MEMBERNOTFOUND;
        if (named) return DISP_E_NONAMEDARGS;
        std::vector<VARIANT> values;
        HRESULT hr = Convert(params, 0, e->parameters, &values, argumentError);
        if (FAILED(hr)) return hr;
        DispArgs args(std::move(values));
        VARIANT out;
        VariantInit(&out);
        e->method(args, &out);
        // The caller takes over the value and must clear it; with nowhere to put it, it is cleared
        // here so that a returned string does not leak.
        if (result)
            *result = out;
        else
            VariantClear(&out);
        return S_OK;
    }
    // Writing is tested before reading, so flags that hold both count as a write.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        // The new value has to come as the single named argument DISPID_PROPERTYPUT.
        if (named != 1 || !params->rgdispidNamedArgs || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTFOUND;
        if (!e->set) return DISP_E_MEMBERNOTFOUND;
        VARIANT v;
        VariantInit(&v);
        HRESULT hr = VariantChangeType(&v, &params->rgvarg[0], 0, e->type);
        if (FAILED(hr)) {
            if (argumentError) *argumentError = 0;
            return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
        }
        e->set(v);
        // The converted value ends here, so a setter that keeps a string must have copied it.
        VariantClear(&v);
        return S_OK;
    }
    if (flags & DISPATCH_PROPERTYGET) {
        if (params && params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
        if (!e->get) return DISP_E_MEMBERNOTFOUND;
        VARIANT out;
        VariantInit(&out);
        e->get(&out);
        if (result)
            *result = out;
        else
            VariantClear(&out);
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}
