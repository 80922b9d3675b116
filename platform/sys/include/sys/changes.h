// Change notifications on folders: a waitable handle that becomes signalled
// when something of the kinds asked for changes in a folder (or anywhere
// below it), and stays signalled until it is re-armed.
#pragma once

#include "sys/wintypes.h"

#define FILE_NOTIFY_CHANGE_FILE_NAME 0x00000001u
#define FILE_NOTIFY_CHANGE_DIR_NAME 0x00000002u
#define FILE_NOTIFY_CHANGE_ATTRIBUTES 0x00000004u
#define FILE_NOTIFY_CHANGE_SIZE 0x00000008u
#define FILE_NOTIFY_CHANGE_LAST_WRITE 0x00000010u
#define FILE_NOTIFY_CHANGE_SECURITY 0x00000100u

// Watches a folder: file names (files created, deleted, renamed), folder
// names (the same for folders), attributes, size or last write. With a
// subtree, folders created below later are watched too. INVALID_HANDLE_VALUE
// when the folder cannot be watched. Wait on the handle with the wait calls.
HANDLE FindFirstChangeNotificationA(LPCSTR path, BOOL watchSubtree, DWORD filter);
inline HANDLE FindFirstChangeNotification(LPCSTR path, BOOL watchSubtree, DWORD filter) {
    return FindFirstChangeNotificationA(path, watchSubtree, filter);
}
// Re-arms the handle for the next change. FALSE once the watched folder
// itself has gone (deleted or renamed away).
BOOL FindNextChangeNotification(HANDLE change);
BOOL FindCloseChangeNotification(HANDLE change);

// Long paths have no short form here: the path is copied as it is, when it
// exists. Answers the length, or the size needed when the buffer is too
// small, or 0 with ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND.
DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size);
inline DWORD GetShortPathName(LPCSTR longPath, LPSTR shortPath, DWORD size) {
    return GetShortPathNameA(longPath, shortPath, size);
}
DWORD GetLongPathNameA(LPCSTR shortPath, LPSTR longPath, DWORD size);
inline DWORD GetLongPathName(LPCSTR shortPath, LPSTR longPath, DWORD size) {
    return GetLongPathNameA(shortPath, longPath, size);
}
