// The folder watcher of a database view and the two updates it asks the GUI
// thread for. The watcher waits on three handles: file-name changes of the
// shown folder, folder-name changes anywhere below the database folder, and
// the view's wake event; it never touches the controls.
#include <cctype>
#include <string>

#include "sys/files.h"
#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"
#include "managers/organizer/Organizer.h"
#include "schematic/model/BehaviorDescription.h"
#include "sys/changes.h"
#include "sys/kernel.h"
#include "sys/sync.h"

namespace {

// Different lengths settle the answer before the character loop. The cast to unsigned char is
// needed because tolower is undefined for negative values other than EOF.
bool SameNameAnyCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A dot in first position starts no extension: "walk.QSC" is a script, ".qsc" and "walk" are not.
bool IsScript(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && dot != 0 && SameNameAnyCase(name.substr(dot + 1), "qsc");
}

// An empty path or one without a short form gives the same INVALID_HANDLE_VALUE as a failed
// FindFirstChangeNotification, so callers test one value.
HANDLE Watch(const std::string& path, BOOL subtree, DWORD filter) {
    char shortPath[1024] = {};
    if (path.empty() || !::GetShortPathName(path.c_str(), shortPath, sizeof shortPath)) return INVALID_HANDLE_VALUE;
    return ::FindFirstChangeNotification(shortPath, subtree, filter);
}

}  // namespace

// Thread entry, with the view as its parameter. arm() sets the watches and the loop turns their
// signals into posted messages; a failed arm() or wait, or stop_, ends it. Fields shared with the
// GUI thread are used under lock_, except stop_, which is loaded directly.
DWORD WINAPI ResourceDatabaseView::WatchFolders(void* parameter) {
    auto* view = static_cast<ResourceDatabaseView*>(parameter);
    HANDLE handles[3] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, nullptr};
    unsigned armedPaths = 0;
    std::string armedDatabase;
    // Stands for the shown folder's watch once that folder is gone: never
    // signalled.
    HANDLE idle = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    auto closeShown = [&]() {
        // idle is an event, not a change notification, and is closed once at the end of the
        // thread, so it must not be closed here.
        if (handles[0] != INVALID_HANDLE_VALUE && handles[0] != idle) ::FindCloseChangeNotification(handles[0]);
        handles[0] = INVALID_HANDLE_VALUE;
    };
    auto closeDatabase = [&]() {
        if (handles[1] != INVALID_HANDLE_VALUE) ::FindCloseChangeNotification(handles[1]);
        handles[1] = INVALID_HANDLE_VALUE;
    };
    auto arm = [&]() {
        std::string shown, database;
        {
            // Paths and counter are copied in one locked step, so armedPaths names exactly the
            // version being armed. The lock is let go before the system calls, and the GUI thread
            // does not wait for them.
            std::lock_guard<std::mutex> guard(view->lock_);
            shown = view->watchedShown_;
            database = view->watchedDatabase_;
            armedPaths = view->pathsChanged_;
        }
        closeShown();
        handles[0] = Watch(shown, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
        if (handles[0] == INVALID_HANDLE_VALUE) return false;
        // Watching the database's folders sets up every folder below it:
        // done again only for another database, not for each folder shown.
        if (handles[1] == INVALID_HANDLE_VALUE || database != armedDatabase) {
            closeDatabase();
            handles[1] = Watch(database, TRUE, FILE_NOTIFY_CHANGE_DIR_NAME);
            if (handles[1] == INVALID_HANDLE_VALUE) return false;
            armedDatabase = database;
        }
        std::lock_guard<std::mutex> guard(view->lock_);
        // Records the version that was copied, not the current one. If the GUI stores version 6
        // while 5 is being armed, this becomes 5 and IsWatchingShownFolder answers 0 until the
        // next wake arms 6.
        view->pathsWatched_ = armedPaths;
        return true;
    };
    auto close = [&]() {
        closeShown();
        closeDatabase();
    };
    auto post = [&](UINT message) {
        // Posting under the lock means that once StopWatcher has cleared post_ and returned, no
        // further message is posted.
        std::lock_guard<std::mutex> guard(view->lock_);
        if (view->post_) ::PostMessage(view->post_, message, 0, 0);
    };
    if (arm()) {
        // An auto-reset event: the wait it ends also clears it. Several wakes before that wait
        // merge into one, which is enough because arm() reads the latest paths.
        handles[2] = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
        if (handles[2]) {
            {
                // A path that changed before the event was published woke
                // nobody: the first wait takes that wake-up now.
                std::lock_guard<std::mutex> guard(view->lock_);
                view->wake_ = handles[2];
                if (view->pathsChanged_ != armedPaths) ::SetEvent(handles[2]);
            }
            for (;;) {
                if (view->stop_.load()) break;
                // When several handles are signalled the lowest index is returned; the others stay
                // signalled for the next round.
                const DWORD which = ::WaitForMultipleObjects(3, handles, FALSE, INFINITE);
                if (which == WAIT_OBJECT_0) {
                    post(kOrganizerUpdateListMessage);
                    if (!::FindNextChangeNotification(handles[0])) {
                        // The shown folder itself went: its vanishing reaches
                        // the tree through the folder watch, and the next
                        // wake watches the folder shown then.
                        ::FindCloseChangeNotification(handles[0]);
                        handles[0] = idle;
                    }
                } else if (which == WAIT_OBJECT_0 + 1) {
                    post(kOrganizerRebuildTreeMessage);
                    // Rearms the handle for the next change. Without the database watch the thread
                    // has no way to report folder changes, so a failure ends it.
                    if (!::FindNextChangeNotification(handles[1])) break;
                } else if (which == WAIT_OBJECT_0 + 2) {
                    if (view->stop_.load()) break;
                    if (!arm()) break;
                } else {
                    break;
                }
            }
        }
    }
    {
        // wake_ is withdrawn under the lock before the event is closed below, so WakeWatcher and
        // StopWatcher cannot signal a closed handle.
        std::lock_guard<std::mutex> guard(view->lock_);
        view->wake_ = nullptr;
        view->pathsWatched_ = ~0u;
    }
    close();
    if (handles[2]) ::CloseHandle(handles[2]);
    if (idle) ::CloseHandle(idle);
    return 0;
}

