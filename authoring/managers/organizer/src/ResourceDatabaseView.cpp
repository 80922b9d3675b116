// The view of one resource database: its folder tree, the file list of the
// shown folder, the file-type table, sorting, help pages and file drags.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "sys/files.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzSoundManager.h"
#include "host/DroppedFiles.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "host/Notifications.h"
#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"
#include "OrganizerPanes.h"
#include "managers/common/ManagerViews.h"
#include "managers/organizer/Organizer.h"
#include "schematic/model/BehaviorDescription.h"
#include "sys/kernel.h"
#include "sys/sync.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKWindow.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    // The cast keeps characters above 127 from reaching tolower as negative values, which is
    // undefined.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Compared in place: the file-type look-up runs once per listed file.
bool SameText(const std::string& a, const std::string& b) {
    // Equal sizes are required first, which spares the character comparison for most pairs of
    // different length.
    return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The text after the last "." of a name; a "." in first position does not
// count. Empty when none.
std::string ExtensionOf(const std::string& name) {
    // "walk.qsc" gives "qsc" and "a.b.c" gives "c"; ".qsc", "walk" and "walk." give an empty text.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

// A stamp younger than this is not trusted: a change within the file
// system's clock tick after a walk would leave the folder's stamp as it was.
constexpr std::chrono::seconds kTrustedStampAge{2};

// A folder's change stamp (its last write, renewed by every file added,
// removed or renamed in it), 0 when unreadable or too fresh to trust.
std::int64_t FolderStamp(const std::string& folder) {
    std::error_code ec;
    const fs::file_time_type written = fs::last_write_time(zsys::NativePath(folder.c_str()), ec);
    // A folder written 1 second ago gives 0, one written 5 seconds ago gives its stamp. A write
    // time in the future has a negative age and also gives 0. The error_code overload reports an
    // unreadable folder without throwing.
    if (ec || fs::file_time_type::clock::now() - written < kTrustedStampAge) return 0;
    return static_cast<std::int64_t>(written.time_since_epoch().count());
}

// A folder's entries as the disk orders them; none when it cannot be read.
std::vector<zsys::FolderItem> FolderItems(const std::string& folder) {
    std::vector<zsys::FolderItem> items;
    zsys::ReadFolder(folder.c_str(), &items);
    return items;
}

// A folder entry the tree takes: its title (the name up to its last ".") is
// neither empty nor ".".
bool IsListedFolderName(const std::string& name) {
    // "models.old" has the title "models" and is taken. "." and ".git" have an empty title and
    // ".." has the title ".", so all three are refused; taking "." or ".." would make the tree
    // walk recurse without end.
    const std::size_t dot = name.rfind('.');
    const std::string title = dot == std::string::npos ? name : name.substr(0, dot);
    return !title.empty() && title != ".";
}

// The class id a folder's marker names, 0 without one.
int ReadClassMarker(const std::string& folder) {
    std::FILE* f = zsys::FileOpen((folder + "/_zelk.dir").c_str(), "r");
    if (!f) return 0;
    int id = 0;
    // A marker that does not start with a number counts the same as no marker.
    if (std::fscanf(f, "%d", &id) != 1) id = 0;
    std::fclose(f);
    return id;
}

}  // namespace

// ------------------------------------------------------------------ help pages

std::string NoDocumentationPage() {
    return std::string(GetHost()->GetApplicationDirectory()) + "/" +
           std::string(GetHost()->GetDocumentationDirectory()) + "/Behaviors/nodoc.html";
}

void ShowReferencePage(CUIKObject* sender, const std::string& page) {
    if (GetHost()->IsPlaying()) QzPause();
    GetHost()->ShowEditorView("HTML Editor", "Online Reference", 1, -1);
    // The notification carries a pointer into the caller's string, valid no longer than page
    // lives.
    SendUINotification(UINotify::ShowReferencePage, sender, const_cast<char*>(page.c_str()));
}

// ------------------------------------------------------------------ view

ResourceDatabaseView::ResourceDatabaseView(CUIKEditor* organizer, CUIKWindow* window, unsigned)
    : ManagerView(organizer, window, kResourceDatabaseViewClassId, kResourceDatabaseViewName) {}

// The thread must have ended before anything else goes, since it uses the view's lock and paths.
// Next the records are freed, while the list can still be asked for them, and the image list goes
// after the control that draws from it.
ResourceDatabaseView::~ResourceDatabaseView() {
    StopWatcher();
    if (thread_) {
        ::WaitForSingleObject(thread_, INFINITE);
        ::CloseHandle(thread_);
        thread_ = nullptr;
    }
    if (list_) ClearFileList();
    DestroyManagerControl(list_);
    DestroyManagerControl(tree_);
    delete fileImages_;
    fileImages_ = nullptr;
}

void ResourceDatabaseView::Open(const std::string& databaseFolder, const std::string& rscFileName) {
    folder_ = databaseFolder;
    rscFileName_ = rscFileName;
    // "walk.rsc" names the view "walk". The shortened string is a temporary that lives until this
    // statement ends.
    SetName(rscFileName.size() > 4 ? rscFileName.substr(0, rscFileName.size() - 4).c_str() : "");
    // The content beyond its header means nothing yet: it is read and let go.
    if (std::FILE* f = zsys::FileOpen(GetRscPath().c_str(), "r")) {
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        // ftell gives -1 on failure, so both that and an empty file skip the read.
        if (size > 0) {
            std::string buffer(static_cast<std::size_t>(size) + 1, '\0');
            const std::size_t read = std::fread(buffer.data(), 1, static_cast<std::size_t>(size), f);
            // Ends the text at the bytes really read: in text mode fread may deliver fewer than
            // the size ftell gave.
            buffer[read] = 0;
        }
        std::fclose(f);
    }
}

// Needs a window, and does nothing once tree_ exists, so a second call cannot build the controls
// twice. The order matters: file types come before the first list fill, and the paths and post_
// are set before the watcher thread starts.
int ResourceDatabaseView::InitializeView() {
    CUIKWindow* w = GetWindow();
    if (!w || !w->GetWnd() || tree_) return 0;
    CWnd* wnd = w->GetWnd();
    treeWidth_ = 150;
    RECT c{0, 0, 0, 0};
    wnd->GetClientRect(&c);
    AddOrganizerStrip(w, c);
    // A data database starts as a plain sorted name list, a behavior database as a report with
    // columns.
    const bool data = type_ == RESOURCE_DB_DATA;
    CreateOrganizerPanes(wnd, c, treeWidth_,
                         data ? (LVS_LIST | LVS_SORTASCENDING | LVS_SHOWSELALWAYS) : (LVS_REPORT | LVS_SHOWSELALWAYS),
                         data ? 0 : (LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP), &tree_, &list_);
    tree_->SetImageList(GetSmallImageList(), TVSIL_NORMAL);
    InsertOrganizerColumns(list_, {{"Behavior Name", 125, LVCFMT_LEFT},
                                   {"Applies to", 60, LVCFMT_LEFT},
                                   {"Description", 250, LVCFMT_LEFT},
                                   {"Version", 30, LVCFMT_CENTER},
                                   {"Author", 100, LVCFMT_LEFT}});
    // BuildFileTypes adds one image per file type to this list, so it has to exist, and be empty,
    // before that call.
    fileImages_ = new CImageList;
    fileImages_->Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 10);
    BuildFileTypes();
    list_->SetImageList(fileImages_, LVSIL_SMALL);
    RefreshFolderTree();
    {
        // Set before the thread is created, so its first change already has a window to post to.
        std::lock_guard<std::mutex> guard(lock_);
        post_ = wnd->GetSafeHwnd();
    }
    thread_ = ::CreateThread(nullptr, 0, &ResourceDatabaseView::WatchFolders, this, 0, &threadId_);
    return 0;
}

