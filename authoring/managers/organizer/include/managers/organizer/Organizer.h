// The organizer ("Organizer"): the permanent editor behind the organizer
// pane, with its catalogue of building blocks ("Building Blocks") and one
// view per open resource database.
//
// A resource database is a ".rsc" text file and the folder of the same name
// beside it (the path less its last four characters). A data database holds
// class folders, each named by a marker file "_zelk.dir" (class id, class
// name); image and sound folders become search paths of the engine. A
// behavior database lists its script files with their description side
// files.
//
// Each database view runs one folder watcher on a thread of its own: it only
// waits on change notifications and a wake event and posts 1245 (files of
// the shown folder changed) and 1244 (folders below the database changed) to
// the view's window; every update happens on the GUI thread.
//
// On this 64-bit build the list items' data words hold pointers to their
// description records, and tree items' data words a class id.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Qz2/QzTypes.h"
#include "host/PermanentEditors.h"
#include "managers/common/ManagerViews.h"
#include "sys/wintypes.h"
#include "uikit/UIKEditor.h"

class BehaviorDescription;
class CImageList;
class CListCtrl;
class CTreeCtrl;
class QzObjectArray;
class QzObjectDeclaration;
class BuildingBlocksView;
class ResourceDatabaseView;
struct _TREEITEM;

constexpr std::uint32_t kOrganizerEditorClassId = 0xC0000019u;
constexpr std::uint32_t kBuildingBlocksViewClassId = 0xC0000027u;
constexpr std::uint32_t kResourceDatabaseViewClassId = 0xC0000101u;
constexpr QzGUID kOrganizerEditorGuid{0x7B18424Du, 0x6CCF71C3u};
constexpr const char* kOrganizerName = "Organizer";
constexpr const char* kBuildingBlocksViewName = "Building Blocks";
constexpr const char* kResourceDatabaseViewName = "Zelk Resources";

// Database types.
enum : int { RESOURCE_DB_BEHAVIOR = 1, RESOURCE_DB_DATA = 2 };

// What the watcher posts to the view's window.
constexpr UINT kOrganizerRebuildTreeMessage = 1244;
constexpr UINT kOrganizerUpdateListMessage = 1245;
// Controls of both views.
constexpr UINT kOrganizerTreeId = 2;
constexpr UINT kOrganizerListId = 3;
// The first line of every ".rsc" file.
constexpr const char* kRscHeader = "Zelk RSC File 1.0";

// ------------------------------------------------------------------ database view

class ResourceDatabaseView : public ManagerView {
public:
    ResourceDatabaseView(CUIKEditor* organizer, CUIKWindow* window = nullptr, unsigned flags = 0);
    ~ResourceDatabaseView() override;

    int InitializeView() override;
    LRESULT HandleMessage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The database.
    void Open(const std::string& databaseFolder, const std::string& rscFileName);
    int GetDatabaseType() const { return type_; }
    void SetDatabaseType(int type) { type_ = type; }
    std::string GetRscPath() const { return folder_ + ".rsc"; }
    const std::string& GetDatabaseFolder() const { return folder_; }
    const std::string& GetRscFileName() const { return rscFileName_; }

    // Tree and list.
    void RefreshFolderTree();
    void AddFolderTree(const std::string& folderPath, _TREEITEM* parent, int sortChildren);
    void FillFileList();
    int AddFileItem(const std::string& fileName);
    int BeginDragFiles(int item);
    void ClearFileList();
    void LayoutControls();
    // The position of the extension in the file-type table, -1 when absent.
    int FindFileType(const char* extension) const;
    const std::vector<std::string>& GetFileTypes() const { return fileTypes_; }
    const std::vector<int>& GetFileTypeIcons() const { return fileTypeIcons_; }
    std::string GetShownFolderPath();
    std::string GetDatabaseFolderPath();
    std::string GetRelativePath(_TREEITEM* item);
    int HasChildFolder(_TREEITEM* item, const std::string& name);
    void AddNewSubfolders(_TREEITEM* item, const std::string& folderPath);
    // The list's sort callback over two description records.
    static int CALLBACK CompareFileItems(LPARAM first, LPARAM second, LPARAM key);
    void SortByColumn(int column);
    // The help page of a list item (a behavior database only): shown in the
    // online reference; the page's path, empty when nothing was shown.
    std::string OpenHelpPage(int item);
    CTreeCtrl* GetTree() const { return tree_; }
    CListCtrl* GetList() const { return list_; }
    _TREEITEM* GetShownItem() const { return shown_; }
    void SetShownItem(_TREEITEM* item);
    int GetSortKey() const { return sortKey_; }
    // The real name on disk of a folder item (items show it lower-cased).
    std::string GetFolderName(_TREEITEM* item) const;