// Does nothing while no event is published. A path stored before then is not lost: the watcher
// compares the counters when it publishes.
void ResourceDatabaseView::WakeWatcher() {
    std::lock_guard<std::mutex> guard(lock_);
    if (wake_) ::SetEvent(wake_);
}

// Asks the thread to end but does not wait; the destructor waits. The lock must be free by then,
// since the thread takes it on its way out.
void ResourceDatabaseView::StopWatcher() {
    if (!thread_) return;
    // The flag first: a watcher that has not published its event yet reads
    // it before its first wait.
    stop_.store(1);
    std::lock_guard<std::mutex> guard(lock_);
    post_ = nullptr;
    if (wake_) ::SetEvent(wake_);
}

int ResourceDatabaseView::IsWatcherRunning() {
    // A wait of 0 milliseconds only asks for the state: a timeout means the thread has not ended.
    return thread_ && ::WaitForSingleObject(thread_, 0) == WAIT_TIMEOUT ? 1 : 0;
}

int ResourceDatabaseView::IsWatchingShownFolder() {
    std::lock_guard<std::mutex> guard(lock_);
    return wake_ && pathsWatched_ == pathsChanged_ ? 1 : 0;
}

// Brings the rows in line with the disk without refilling the list. The result is 1 when a row
// went or came; HandleMessage takes 0 as a reason to check the tree.
int ResourceDatabaseView::UpdateFileList() {
    if (!list_ || !list_->GetSafeHwnd()) return 0;
    const std::string folder = GetShownFolderPath();
    int changed = 0;
    // Runs backwards because deleting row 3 turns row 4 into row 3; the rows still to be visited
    // keep their numbers.
    for (int i = list_->GetItemCount() - 1; i >= 0; --i) {
        const std::string name = static_cast<const char*>(list_->GetItemText(i, 0));
        if (!folder.empty() && zsys::FileExists((folder + "/" + name).c_str())) continue;
        delete reinterpret_cast<BehaviorDescription*>(list_->GetItemData(i));
        list_->DeleteItem(i);
        changed = 1;
    }
    if (folder.empty()) return changed;
    std::vector<zsys::FolderItem> entries;
    zsys::ReadFolder(folder.c_str(), &entries);
    for (const zsys::FolderItem& entry : entries) {
        const std::string& name = entry.name;
        if (entry.folder || (type_ == RESOURCE_DB_BEHAVIOR && !IsScript(name))) continue;
        bool listed = false;
        for (int i = 0; i < list_->GetItemCount() && !listed; ++i)
            listed = SameNameAnyCase(static_cast<const char*>(list_->GetItemText(i, 0)), name);
        // AddFileItem refuses files of unknown type, and those do not count as a change.
        if (!listed && AddFileItem(name)) changed = 1;
    }
    return changed;
}

// Walks the tree parent first, dropping items whose folder is gone and adding folders that are
// new. Items that stay keep their handles, so the shown folder survives unless it or a parent
// vanished.
void ResourceDatabaseView::RebuildFolderTree() {
    if (!tree_ || !tree_->GetSafeHwnd()) return;
    const std::string base = GetDatabaseFolderPath();
    // The next item in walking order that is not below this one: its next sibling, or else the
    // next sibling of the nearest ancestor that has one.
    auto nextOutside = [&](HTREEITEM item) -> HTREEITEM {
        for (HTREEITEM at = item; at; at = tree_->GetParentItem(at))
            if (HTREEITEM next = tree_->GetNextSiblingItem(at)) return next;
        return nullptr;
    };
    HTREEITEM item = tree_->GetRootItem();
    while (item) {
        const std::string relative = GetRelativePath(item);
        const std::string path = relative.empty() ? base : base + "/" + relative;
        if (base.empty() || !zsys::FileExists(path.c_str())) {
            // Found before the deletion, since the handle cannot be asked for siblings or parents
            // afterwards.
            HTREEITEM next = nextOutside(item);
            bool shownBelow = false;
            for (HTREEITEM at = shown_; at && !shownBelow; at = tree_->GetParentItem(at)) shownBelow = at == item;
            // shown_ must let go while its item still exists: path look-ups climb from it through
            // the parents.
            if (shownBelow) SetShownItem(nullptr);
            DeleteItemAndBelow(item);
            item = next;
            continue;
        }
        AddNewSubfolders(item, path);
        if (HTREEITEM child = tree_->GetChildItem(item))
            item = child;
        else
            item = nextOutside(item);
    }
}
