// A dispatch table: the methods and properties an object answers through
// IDispatch, by dispatch id and by name, with their declared types.
// Arguments are converted to the declared types before a handler runs;
// text arguments reach it as 8-bit strings.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "com/oleauto.h"

// The arguments of one call in declaration order, already converted.
class DispArgs {
public:
    explicit DispArgs(std::vector<VARIANT> values) : values_(std::move(values)) {}
    ~DispArgs();
    DispArgs(const DispArgs&) = delete;
    DispArgs& operator=(const DispArgs&) = delete;
    std::size_t Count() const { return values_.size(); }
    LONG Long(std::size_t i) const;
    BOOL Bool(std::size_t i) const;
    // VT_BSTR arguments; a null BSTR is the empty text.
    std::string Text(std::size_t i) const;
    const VARIANT& At(std::size_t i) const { return values_[i]; }

private:
    std::vector<VARIANT> values_;
};

class CDispatchMap {
public:
    // Fills the result (which starts empty) when the method has one.
    using Method = std::function<void(const DispArgs& args, VARIANT* result)>;
    using Getter = std::function<void(VARIANT* value)>;
    using Setter = std::function<void(const VARIANT& value)>;

    // `result` VT_EMPTY for none.
    void AddMethod(DISPID id, const char* name, VARTYPE result, std::vector<VARTYPE> parameters, Method method);
    void AddProperty(DISPID id, const char* name, VARTYPE type, Getter get, Setter set);

    // Names compare without regard to letter case. DISP_E_UNKNOWNNAME (the
    // id DISPID_UNKNOWN) for a name no entry has.
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const;
    // DISPATCH_METHOD calls a method (with DISPATCH_PROPERTYGET too, as
    // scripts do); DISPATCH_PROPERTYGET and DISPATCH_PROPERTYPUT (with the
    // named DISPID_PROPERTYPUT argument) reach properties. Answers
    // DISP_E_MEMBERNOTFOUND, DISP_E_BADPARAMCOUNT, DISP_E_TYPEMISMATCH or
    // DISP_E_OVERFLOW (with the argument's index, last argument 0, in
    // `argumentError`) and DISP_E_PARAMNOTFOUND for stray named arguments.
    HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, UINT* argumentError) const;

    // The name of an entry ("" when none).
    std::string NameOf(DISPID id) const;

private:
    struct Entry {
        DISPID id;
        std::string name;
        bool property;
        VARTYPE type;  // the result or the property's type
        std::vector<VARTYPE> parameters;
        Method method;
        Getter get;
        Setter set;
    };
    const Entry* Find(DISPID id) const;
    std::vector<Entry> entries_;
};
