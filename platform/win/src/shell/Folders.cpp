// Where file dialogs start: a folder the application names may not exist on
// this machine (a drive letter, a path of another machine), and a dialog
// opened there would show nothing useful.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "sys/files.h"
#include "win/shellapi.h"

namespace {

// A folder the machine names, when it exists and the program can hold its
// name.
bool ProgramFolder(const char* native, std::string* folder) {
    return native && zsys::ProgramPath(native, folder) && zsys::DirectoryExists(folder->c_str());
}

std::string Home() {
    std::string folder;
    if (ProgramFolder(std::getenv("HOME"), &folder)) return folder;
    if (const passwd* pw = getpwuid(getuid()); pw && ProgramFolder(pw->pw_dir, &folder)) return folder;
    return "/";
}

}  // namespace

std::string WinDialogStartFolder(LPCSTR initialFolder) {
    if (!initialFolder || !*initialFolder) {
        char cwd[MAX_PATH];
        const DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
        return n > 0 && n < sizeof cwd ? std::string(cwd) : Home();
    }
    std::string folder = initialFolder;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    // "x:" at the start names a drive, which this system has none of.
    bool drive = folder.size() >= 2 && folder[1] == ':' && std::isalpha(static_cast<unsigned char>(folder[0]));
    if (!drive && zsys::DirectoryExists(folder.c_str())) return folder;
    return Home();
}