// Fills the table that decides which files can be listed. Position i means the same type in
// fileTypes_, fileTypeIcons_ and the image list, because AddFileItem uses one index both as the
// type and as the row's image.
void ResourceDatabaseView::BuildFileTypes() {
    fileTypes_.clear();
    fileTypeIcons_.clear();
    auto add = [&](const std::string& type, UINT icon) {
        fileTypes_.push_back(type);
        fileTypeIcons_.push_back(static_cast<int>(icon));
        if (fileImages_)
            if (CUIKGDIManager* gdi = GetHost()->GetGDIManager()) gdi->AddModuleIconOrDefault(*fileImages_, icon, 16);
    };
    // Asked for plugin extensions alone. Sound formats and the fixed table may name the same
    // extension twice; FindFileType returns the first match, so the sound format's row is the one
    // used.
    auto known = [&](const std::string& type) {
        return std::any_of(fileTypes_.begin(), fileTypes_.end(),
                           [&](const std::string& t) { return SameText(t, type); });
    };
    // The shell gives no icons here: every row takes its program icon.
    if (QzSoundManager* sound = QzGetSoundManager())
        for (int i = 0; i < sound->GetSupportedFileFormatCount(); ++i)
            if (const char* format = sound->GetSupportedFileFormat(i)) add(format, 128);
    const std::pair<const char*, UINT> fixed[] = {{"mid", 15},  {"qob", 394}, {"qsc", 538}, {"3ds", 395},
                                                  {"x", 396},   {"avi", 398}, {"tga", 398}, {"pcx", 398},
                                                  {"bmp", 398}, {"jpg", 398}, {"dib", 398}};
    for (const auto& [type, icon] : fixed) add(type, icon);
    for (const std::string& ext : LoadPluginExtensions())
        if (!known(ext)) add(ext, 213);
}

