// The page document a control's container may be: the one property a
// control reads of it, the page's address.
#pragma once

#include "com/oleauto.h"

class IHTMLDocument2 : public IDispatch {
public:
    // The address of the page (a new BSTR the caller frees).
    virtual HRESULT get_URL(BSTR* url) = 0;

protected:
    ~IHTMLDocument2() = default;
};

extern const IID IID_IHTMLDocument2;
