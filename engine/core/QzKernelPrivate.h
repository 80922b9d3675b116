// Steps of the engine's start-up, clear-all and end that belong to the
// parameter manager (behavior/) and to the behavior DLL list
// (core/QzDll.cpp), called by the engine's lifecycle (QzEngine.cpp) and
// its settings (QzSettings.cpp).
//
// The library-load registrations run from the library's start-up routine
// (constructor priority 400, after the object manager at 200 and the
// built-in managers at 300): a global they use must be constant-initialised
// or constructed with init_priority below 400.
#pragma once

#include "Qz2/QzTypes.h"

// Library load and QzEnd: the parameter manager's built-in registrations
// (QzParameterTypes.cpp, QzParameterManager.cpp, QzOperationsTable.cpp).
void QzRegisterBuiltInParameterTypes();   // built-in parameter types
void QzRegisterBuiltInEnums();            // built-in enums and flags
void RegisterBuiltInOperations();         // built-in operation types and rows
void QzFreeEnumDeclarations();            // frees enum, flags, structure declarations, their types' indexes -1
void QzRebuildBuiltInEnumDeclarations();  // declarations of the built-in enums again
// 1 when a parameter type or operation type has `guid`.
int QzParameterManagerUsesGuid(QzGUID guid);

// Behavior DLLs and object declarations (QzDll.cpp).
void QzUnloadBehaviorDlls();           // unload held DLLs, free the DLL list
void QzEmptyObjectDeclarations();      // empty the declaration list
void QzForgetDeclarationPrototypes();  // forget each declaration's cached prototype
void QzReRegisterBehaviorDllTypes();   // each DLL registers its types again
QzGUID QzGetPrototypeDeclarationGuid(int index);