// Returns the index of the type, or -1 for an extension that is not in the table, which keeps the
// file out of the list.
int ResourceDatabaseView::FindFileType(const char* extension) const {
    if (!extension) return -1;
    for (std::size_t i = 0; i < fileTypes_.size(); ++i)
        if (SameText(fileTypes_[i], extension)) return static_cast<int>(i);
    return -1;
}

void ResourceDatabaseView::LayoutControls() {
    CUIKWindow* w = GetWindow();
    if (!w || !w->GetWnd()) return;
    LayoutOrganizerPanes(w, tree_, list_, treeWidth_);
    Redraw();
}

// ------------------------------------------------------------------ paths

std::string ResourceDatabaseView::GetFolderName(HTREEITEM item) const {
    // The tree shows titles in lower case, so the spelling on disk is kept in this map and paths
    // are built from it. An unknown handle gives an empty name.
    auto it = names_.find(item);
    return it == names_.end() ? std::string() : it->second;
}

// The class id was stored as the item's data when AddFolderTree inserted it; 0 means no marker, no
// item or no tree.
int ResourceDatabaseView::ItemClass(HTREEITEM item) const {
    return item && tree_ ? static_cast<int>(tree_->GetItemData(item)) : 0;
}

// Empty before the controls exist and after StopWatcher has set the flag. Callers read that as
// having no database, so RebuildFolderTree and UpdateFileList then clear instead of reading the
// disk.
std::string ResourceDatabaseView::GetDatabaseFolderPath() {
    if (!tree_ || !list_ || stop_.load()) return {};
    return folder_;
}

// Climbs from the item to the root and puts each name in front. For b below a below the root the
// path grows from "b" to "a/b"; the root is left out, so its own path is empty.
std::string ResourceDatabaseView::GetRelativePath(HTREEITEM item) {
    if (!tree_ || !item) return {};
    std::string path;
    for (HTREEITEM at = item; at && tree_->GetParentItem(at); at = tree_->GetParentItem(at))
        path = path.empty() ? GetFolderName(at) : GetFolderName(at) + "/" + path;
    return path;
}

// Empty when no folder is shown. For the root the relative part is empty, so the path ends in "/".
std::string ResourceDatabaseView::GetShownFolderPath() {
    std::string base = GetDatabaseFolderPath();
    if (base.empty() || !shown_) return {};
    return base + "/" + GetRelativePath(shown_);
}

