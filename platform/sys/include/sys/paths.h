// Path splitting and joining, case-insensitive comparison, and the folders
// a program starts from.
//
// Both '\' and '/' separate folders. A drive is a letter followed by ':' at
// the very start of a path ("C:"); Linux paths have none.
#pragma once

#include <string>

#include "sys/wintypes.h"

#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

// Splits a path into drive, folder (with its trailing separator), file name
// and extension (with its dot). Any output may be null. Each output buffer
// must hold the _MAX_ size of its kind; a part that would not fit refuses
// the whole split (every given output emptied) and answers ERANGE; a null
// path answers EINVAL. Answers 0 on success.
int _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
// The same with the size of every buffer given.
int _splitpath_s(const char* path, char* drive, std::size_t driveSize, char* dir, std::size_t dirSize, char* fname,
                 std::size_t fnameSize, char* ext, std::size_t extSize);

// Joins the parts into a path of at most _MAX_PATH bytes (with the zero):
// a separator is added after the folder when it has none (the folder's own
// kind of separator, else '/'), and a dot before the extension when it has
// none. Answers 0, or ERANGE (path emptied) when the result would not fit,
// EINVAL for a null path.
int _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);
int _makepath_s(char* path, std::size_t size, const char* drive, const char* dir, const char* fname, const char* ext);

// ASCII comparisons without regard to letter case (<0, 0, >0).
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, std::size_t count);
inline int lstrcmpiA(const char* a, const char* b) { return _stricmp(a, b); }
inline int lstrcmpi(const char* a, const char* b) { return _stricmp(a, b); }
char* _strlwr(char* text);
char* _strupr(char* text);

namespace zsys {
// Paths compared without regard to letter case, '\' and '/' equal.
int ComparePaths(const char* a, const char* b);
inline bool PathsEqual(const char* a, const char* b) { return ComparePaths(a, b) == 0; }
bool IsSeparator(char c);
// Index of the last separator, or -1.
int LastSeparator(const char* path);
// The extension with its dot ("" when none) and the name without folder.
std::string PathExtension(const char* path);
std::string PathFileName(const char* path);
// The folder part with its trailing separator ("" when none).
std::string PathFolder(const char* path);
// Joins a folder and a name with one separator ('/' unless the folder
// already ends with one).
std::string JoinPath(const std::string& folder, const std::string& name);

// The folder of the running program, with a trailing '/'.
std::string ProgramFolder();
// The current directory when the process started (captured when this
// library is loaded), without a trailing separator.
std::string StartDirectory();
}  // namespace zsys
