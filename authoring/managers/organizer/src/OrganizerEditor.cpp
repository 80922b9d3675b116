// The organizer editor: creating databases on disk, opening them in views,
// and the profile list of the open ones.
#include <cstdio>
#include <string>

#include "sys/files.h"
#include "sys/paths.h"
#include "Qz2/QzClassTable.h"
#include "mfc/afxwin.h"
#include "managers/organizer/Organizer.h"
#include "uikit/UIKEditorRegistry.h"

namespace {

CUIKEditor* MakeOrganizer() { return new OrganizerEditor(nullptr, nullptr); }
// Constructed during static initialisation, so the name and its maker are handed over before main
// runs.
CUIKEditorRegistration gRegistration(kOrganizerName, &MakeOrganizer);

// The database folder of a ".rsc" path: the path less its last four
// characters, whatever they are.
std::string FolderOf(const std::string& rscPath) {
    // "db/walk.rsc" gives "db/walk". Four characters or fewer give an empty string, which the
    // callers here rule out first.
    return rscPath.size() > 4 ? rscPath.substr(0, rscPath.size() - 4) : std::string();
}

// The folder text starts with "/" and is appended directly to the database folder; the id goes
// into that folder's marker file.
struct ClassFolder {
    const char* folder;
    int classId;
};
// The class folders of a new data database, in creation order.
const ClassFolder kClassFolders[] = {
    {"/2D Sprites", 28},  {"/Behaviors", 8},   {"/Characters", 40}, {"/Characters/Animations", 16},
    {"/3D Entities", 33}, {"/3D Sprites", 37}, {"/Textures", 31},   {"/Sounds", 24},
};

}  // namespace

OrganizerEditor::OrganizerEditor(CUIKEntitySet* editedEntities, CUIKWindow* window)
    : CUIKEditor(kOrganizerEditorGuid, editedEntities, window) {
    SetClassID(kOrganizerEditorClassId);
    SetName(kOrganizerName);
    SetUnique(1);
    SetIndestructible(1);
}

OrganizerEditor::~OrganizerEditor() = default;

BuildingBlocksView* OrganizerEditor::CreateBuildingBlocksView() {
    auto* view = new BuildingBlocksView(this, nullptr, 0);
    GetViews()->AddTail(view);
    return view;
}

// The view is created without a window, and both checks come first so that a refused path leaves
// no view behind. The type must be set before the view's InitializeView runs, because that picks
// the list style and the watcher's content rules from it.
ResourceDatabaseView* OrganizerEditor::AddResourceDatabase(const std::string& rscPath, int type) {
    // Refuses paths a 4-character cut would empty: they name no folder.
    if (rscPath.size() <= 4) return nullptr;
    if (!zsys::FileExists(rscPath.c_str())) return nullptr;
    auto* view = new ResourceDatabaseView(this, nullptr, 0);
    GetViews()->AddTail(view);
    view->SetDatabaseType(type);
    view->Open(FolderOf(rscPath), zsys::PathFileName(rscPath.c_str()));
    return view;
}

// The result is decided by the .rsc file, not by the folder: CreateDirectory also fails when the
// folder exists already, and that is accepted. Opening with "w" empties an existing .rsc file.
int OrganizerEditor::CreateBehaviorDatabase(const std::string& rscPath) {
    if (rscPath.size() <= 4) return 0;
    CreateDirectory(FolderOf(rscPath).c_str(), nullptr);
    std::FILE* f = zsys::FileOpen(rscPath.c_str(), "w");
    if (!f) return 0;
    std::fprintf(f, "%s\n", kRscHeader);
    std::fclose(f);
    return 1;
}

// A data database is a behavior database plus the class folders. The 1 returned stands for the
// .rsc file; folder and marker results are not part of it.
int OrganizerEditor::CreateDataDatabase(const std::string& rscPath) {
    if (!CreateBehaviorDatabase(rscPath)) return 0;
    const std::string folder = FolderOf(rscPath);
    for (const ClassFolder& c : kClassFolders) {
        // CreateDirectory makes one level at a time, so the table has to list "/Characters" before
        // "/Characters/Animations".
        CreateDirectory((folder + c.folder).c_str(), nullptr);
        WriteClassMarker(folder + c.folder, c.classId);
    }
    return 1;
}

// Writes the id on the first line and the class name on the second. ReadClassMarker reads back
// just the leading number, so the id must stay first.
void OrganizerEditor::WriteClassMarker(const std::string& folder, int classId) {
    std::FILE* f = zsys::FileOpen((folder + "/_zelk.dir").c_str(), "w");
    if (!f) return;
    const char* name = QzClassIDToString(static_cast<QZ_CLASSID>(classId));
    // A class without a name gives an empty second line; passing null to "%s" would be undefined.
    std::fprintf(f, "%d\n%s\n", classId, name ? name : "");
    std::fclose(f);
}

void OrganizerEditor::SaveDatabaseList() {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    app->WriteProfileInt(kUIKResourceSection, "DbCount", GetViewCount() - 1);
    int index = 0;
    for (int i = 0; i < GetViewCount(); ++i) {
        auto* view = dynamic_cast<ResourceDatabaseView*>(GetView(i));
        if (!view || view->GetClassID() != kResourceDatabaseViewClassId) continue;
        // index moves on for database views alone, so the sections have no gaps. With one other
        // view and two databases, DbCount is 2 and the sections end in 0 and 1.
        CString section;
        section.Format("%s\\%d", kUIKResourceSection, index++);
        app->WriteProfileInt(section, "Type", view->GetDatabaseType());
        app->WriteProfileString(section, "File", view->GetRscPath().c_str());
    }
}

// Null is caught here because a std::string cannot be built from it. The explicit std::string
// selects the other overload; passing file itself would call this function again without end.
CUIKView* OrganizerEditor::AddResourceDatabase(const char* file, int type) {
    return file ? AddResourceDatabase(std::string(file), type) : nullptr;
}

// As above, the conversion to std::string is what leads to the working overload.
int OrganizerEditor::CreateBehaviorDatabase(const char* path) {
    return path ? CreateBehaviorDatabase(std::string(path)) : 0;
}

int OrganizerEditor::CreateDataDatabase(const char* path) { return path ? CreateDataDatabase(std::string(path)) : 0; }