// Both paths are worked out before the lock is taken, as they need the controls and not the lock.
// They change together with the counter, which is how the watcher tells that its copy has become
// old.
void ResourceDatabaseView::StorePaths() {
    std::string shown = GetShownFolderPath();
    std::string database = GetDatabaseFolderPath();
    std::lock_guard<std::mutex> guard(lock_);
    watchedShown_ = shown;
    watchedDatabase_ = database;
    ++pathsChanged_;
}

// ------------------------------------------------------------------ tree

void ResourceDatabaseView::RefreshFolderTree() {
    if (!tree_) return;
    tree_->SetRedraw(FALSE);
    // A refresh builds the tree anew.
    shown_ = nullptr;
    // Runs while the rows still exist, since the records hang on them.
    ClearFileList();
    tree_->DeleteAllItems();
    // Both maps are keyed by item handles, which die with the items. An entry left behind could be
    // found again if the control reused the handle for another folder.
    names_.clear();
    walked_.clear();
    AddFolderTree(folder_, nullptr, 1);
    tree_->SortChildren(TVI_ROOT);
    HTREEITEM first = tree_->GetRootItem();
    if (first) tree_->Expand(first, TVE_EXPAND);
    // Fills the list and hands the new path to the watcher; with no root item it leaves the list
    // empty.
    SetShownItem(first);
    tree_->SetRedraw(TRUE);
    tree_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

// Inserts the folder and then calls itself for the folders in it, so one call on the database
// folder builds the whole tree. The marker is read first because the class id decides both the
// icon and the search paths. If the item cannot be inserted, everything below it is left out too.
void ResourceDatabaseView::AddFolderTree(const std::string& folderPath, HTREEITEM parent, int sortChildren) {
    if (!tree_) return;
    int classId = 0;
    if (type_ == RESOURCE_DB_DATA) {
        classId = ReadClassMarker(folderPath);
        // Folders whose marker has one of these ids join the engine's image search paths; the ids
        // in the next line do the same for sounds. In the table for new databases 31 is
        // "/Textures", 28 "/2D Sprites", 37 "/3D Sprites" and 24 "/Sounds".
        if (classId == 31 || classId == 28 || classId == 37) QzAddImageSearchPath(folderPath.c_str());
        if (classId == 24 || classId == 25 || classId == 26) QzAddSoundSearchPath(folderPath.c_str());
    }
    const std::size_t sep = folderPath.find_last_of("/\\");
    // "db/walk" gives "walk". A path without a separator, or with its last one in first position,
    // gives an empty name.
    const std::string name = sep == std::string::npos || sep == 0 ? std::string() : folderPath.substr(sep + 1);
    int icon = 38;
    if (classId != 0) {
        icon = ClassIDToIconIndex(static_cast<QZ_CLASSID>(classId));
        // Index 20 is replaced by 38, the icon of a folder without a class.
        if (icon == 20) icon = 38;
    }
    HTREEITEM item =
        tree_->InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, Lower(name).c_str(), icon, icon, 0,
                          0, static_cast<LPARAM>(classId), parent ? parent : TVI_ROOT, TVI_LAST);
    if (!item) return;
    names_[item] = name;
    // The one walk of the folder: its files are kept for its list.
    WalkedFiles& files = walked_[item];
    // Taken before the folder is read. A change during the walk then leaves a newer stamp on disk
    // than the one kept, and FolderFiles reads the folder again. The reference is held across the
    // recursive calls, which add to walked_, so that container must keep references valid on
    // insertion, as std::map and std::unordered_map do.
    files.stamp = FolderStamp(folderPath);
    for (zsys::FolderItem& entry : FolderItems(folderPath)) {
        if (!entry.folder) {
            // The entries belong to a temporary list that lives as long as the loop, so the name
            // can be moved out instead of copied.
            files.names.push_back(std::move(entry.name));
            continue;
        }
        if (IsListedFolderName(entry.name)) AddFolderTree(folderPath + "/" + entry.name, item, sortChildren);
    }
    if (sortChildren) tree_->SortChildren(item);
}

// The item may be null, which empties the list. shown_ is set first because FillFileList derives
// the path, the class and the watcher's new target from it.
void ResourceDatabaseView::SetShownItem(HTREEITEM item) {
    shown_ = item;
    FillFileList();
}

