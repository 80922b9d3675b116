/*
 * Keeps the last error code of each thread, with an optional text, and maps errno values to such
 * codes. SetLastError drops the text, so a text never outlives the failure it was set with.
 */
#include <cerrno>
#include <string>

#include "sys/errors.h"

namespace {
thread_local DWORD t_lastError = 0;
thread_local std::string t_lastErrorText;
}  // namespace

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD code) {
    t_lastError = code;
    t_lastErrorText.clear();
}

// The pointer leads into the calling thread's own string; copy it before that thread sets another
// error.
const char* GetLastErrorText() { return t_lastErrorText.c_str(); }

namespace zsys {

void SetLastErrorWithText(DWORD code, const char* text) {
    t_lastError = code;
    t_lastErrorText = text ? text : "";
}

// The mapping loses detail: ENOENT gives ERROR_FILE_NOT_FOUND even when a folder on the way is
// what is missing.
DWORD ErrorFromErrno(int err) {
    switch (err) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EBUSY:
        return ERROR_SHARING_VIOLATION;
    case ETIMEDOUT:
        return ERROR_TIMEOUT;
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

}  // namespace zsys
