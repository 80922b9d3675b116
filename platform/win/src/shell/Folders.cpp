// Where file dialogs start: a folder the application names may not exist on
// this machine (a drive letter, a path of another machine), and a dialog
// opened there would show nothing useful.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "win/shellapi.h"

namespace {

bool IsFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Home() {
    if (const char* h = std::getenv("HOME"); h && IsFolder(h)) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && IsFolder(pw->pw_dir)) return pw->pw_dir;
    return "/";
}

}  // namespace

std::string WinDialogStartFolder(LPCSTR initialFolder) {
    if (!initialFolder || !*initialFolder) {
        char cwd[4096];
        return getcwd(cwd, sizeof cwd) ? std::string(cwd) : Home();
    }
    std::string folder = initialFolder;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    // "x:" at the start names a drive, which this system has none of.
    bool drive = folder.size() >= 2 && folder[1] == ':' && std::isalpha(static_cast<unsigned char>(folder[0]));
    if (!drive && IsFolder(folder)) return folder;
    return Home();
}