// Looks at direct children, without regard to case, and compares the names kept from disk, not the
// titles in the tree.
int ResourceDatabaseView::HasChildFolder(HTREEITEM item, const std::string& name) {
    if (!tree_ || !item) return 0;
    for (HTREEITEM child = tree_->GetChildItem(item); child; child = tree_->GetNextSiblingItem(child))
        if (SameText(GetFolderName(child), name)) return 1;
    return 0;
}

// Adds what the disk has and the tree lacks, each new folder with all its subfolders. Items whose
// folder is gone are not handled here; RebuildFolderTree drops those.
void ResourceDatabaseView::AddNewSubfolders(HTREEITEM item, const std::string& folderPath) {
    int added = 0;
    for (const zsys::FolderItem& entry : FolderItems(folderPath)) {
        if (!entry.folder || !IsListedFolderName(entry.name) || HasChildFolder(item, entry.name)) continue;
        AddFolderTree(folderPath + "/" + entry.name, item, 1);
        added = 1;
    }
    if (added) tree_->SortChildren(item);
}

// Has to run before the item is deleted from the tree, since it finds the children through the
// control.
void ResourceDatabaseView::ForgetNames(HTREEITEM item) {
    names_.erase(item);
    walked_.erase(item);
    for (HTREEITEM child = tree_->GetChildItem(item); child; child = tree_->GetNextSiblingItem(child))
        ForgetNames(child);
}

void ResourceDatabaseView::DeleteItemAndBelow(HTREEITEM item) {
    ForgetNames(item);
    tree_->DeleteItem(item);
}

// ------------------------------------------------------------------ list

void ResourceDatabaseView::ClearFileList() {
    // May be called again on an empty list, as happens when WM_DESTROY is followed by the
    // destructor.
    if (!list_ || !list_->GetSafeHwnd()) return;
    // The rows go at once after: their records need no clearing one by one.
    if (listRecords_)
        for (int i = 0; i < list_->GetItemCount(); ++i)
            delete reinterpret_cast<BehaviorDescription*>(list_->GetItemData(i));
    // Set again by AddFileItem with the first record it stores. Code that puts a record on a row
    // must set it, or the record is not freed here.
    listRecords_ = false;
    list_->DeleteAllItems();
}

