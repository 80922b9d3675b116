// Editors by type name. Each editor's folder registers the constructor of its
// editor under the type name the application asks for ("3DEditor",
// "SchematicEditor", ...). An editor whose folder is not built registers
// nothing: the application finds no constructor and goes on without it, so
// every caller of FindEditorConstructor allows null.
#pragma once

class CUIKEditor;

// Builds the editor with no edited entity set and no window; the editor's
// own constructor sets its name, GUID and uniqueness.
using CUIKEditorConstructor = CUIKEditor* (*)();

// A second registration under the same name replaces the first (a test can
// put its own editor in place); a null constructor removes the name.
void RegisterEditorConstructor(const char* typeName, CUIKEditorConstructor constructor);
// Null for a null name or a name nobody registered. Names compare exactly.
CUIKEditorConstructor FindEditorConstructor(const char* typeName);

// A namespace-scope object of this type registers at static construction:
// editor folders are linked whole into the program so that it runs.
struct CUIKEditorRegistration {
    CUIKEditorRegistration(const char* typeName, CUIKEditorConstructor constructor) {
        RegisterEditorConstructor(typeName, constructor);
    }
};
