// Opening documents and addresses with the desktop's handler.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "win/shellapi.h"

extern char** environ;

namespace {
HINSTANCE Code(int value) { return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(value)); }
}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int) {
    if (verb && *verb && std::strcmp(verb, "open") != 0) return Code(SE_ERR_NOASSOC);
    if (!file || !*file) return Code(SE_ERR_FNF);
    // The handler is started through a child that exits at once, so the
    // handler is nobody's child to wait for and the caller never blocks on it.
    std::string target = file;
    pid_t child = fork();
    if (child < 0) return Code(SE_ERR_FNF);
    if (child == 0) {
        setsid();
        pid_t handler = 0;
        char* const argv[] = {const_cast<char*>("xdg-open"), target.data(), nullptr};
        int r = posix_spawnp(&handler, "xdg-open", nullptr, nullptr, argv, environ);
        _exit(r == 0 ? 0 : 127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Code(42) : Code(SE_ERR_FNF);
}