void ResourceDatabaseView::FillFileList() {
    // The old rows go and the new come with redraw off: the list is painted
    // once, when it is filled.
    const bool listed = list_ && list_->GetSafeHwnd();
    // Every way out from here on has to turn redraw on again, or the list stays frozen on screen.
    if (listed) list_->SetRedraw(FALSE);
    ClearFileList();
    // Stored before the wake, so the woken watcher copies the new paths and not the old ones. Both
    // calls take lock_, so this function must not be entered with it held.
    StorePaths();
    WakeWatcher();
    if (!shown_ || !list_) {
        if (listed) {
            list_->SetRedraw(TRUE);
            list_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
        }
        return;
    }
    const int classId = ItemClass(shown_);
    // The style follows the folder in a data database: a folder of class 8 has records to show in
    // columns and becomes a report, without the control's own sorting because CompareFileItems
    // orders it. Other folders get the name list, sorted by the control.
    if (type_ == RESOURCE_DB_DATA) {
        if (classId == 8)
            list_->ModifyStyle(LVS_TYPEMASK | LVS_SORTASCENDING | LVS_SORTDESCENDING, LVS_REPORT);
        else
            list_->ModifyStyle(LVS_TYPEMASK | LVS_SORTDESCENDING, LVS_LIST | LVS_SORTASCENDING);
    }
    // In a data database a folder without a class id shows no files, while a behavior database
    // needs no marker.
    if (classId != 0 || type_ == RESOURCE_DB_BEHAVIOR) {
        for (const std::string& name : FolderFiles(shown_, GetShownFolderPath())) {
            if (type_ == RESOURCE_DB_BEHAVIOR && !SameText(ExtensionOf(name), "qsc")) continue;
            AddFileItem(name);
        }
    }
    // sortKey_ holds the key of the last column clicked, so the chosen order carries over from
    // folder to folder.
    if (type_ == RESOURCE_DB_BEHAVIOR || (type_ == RESOURCE_DB_DATA && classId == 8))
        list_->SortItems(&ResourceDatabaseView::CompareFileItems, static_cast<DWORD_PTR>(sortKey_));
    list_->SetRedraw(TRUE);
    // Painted when the messages are next taken: stepping through folders
    // paints only the one the user stops on.
    list_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

// Reads the disk only if the kept names may be old. A stamp of 0 matches nothing, so a folder
// changed within the last two seconds is read at each call. The returned reference points into
// walked_ and holds until that entry is refilled or erased.
const std::vector<std::string>& ResourceDatabaseView::FolderFiles(HTREEITEM item, const std::string& folderPath) {
    const std::int64_t stamp = FolderStamp(folderPath);
    WalkedFiles& kept = walked_[item];
    if (stamp != 0 && kept.stamp == stamp) return kept.names;
    // This stamp was taken before the folder is read below, so a file added meanwhile shows up as
    // a difference at the next call.
    kept.stamp = stamp;
    kept.names.clear();
    for (zsys::FolderItem& entry : FolderItems(folderPath))
        if (!entry.folder) kept.names.push_back(std::move(entry.name));
    return kept.names;
}

// Adds one row and returns 1, or returns 0 for a file without an extension or of unknown type.
// UpdateFileList relies on that to tell whether the list changed.
int ResourceDatabaseView::AddFileItem(const std::string& fileName) {
    if (!list_) return 0;
    const std::string extension = ExtensionOf(fileName);
    if (extension.empty()) return 0;
    const int type = FindFileType(extension.c_str());
    if (type < 0) return 0;
    // Row 0 is asked for, but a sorting list may place the row elsewhere, so the index returned is
    // the one to use. The item data starts as 0, meaning no record.
    const int at = list_->InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, 0, fileName.c_str(), 0, 0, type, 0);
    if (at < 0) return 0;
    if (type_ == RESOURCE_DB_BEHAVIOR || ItemClass(shown_) == 8) {
        std::string script = GetShownFolderPath() + "/" + fileName;
        // The record reads the side file beside the script ("walk.qsc" gives
        // "walk.dsc").
        auto* record = new BehaviorDescription(script.c_str());
        if (record->Read()) {
            const char* cls = QzClassIDToString(static_cast<QZ_CLASSID>(record->classId));
            list_->SetItemText(at, 1, cls ? cls : "");
            list_->SetItemText(at, 2, record->description.c_str());
            char version[32];
            // "%g" drops trailing zeros: 1.0 is shown as "1" and 1.5 as "1.5".
            std::snprintf(version, sizeof version, "%g", static_cast<double>(record->version));
            list_->SetItemText(at, 3, version);
            list_->SetItemText(at, 4, record->author.c_str());
            // From here the row owns the record, and ClearFileList or UpdateFileList deletes it
            // with the row.
            list_->SetItemData(at, reinterpret_cast<DWORD_PTR>(record));
            listRecords_ = true;
        } else {
            // A script whose description cannot be read stays listed by its name alone, with item
            // data 0.
            delete record;
        }
    }
    return 1;
}

int CALLBACK ResourceDatabaseView::CompareFileItems(LPARAM first, LPARAM second, LPARAM key) {
    auto* a = reinterpret_cast<const BehaviorDescription*>(first);
    auto* b = reinterpret_cast<const BehaviorDescription*>(second);
    // An item without a record comes before one with.
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    return a->Compare(*b, static_cast<int>(key));
}

void ResourceDatabaseView::SortByColumn(int column) {
    // Maps the column clicked to the key Compare takes; the two part after column 1, so column 2,
    // the description, sorts by key 3.
    static const int kKeys[] = {0, 1, 3, 4, 5};
    if (column < 0 || column > 4 || !list_) return;
    // Remembered so that FillFileList sorts the next folder in the same way.
    sortKey_ = kKeys[column];
    list_->SortItems(&ResourceDatabaseView::CompareFileItems, static_cast<DWORD_PTR>(sortKey_));
}

