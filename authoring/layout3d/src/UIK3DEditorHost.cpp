/*
 * Connects the 3D editor to the application around it: status bar texts, open editors, drags,
 * stored profile values, deletion of objects and the names shown for them. Callers go through
 * Get3DEditorHost, which returns the default object below until Set3DEditorHost installs another.
 * Most calls are passed on to the application's host, its main window or free functions, with a
 * plain result when the bar or window is missing. Profile values go through the application object
 * if it has a registry key, else straight to the same key. ShowEditorView is empty here, so the
 * default OpenSetupEditor opens nothing by itself.
 */
#include "layout3d/UIK3DEditorHost.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "host/Notifications.h"
#include "mfc/afxwnd.h"
#include "registry/profile.h"
#include "registry/registry.h"

#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKList.h"
#include "uikit/UIKObject.h"
#include "uikit/UIKStatusBar.h"
#include "win/winuser.h"

namespace {

CUIK3DEditorHost gDefaultHost;
CUIK3DEditorHost* gHost = nullptr;

// Can be null, so each caller tests it; without a status bar the texts are dropped and no batch
// counts as open.
CUIKStatusBar* Bar() { return GetHost()->GetStatusBar(); }

// The bitmap folder without the application.
std::string gBitmapDirectory;

}  // namespace

CUIK3DEditorHost* Get3DEditorHost() { return gHost ? gHost : &gDefaultHost; }
// Passing null brings the default host back. Only the pointer is kept and nothing is deleted, so
// the caller has to keep its host alive while it is installed.
void Set3DEditorHost(CUIK3DEditorHost* host) { gHost = host; }

void CUIK3DEditorHost::SetStatusXText(const char* text) {
    if (CUIKStatusBar* bar = Bar()) bar->SetXText(text);
}
void CUIK3DEditorHost::SetStatusYText(const char* text) {
    if (CUIKStatusBar* bar = Bar()) bar->SetYText(text);
}
void CUIK3DEditorHost::SetStatusZText(const char* text) {
    if (CUIKStatusBar* bar = Bar()) bar->SetZText(text);
}
void CUIK3DEditorHost::SetStatusFpsText(const char* text) {
    if (CUIKStatusBar* bar = Bar()) bar->SetFpsText(text);
}
void CUIK3DEditorHost::SetStatusActionText(const char* text) {
    if (CUIKStatusBar* bar = Bar()) bar->SetActionText(text);
}
void CUIK3DEditorHost::PrintStatus(const char* text, int level) { ::PrintStatus(text, level); }
void CUIK3DEditorHost::SetStatusSelectionText(const char* text) { ::SetStatusSelectionText(text); }
bool CUIK3DEditorHost::IsStatusBatchOpen() {
    CUIKStatusBar* bar = Bar();
    return bar && bar->IsInBatch();
}

void CUIK3DEditorHost::GetEditors(CUIKList* list, std::uint32_t classId) {
    if (!list) return;
    // Every live UI object is registered with the object manager: the open
    // editors are those of the editor class or derived from it.
    for (int id = 1; id < TheObjectManager.GetNextID(); ++id) {
        CUIKObject* object = TheObjectManager.GetObject(id);
        // Both tests are needed: classId narrows the search to one kind, and the editor test keeps
        // out windows and views even if a caller passes a broader class.
        if (object && IsUIClassDerivedFrom(object->GetClassID(), UIK_CLASS_EDITOR) &&
            IsUIClassDerivedFrom(object->GetClassID(), classId))
            list->AddTail(object);
    }
}

void CUIK3DEditorHost::ShowEditorView(const char*, const char*) {}

CUIKString CUIK3DEditorHost::GetApplicationDirectory() {
    char path[4096];
    // readlink does not end the text with a zero, so one byte is held back for the one written
    // below. At most 4095 characters are read, and a failure gives an empty string.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return CUIKString("");
    path[n] = 0;
    // Cuts off the program's own name: /opt/app/editor becomes /opt/app, without a final slash, so
    // callers add their own separator.
    if (char* slash = std::strrchr(path, '/')) *slash = 0;
    return CUIKString(path);
}

