// The server's classes as a table of {class id, create function}, and the
// one generic class factory, made for each request and parameterised by the
// create function of the class asked for.
#pragma once
#include <windows.h>
#include <unknwn.h>

#include <cstddef>

namespace pixmoor {

// Makes a new object: plain when outer is null, else aggregated by outer.
using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID iid, void** out);

struct ClassEntry {
    const CLSID* clsid;
    CreateFunction create;
};

// A new factory for the table's class clsid, queried for iid;
// CLASS_E_CLASSNOTAVAILABLE for a class the table does not have.
HRESULT GetClassObject(const ClassEntry* table, size_t count, REFCLSID clsid, REFIID iid, void** out);

template <size_t N>
HRESULT GetClassObject(const ClassEntry (&table)[N], REFCLSID clsid, REFIID iid, void** out) {
    return GetClassObject(table, N, clsid, iid, out);
}

}  // namespace pixmoor
