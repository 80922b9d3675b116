// Files and folders: directory walks, attributes, whole-file helpers, the
// current directory and the temporary folder.
//
// Every path may use '\' or '/' as separator. Paths are limited to MAX_PATH
// characters including the terminating zero: a longer path is refused with
// ERROR_FILENAME_EXCED_RANGE, and an answer that does not fit the caller's
// buffer is refused with ERROR_INSUFFICIENT_BUFFER; nothing is truncated.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "sys/wintypes.h"

#define MAX_PATH 260

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
using WIN32_FIND_DATA = WIN32_FIND_DATAA;
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;
using LPWIN32_FIND_DATA = WIN32_FIND_DATAA*;

// Directory walks. The pattern is a folder followed by a name pattern with
// '*' and '?' compared without regard to letter case ("*.*" matches every
// name, also names without a dot; a pattern ending in ".dll" also matches
// the same names ending in ".so"). Entries come sorted by name (without
// regard to case), "." and ".." first where the pattern matches them, so
// walks are the same on every machine; callers skip those two themselves.
// No match: INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND (or
// ERROR_PATH_NOT_FOUND when the folder is missing). After the last entry
// FindNextFile answers FALSE with ERROR_NO_MORE_FILES.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
inline HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATAA* data) { return FindFirstFileA(pattern, data); }
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
inline BOOL FindNextFile(HANDLE find, WIN32_FIND_DATAA* data) { return FindNextFileA(find, data); }
BOOL FindClose(HANDLE find);

DWORD GetFileAttributesA(LPCSTR path);
inline DWORD GetFileAttributes(LPCSTR path) { return GetFileAttributesA(path); }
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);
inline BOOL SetFileAttributes(LPCSTR path, DWORD attributes) { return SetFileAttributesA(path, attributes); }
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES attributes);
inline BOOL CreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES attributes) {
    return CreateDirectoryA(path, attributes);
}
BOOL RemoveDirectoryA(LPCSTR path);
inline BOOL RemoveDirectory(LPCSTR path) { return RemoveDirectoryA(path); }
BOOL DeleteFileA(LPCSTR path);
inline BOOL DeleteFile(LPCSTR path) { return DeleteFileA(path); }
// Fails with ERROR_ALREADY_EXISTS when the target exists.
BOOL MoveFileA(LPCSTR from, LPCSTR to);
inline BOOL MoveFile(LPCSTR from, LPCSTR to) { return MoveFileA(from, to); }
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
inline BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) { return MoveFileExA(from, to, flags); }
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);
inline BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists) { return CopyFileA(from, to, failIfExists); }

// The current directory. GetCurrentDirectory answers the length copied, or
// the size needed (with the terminating zero) when the buffer is too small.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
inline DWORD GetCurrentDirectory(DWORD size, LPSTR buffer) { return GetCurrentDirectoryA(size, buffer); }
BOOL SetCurrentDirectoryA(LPCSTR path);
inline BOOL SetCurrentDirectory(LPCSTR path) { return SetCurrentDirectoryA(path); }
// The temporary folder ($TMPDIR, else /tmp) with a trailing '/'; same
// answer convention as GetCurrentDirectory.
DWORD GetTempPathA(DWORD size, LPSTR buffer);
inline DWORD GetTempPath(DWORD size, LPSTR buffer) { return GetTempPathA(size, buffer); }
// Creates an empty file "<path><prefix up to 3 chars><hex>.tmp" with a
// number not yet used (unique 0) or the given one; answers the number.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName);
inline UINT GetTempFileName(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
    return GetTempFileNameA(path, prefix, unique, tempFileName);
}
// The absolute form of a path; same answer convention as GetCurrentDirectory.
// filePart, when given, points at the name after the last separator.
DWORD GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* filePart);
inline DWORD GetFullPathName(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* filePart) {
    return GetFullPathNameA(path, size, buffer, filePart);
}

// Files as handles, for code that copies in blocks. Share modes are
// accepted and not enforced (Linux has no mandatory sharing).
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes, DWORD creation,
                   DWORD flags, HANDLE templateFile);
inline HANDLE CreateFile(LPCSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes, DWORD creation,
                         DWORD flags, HANDLE templateFile) {
    return CreateFileA(path, access, shareMode, attributes, creation, flags, templateFile);
}
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPVOID overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);

