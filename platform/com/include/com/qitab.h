// QueryInterface from a table: an object lists the interfaces it answers
// and how to reach each from the object.
//
//     static const QITAB table[] = {QITABENT(MyObject, IDispatch), QITABENT(MyObject, IOleObject), {}};
//     return QISearch(this, table, riid, object);
#pragma once

#include "com/objbase.h"

struct QITAB {
    const IID* iid;                   // null ends the table
    IUnknown* (*cast)(void* object);  // the interface pointer of the object
};

template <class Object, class Interface>
IUnknown* QiCast(void* object) {
    return static_cast<Interface*>(static_cast<Object*>(object));
}

#define QITABENT(Object, Interface) \
    QITAB { &IID_##Interface, &QiCast<Object, Interface> }
// An interface reached through another base (IPersist through IPersistPropertyBag...).
#define QITABENTMULTI(Object, Interface, Through) \
    QITAB { &IID_##Interface, &QiCast<Object, Through> }

// Answers the entry for `riid` with one reference added (IID_IUnknown: the
// first entry's pointer, the object's identity); E_NOINTERFACE and a null
// pointer when the table has none; E_POINTER for a null `object`.
HRESULT QISearch(void* self, const QITAB* table, REFIID riid, void** object);
