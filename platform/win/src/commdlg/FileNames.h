// Inside the file dialogs: what they do with names and folders, apart from
// any window, so that each rule can be tried alone.
#pragma once

#include <string>
#include <vector>

#include "win/commdlg.h"

namespace winsys::cdlg {

// One entry of a filter list: the label shown and its patterns ("*.qcp;*.qob").
struct FilterEntry {
    std::string label;
    std::string patterns;
};

// Reads a list of "label\0patterns\0" pairs ended by an empty label (a label
// without patterns ends it too). Null: no entries.
std::vector<FilterEntry> ParseFilterList(const char* filter);

// Whether `name` matches one of the ';'-separated patterns, letters compared
// without regard to case; '*' is any run of characters, '?' one character.
// "*.*" matches every name, also one without a dot; blanks around a pattern
// are ignored; a list without any pattern matches everything.
bool MatchesPatterns(const std::string& name, const std::string& patterns);
bool HasWildcard(const std::string& name);

struct FolderEntry {
    std::string name;
    bool folder = false;
};

// The sub-folders of `folder` and its files that match `patterns`, folders
// first, each part sorted by name without regard to case. Names starting
// with '.' are hidden, as the machine's own file managers hide them, and so
// are names the program's code page cannot hold (no name shown would lead
// back to them). A folder that cannot be read lists nothing.
std::vector<FolderEntry> ListFolder(const std::string& folder, const std::string& patterns);

// '\' becomes '/'.
std::string Slashes(std::string path);
// The absolute, cleaned form of `typed` taken from `folder`: "." and ".."
// steps resolved, doubled separators and a trailing one removed ("/" stays).
std::string Resolve(const std::string& folder, const std::string& typed);
// The folder holding `path` ("/" for a name at the root) and its name.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
// The extension of a name, without its dot ("" when none).
std::string ExtensionOf(const std::string& name);
bool IsFolder(const std::string& path);
bool IsFile(const std::string& path);

// The names in the name field: one name, or several in double quotes
// ("a.wav" "b.wav"). Blanks around names are dropped; empty names skipped.
std::vector<std::string> SplitTypedNames(const std::string& text);
// What the name field shows for names chosen in the list: the name alone,
// or each in double quotes, separated by a blank.
std::string JoinTypedNames(const std::vector<std::string>& names);

// The default extension as added to a typed name: leading "*" and "." are
// dropped, so that both "qcp" and "*.bmp" give an extension.
std::string DefaultExtension(const char* defExt);

// Writes the choice into the caller's record: one path, or the folder and
// the names NUL-separated with a second NUL at the end; nFileOffset,
// nFileExtension, lpstrFileTitle and nFilterIndex. Answers 0 or
// FNERR_BUFFERTOOSMALL (the size needed then in the first two bytes of
// lpstrFile, when it holds two).
DWORD WriteChoice(OPENFILENAMEA* ofn, const std::string& folder, const std::vector<std::string>& names,
                  DWORD filterIndex);

}  // namespace winsys::cdlg
