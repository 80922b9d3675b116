#include "uikit/UIKEditorRegistry.h"

#include <map>
#include <string>

namespace {

// Function-local so that registrations from other libraries' static
// constructors find it built whatever the order of initialisation.
std::map<std::string, CUIKEditorConstructor>& Constructors() {
    static std::map<std::string, CUIKEditorConstructor> constructors;
    return constructors;
}

}  // namespace

void RegisterEditorConstructor(const char* typeName, CUIKEditorConstructor constructor) {
    if (!typeName) return;
    if (constructor)
        Constructors()[typeName] = constructor;
    else
        Constructors().erase(typeName);
}

CUIKEditorConstructor FindEditorConstructor(const char* typeName) {
    if (!typeName) return nullptr;
    auto found = Constructors().find(typeName);
    return found == Constructors().end() ? nullptr : found->second;
}