    // The watcher and the updates it asks for.
    static DWORD WINAPI WatchFolders(void* view);
    int UpdateFileList();
    void RebuildFolderTree();
    void WakeWatcher();
    void StopWatcher();
    int IsWatcherRunning();
    // 1 once the watcher watches the paths the view shows now.
    int IsWatchingShownFolder();

private:
    void BuildFileTypes();
    void DeleteItemAndBelow(_TREEITEM* item);
    void ForgetNames(_TREEITEM* item);
    void StorePaths();
    int ItemClass(_TREEITEM* item) const;
    // The files of a folder item: those its tree walk found while the folder
    // is unchanged since, else read again.
    const std::vector<std::string>& FolderFiles(_TREEITEM* item, const std::string& folderPath);

    int type_ = 0;
    std::string folder_;
    std::string rscFileName_;
    int treeWidth_ = 150;
    CTreeCtrl* tree_ = nullptr;
    CListCtrl* list_ = nullptr;
    CImageList* fileImages_ = nullptr;
    std::vector<std::string> fileTypes_;
    std::vector<int> fileTypeIcons_;
    _TREEITEM* shown_ = nullptr;
    int sortKey_ = 0;
    std::map<_TREEITEM*, std::string> names_;
    // What the tree walk found in each folder besides its subfolders, with
    // the folder's change stamp then (0: too fresh to trust).
    struct WalkedFiles {
        std::int64_t stamp = 0;
        std::vector<std::string> names;
    };
    std::map<_TREEITEM*, WalkedFiles> walked_;
    // Whether a listed row may hold a description record to free.
    bool listRecords_ = false;

    // Shared with the watcher.
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    std::atomic<int> stop_{0};
    std::mutex lock_;
    HANDLE wake_ = nullptr;        // under lock_
    std::string watchedShown_;     // under lock_
    std::string watchedDatabase_;  // under lock_
    HWND post_ = nullptr;          // under lock_
    unsigned pathsChanged_ = 0;    // under lock_: counts the changes of the two paths
    unsigned pathsWatched_ = ~0u;  // under lock_: the count the watcher armed on
};

// ------------------------------------------------------------------ building blocks

class BuildingBlocksView : public ManagerView {
public:
    BuildingBlocksView(CUIKEditor* organizer, CUIKWindow* window = nullptr, unsigned flags = 0);
    ~BuildingBlocksView() override;

    int InitializeView() override;
    LRESULT HandleMessage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;

    void BuildCatalogue();
    void FillBlockList(QzObjectArray* blocks);
    int BeginDragBlocks(int item);
    void LayoutControls();
    void SortByColumn(int column);
    // The help page of a category name or a block name; its path.
    std::string OpenHelpPage(const char* name);
    static int CompareDeclarations(const void* first, const void* second);
    static int CALLBACK CompareBlocks(LPARAM firstId, LPARAM secondId, LPARAM key);
    // Main: the text before the first "/", sub: the rest; each cut to 511
    // characters.
    static void SplitCategory(const char* category, std::string* main, std::string* sub);
    CTreeCtrl* GetTree() const { return tree_; }
    CListCtrl* GetList() const { return list_; }
    int GetSortKey() const { return sortKey_; }

private:
    void ClearCatalogue();

    int treeWidth_ = 150;
    CTreeCtrl* tree_ = nullptr;
    CListCtrl* list_ = nullptr;
    CImageList* icons_ = nullptr;
    std::vector<QzObjectArray*> categories_;
    int sortKey_ = 0;
};

class OrganizerEditor : public CUIKEditor, public CUIKOrganizerServices {
public:
    OrganizerEditor(CUIKEntitySet* editedEntities = nullptr, CUIKWindow* window = nullptr);
    ~OrganizerEditor() override;

    int ReceiveNotification(CUIKNotification*) override { return 0; }
    // The organizer offers no view by name: the application creates the
    // catalogue itself at start and the database views come from databases.
    CUIKView* CreateView(CUIKString) override { return nullptr; }
    int FirstAvailableViewName(CUIKString*) override { return 0; }
    int NextAvailableViewName(CUIKString*) override { return 0; }
    int AvailableView() override { return 0; }

    // Null when nothing exists at exactly that path.
    ResourceDatabaseView* AddResourceDatabase(const std::string& rscPath, int type);
    static int CreateBehaviorDatabase(const std::string& rscPath);
    static int CreateDataDatabase(const std::string& rscPath);
    static void WriteClassMarker(const std::string& folder, int classId);
    void SaveDatabaseList();

    // CUIKOrganizerServices
    BuildingBlocksView* CreateBuildingBlocksView() override;
    CUIKView* AddResourceDatabase(const char* file, int type) override;
    int CreateBehaviorDatabase(const char* path) override;
    int CreateDataDatabase(const char* path) override;
    void SaveResourceDatabases() override { SaveDatabaseList(); }
};

// The help page the organizer shows: pauses a playing composition, shows the
// online reference in the organizer pane and sends it the page (11).
void ShowReferencePage(CUIKObject* sender, const std::string& page);
// "<app>/<doc>/Behaviors/nodoc.html".
std::string NoDocumentationPage();