CUIKString CUIK3DEditorHost::GetDocumentationDirectory() { return CUIKString("Documentation"); }

// The high bit says that the key is down now. The other bits are masked out, so a key pressed and
// released earlier does not count.
int CUIK3DEditorHost::IsKeyDown(int vk) { return (::GetAsyncKeyState(vk) & 0x8000) ? 1 : 0; }

void CUIK3DEditorHost::GetCursorPos(POINT* point) {
    if (point && !::GetCursorPos(point)) *point = POINT{0, 0};
}

bool CUIK3DEditorHost::GetDraggedEntities(bool* carriesEntities) {
    // The main window's drags always carry an entity set.
    const bool dragging = IsDragInProgress() != 0;
    if (carriesEntities) *carriesEntities = dragging;
    return dragging;
}

int CUIK3DEditorHost::MessageBox(const char* text, const char* caption, UINT type) {
    return UIMessageBox(text, caption, type);
}

void CUIK3DEditorHost::ExitProgram() { std::exit(0); }

void CUIK3DEditorHost::DeleteObjects(QzObjectArray* objects, CUIKEditor* sender) {
    if (!objects) return;
    // The ids are collected before anything is deleted. Receivers of the notifications may change
    // the array passed in, such as a selection, and destroying one object may take others with it,
    // so neither the array nor its pointers can be relied on later.
    std::vector<QZ_ID> ids;
    for (objects->Reset(); !objects->EndOfList(); objects->Next())
        if (QzObject* o = objects->GetData()) ids.push_back(o->GetID());
    for (QZ_ID id : ids) {
        // Skips ids that went with an earlier object or stood in the array twice, so no
        // notification is sent for them again.
        if (!QzGetObject(id)) continue;
        // Sent while the id can still be looked up, so editors can remove the object from their
        // lists. ObjectsDeleted follows the destruction, when the id serves only as a number.
        SendUINotification(UINotify::ObjectDeleting, sender, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
        QzDestroyObject(id);
        SendUINotification(UINotify::ObjectsDeleted, sender, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
    }
}

namespace {

// The application's profile: its own when it has set its registry key,
// else the same key reached directly.
constexpr const char* kCompany = "Quendral";
// Part of the registry path together with the company name, both in DirectProfile and in
// TakeProfileValue. Changing either would leave previously saved settings out of reach.
constexpr const char* kProduct = "Zelk 1.0";

// An application object without a registry key counts as none, and callers then use DirectProfile.
CWinApp* ProfileApp() {
    CWinApp* app = AfxGetApp();
    return app && app->m_pszRegistryKey ? app : nullptr;
}

RegistryProfile DirectProfile() {
    RegistryProfile p(kProduct);
    p.SetRegistryKey(kCompany);
    return p;
}

}  // namespace

void CUIK3DEditorHost::WriteProfileInt(const char* section, const char* key, int value) {
    if (CWinApp* app = ProfileApp())
        app->WriteProfileInt(section, key, value);
    else
        DirectProfile().WriteProfileInt(section, key, value);
}

int CUIK3DEditorHost::GetProfileInt(const char* section, const char* key, int fallback) {
    if (CWinApp* app = ProfileApp()) return static_cast<int>(app->GetProfileInt(section, key, fallback));
    return static_cast<int>(DirectProfile().GetProfileInt(section, key, fallback));
}

std::string CUIK3DEditorHost::GetProfileString(const char* section, const char* key, const char* fallback) {
    if (CWinApp* app = ProfileApp()) return static_cast<const char*>(app->GetProfileString(section, key, fallback));
    return DirectProfile().GetProfileString(section, key, fallback);
}

void CUIK3DEditorHost::WriteProfileString(const char* section, const char* key, const char* value) {
    if (CWinApp* app = ProfileApp())
        app->WriteProfileString(section, key, value);
    else
        DirectProfile().WriteProfileString(section, key, value);
}

// Reads a number once: a value that was taken is deleted, so the next call returns false. *value
// is written only on success, and a missing key or value leaves it as the caller set it.
bool CUIK3DEditorHost::TakeProfileValue(const char* section, const char* key, int* value) {
    if (!section || !key || !value) return false;
    const std::string path = std::string("Software\\") + kCompany + "\\" + kProduct + "\\" + section;
    HKEY k = nullptr;
    // Full access is asked for because the value is deleted through the same handle.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return false;
    // size goes in as the 4 bytes available and comes back as the bytes stored. A longer value
    // makes the query fail and a shorter one, say 2 bytes, fails the size test; both are left in
    // the registry.
    DWORD type = 0, size = sizeof(std::int32_t);
    std::int32_t read = 0;
    const bool taken =
        RegQueryValueExA(k, key, nullptr, &type, reinterpret_cast<LPBYTE>(&read), &size) == ERROR_SUCCESS &&
        size == sizeof read;
    if (taken) {
        *value = read;
        RegDeleteValueA(k, key);
    }
    RegCloseKey(k);
    return taken;
}

int CUIK3DEditorHost::OpenSetupEditor(const char* name, std::uint32_t, std::uint32_t, QzObject*, QzObject*, int,
                                      CUIKObject*) {
    // Without the application's setup editors the named editor's view is
    // only brought forward.
    ShowEditorView(name, nullptr);
    return 0;
}

std::string CUIK3DEditorHost::ClassDisplayName(int classId) {
    const char* text = QzClassIDToString(classId);
    return text ? text : "Object";
}

std::string CUIK3DEditorHost::ObjectClassDisplayName(QzObject* object) {
    if (!object) return "None";
    const int cid = object->GetClassID();
    // Only plain 3D entities are named by their flags, with 0x2 tested first. The target of a
    // light or camera gets the name of the target light or target camera class. Lights are named
    // by type, and an unknown type falls through to the class name.
    if (cid == QZCID_3DENTITY) {
        const std::uint32_t flags = static_cast<Qz3dEntity*>(object)->GetFlags();
        if (flags & 0x2) return "Frame";
        if (flags & 0x100) return ClassDisplayName(QZCID_TARGETLIGHT);
        if (flags & 0x200) return ClassDisplayName(QZCID_TARGETCAMERA);
    } else if (QzIsChildClassOf(object, QZCID_LIGHT)) {
        switch (static_cast<QzLight*>(object)->GetType()) {
        case WYLIGHT_POINT:
            return "Point Light";
        case WYLIGHT_SPOT:
            return "Spot Light";
        case WYLIGHT_DIRECTIONAL:
            return "Directional Light";
        case WYLIGHT_PARALLEL:
            return "Parallel Light";
        default:
            break;
        }
    }
    return ClassDisplayName(cid);
}

std::string CUIK3DEditorHost::ObjectDisplayName(QzObject* object) {
    if (!object) return "";
    if (const char* name = object->GetName()) return name;
    // An unnamed object is shown as its class name with the id in hexadecimal, so id 255 adds _ff.
    // An underscore, eight digits and the closing zero need 10 of the 16 bytes.
    char id[16];
    std::snprintf(id, sizeof id, "_%x", static_cast<unsigned>(object->GetID()));
    return ClassDisplayName(object->GetClassID()) + id;
}

QzBehavior* CUIK3DEditorHost::GetFirstShownScript(QzBeObject* object) {
    if (!object || !QzIsChildClassOf(object, QZCID_BEOBJECT)) return nullptr;
    // Empty script slots are passed over, so the result can come from a later index than 0; null
    // means that no script was found.
    for (int i = 0; i < object->GetScriptCount(); ++i)
        if (QzBehavior* script = object->GetScript(i)) return script;
    return nullptr;
}

bool CUIK3DEditorHost::EndDrag(CUIKEntitySet** set, CUIKObject** source) {
    CUIKMainWindow* main = GetHost()->GetMainWindow();
    // Both results are cleared before the window is looked up, so the caller does not read old
    // pointers when there is no main window. Either argument may be null.
    if (set) *set = nullptr;
    if (source) *source = nullptr;
    if (!main) return false;
    return main->EndDrag(set, source, nullptr) == 1;
}

std::string CUIK3DEditorHost::GetBitmapDirectory() { return gBitmapDirectory; }
void CUIK3DEditorHost::SetBitmapDirectory(const char* folder) { gBitmapDirectory = folder ? folder : ""; }