namespace zsys {
// Paths and names are the program's text (the Western code page, see
// sys/codepage.h) everywhere in this header; the machine's calls take them
// in UTF-8. NativePath and ProgramPath cross between the two.
//
// A program path as the machine's calls want it: in UTF-8, with every '\'
// turned into '/'.
std::string NativePath(const char* path);
// A path or name the machine gave (UTF-8) as the program's text. False
// (ERROR_NO_UNICODE_TRANSLATION) when the program cannot hold it: a name
// with a character outside the code page, or not UTF-8 at all, has no
// program form that would lead back to it, so walks and lists leave such
// names out rather than show one that opens another file or none.
bool ProgramPath(std::string_view native, std::string* path);
// The same for a name the program is given by the machine and has no other
// to go to (its start folder, a file the environment names): when the code
// page cannot hold it, the machine's bytes are kept.
std::string ProgramPathOrNative(std::string_view native);
// The path as it is on disk, with '/' between its parts: when the path does not
// exist as written, each part is looked up in its folder without regard to
// letter case; from the first part that matches nothing on, the path stays
// as written.
std::string ResolvePathNoCase(const char* path);
// An entry of a folder: its name in the program's text and whether it is a
// folder itself (a link counts as what it leads to).
struct FolderItem {
    std::string name;
    bool folder = false;
};
// The entries of a folder, without "." and "..", in no particular order;
// names the program cannot hold are left out (see ProgramPath). False (with
// the last error set) when the folder cannot be read.
bool ReadFolder(const char* folder, std::vector<FolderItem>* items);
// fopen for paths written with either separator; an existing file is found
// without regard to the letter case of its path.
std::FILE* FileOpen(const char* path, const char* mode);
bool FileExists(const char* path);  // a file or a folder
bool DirectoryExists(const char* path);
// Size of a file in bytes; -1 when it cannot be read.
std::int64_t FileSize(const char* path);
// The whole file; false (with the last error set) when it cannot be read.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& data);
// Writes the whole file through a FileReplacement, so a reader sees the old
// or the new content, never a part.
bool WriteWholeFileAtomic(const char* path, const void* data, std::size_t size);

// A file's new content written whole beside it and put in its place only
// once complete and on disk, so that a write cut short (a full disk, a
// kill) leaves the previous content. What the user made of the file stays:
// a symbolic link is written through to its target (the link kept), the
// target keeps its permission bits, access list and extended attributes
// (and its owner where this process may give it), and a file with other
// hard links, or whose owner or attributes this process cannot give a new
// file, gets the new content copied into it, so that every name of it sees
// the new content and stays one file. That copy is the one step that is
// not atomic: it starts only once the room for the whole new content is
// set aside in the file, and while it runs the file has a second name
// beside it (the temporary name with "-links~" for its "~") and the
// complete new content stands under the file's own name, with the file's
// owner, mode, access list and attributes; the file takes its name back
// once complete. A stop at any moment leaves the file's own name whole,
// old or new content; a stop during the copy leaves the file's other names
// part written, which Leftovers names (at any of those names, where the
// file system holds extended attributes: the copy marks the file while it
// runs) and the next replacement with the same suffix ends.
class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement() { Abandon(); }
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the temporary file beside the file `path` leads to: named
    // with `suffix` after the file's name, or with a unique ending when
    // `suffix` is null (for writers that may run at once). A fixed name
    // still there is what a replacement that never ended left, beside a
    // whole file: it is removed first (LeftoverRemoved, said by Notice).
    // False, with the last error set, when the temporary file cannot be
    // made.
    bool Begin(const char* path, const char* suffix);
    // False, with the last error set, when the bytes cannot all be written.
    bool Write(const void* data, std::size_t size);
    // Puts the new content in place. False, with the last error set, when
    // it could not be: the file then keeps its previous content and the
    // temporary file is gone, except when the copy into a hard-linked file
    // failed part way: the temporary file then keeps the complete content.
    // Problem says which.
    bool Commit();
    // Drops the temporary file; the file keeps its previous content.
    void Abandon();
    // What replacements of `path` with `suffix` cut short left beside it
    // and what the names hold, in sentences for the user, and what one cut
    // short while it copied into the file `path` names (one of that file's
    // other names) left; empty when nothing is left.
    static std::string Leftovers(const char* path, const char* suffix);
    // Tests stop the process at a named step of Commit through this hook
    // ("written", "reserved", "linked", "renamed", "copying" after each
    // block copied into a file with other names, "copied", "joined").
    static void SetStepHook(void (*hook)(const char* step));

    bool IsOpen() const { return fd_ >= 0; }
    bool LeftoverRemoved() const { return leftoverRemoved_; }
    // Why Begin or Commit failed, naming the file that holds each content,
    // where the last error alone would not tell it; empty otherwise.
    const std::string& Problem() const { return problem_; }
    // What Begin found left by a replacement cut short and did with it;
    // empty otherwise.
    const std::string& Notice() const { return notice_; }
    // The file written in the end, links followed.
    const std::string& Target() const { return target_; }
    const std::string& TemporaryPath() const { return temp_; }

private:
    bool CreateTemporary(const char* suffix);
    bool CopyInto(int out);
    bool CommitIntoLinkedFile();
    bool Fail();

    std::string target_;
    std::string temp_;
    std::string linked_;  // the file's second name while the content is copied into it
    int fd_ = -1;
    bool leftoverRemoved_ = false;
    bool copyInto_ = false;  // the content goes into the file itself
    bool resuming_ = false;  // ... that is the one left under linked_
    std::string problem_;
    std::string notice_;
};
// '*' and '?' matching without regard to letter case, as the walks do.
bool WildcardMatch(const char* pattern, const char* name);
// FILETIME from seconds and nanoseconds since 1970 and back.
FILETIME FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);
}  // namespace zsys