std::string ResourceDatabaseView::OpenHelpPage(int item) {
    if (type_ != RESOURCE_DB_BEHAVIOR || !list_ || item < 0 || item >= list_->GetItemCount()) return {};
    std::string text = static_cast<const char*>(list_->GetItemText(item, 0));
    // Swaps the last three characters: "walk.qsc" becomes "walk." and then "walk.htm", looked for
    // beside the script.
    if (text.size() >= 3) text = text.substr(0, text.size() - 3) + "htm";
    std::string page = GetShownFolderPath() + "/" + text;
    // Without a page of its own the behavior gets the general one, and the caller receives the
    // path that was really opened.
    if (!zsys::FileExists(page.c_str())) page = NoDocumentationPage();
    ShowReferencePage(this, page);
    return page;
}

// Collects the full paths of the selected files and starts the drag with them. The item index
// passed in is not used; the selection decides what is dragged.
int ResourceDatabaseView::BeginDragFiles(int) {
    if (!list_ || !tree_) return 0;
    const std::string prefix = folder_ + "/" + GetRelativePath(shown_) + "/";
    // Files of a behavior database count as class 8 whatever their folder; in a data database the
    // shown folder's class applies to each file.
    const int classId = type_ == RESOURCE_DB_BEHAVIOR ? 8 : ItemClass(shown_);
    auto* set = new CUIKEntitySet;
    list_->SetFocus();
    if (list_->GetSelectedCount() == 0) {
        set->Release();
        return 0;
    }
    int first = -1;
    for (int i = list_->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list_->GetNextItem(i, LVNI_SELECTED)) {
        // The lowest selected row, which BeginOrganizerDrag uses for the picture when it is the
        // sole selection.
        if (first < 0) first = i;
        std::string path = prefix + static_cast<const char*>(list_->GetItemText(i, 0));
        set->AddClassText(static_cast<std::uint32_t>(classId), path.c_str());
    }
    // The set is released in there, so it must not be released again here.
    BeginOrganizerDrag(this, list_, set, first);
    return 0;
}

// ------------------------------------------------------------------ messages

LRESULT ResourceDatabaseView::HandleMessage(CUIKWindow*, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        // The window is still there at this point, so the rows can give up their records.
        // StopWatcher then cuts off further messages without holding up the window's destruction.
        ClearFileList();
        StopWatcher();
        return 0;
    case WM_SIZE:
        LayoutControls();
        return 0;
    case CUIKWM_CLICK:
        DropManagerDrag();
        return 0;
    case kOrganizerRebuildTreeMessage:
        RebuildFolderTree();
        return 0;
    case kOrganizerUpdateListMessage:
        // No row changed although the folder reported a change: the name may be of a type not
        // listed, or the shown folder itself may be gone with its list already empty. Checking the
        // tree covers the second case.
        if (!UpdateFileList()) RebuildFolderTree();
        return 0;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (!hdr) return 0;
        if (tree_ && hdr->hwndFrom == tree_->GetSafeHwnd() && hdr->code == TVN_SELCHANGED) {
            // The new item can be null when the selection is lost, and the list is then emptied.
            SetShownItem(reinterpret_cast<NMTREEVIEW*>(lParam)->itemNew.hItem);
            return 0;
        }
        if (!list_ || hdr->hwndFrom != list_->GetSafeHwnd()) return 0;
        // The records go in ClearFileList: no notification per deleted row.
        if (hdr->code == LVN_DELETEALLITEMS) return TRUE;
        if (hdr->code == LVN_COLUMNCLICK) {
            SortByColumn(reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem);
        } else if (hdr->code == LVN_BEGINDRAG) {
            BeginDragFiles(reinterpret_cast<NMLISTVIEW*>(lParam)->iItem);
        } else if (hdr->code == NM_DBLCLK && type_ == RESOURCE_DB_BEHAVIOR) {
            const int item = OrganizerListItemUnderCursor(list_);
            // A double click on empty space gives -1 and opens nothing.
            if (item >= 0) OpenHelpPage(item);
        }
        return 0;
    }
    default:
        return 0;
    }
}
