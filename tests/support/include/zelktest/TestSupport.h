// Fixtures shared by the test programs of every folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace zelktest {

// The runnable program folder of the build tree (programs, RenderEngines/,
// Managers/, Plugins/, BuildingBlocks/): $ZELK_BIN_DIR, else bin/ of the
// build folder the running program lies in.
std::filesystem::path BinDir();
// The source tree, for test data kept beside the tests: $ZELK_SOURCE_DIR,
// else the one the build folder's cache names (the build folder may lie
// anywhere, so the tree is never guessed from its position).
std::filesystem::path SourceDir();
// The folder for the frames tests keep for a person to look at: frames/
// beside the program folder (build/frames), made on first use.
std::filesystem::path FramesDir();

// A fresh directory removed with everything in it when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets an environment variable for the lifetime of the object and restores
// the previous value afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool had_;
};

// Starts a private Xvfb server on a free display and points DISPLAY at it;
// stops it again on destruction. Available() is false when Xvfb cannot run.
class Xvfb {
public:
    explicit Xvfb(int width = 1280, int height = 1024);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    bool Available() const { return pid_ > 0; }
    const std::string& Display() const { return display_; }

private:
    int pid_ = -1;
    std::string display_;
    std::string oldDisplay_;
    bool hadDisplay_ = false;
};

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& p);
// Writes a whole file, replacing it.
bool WriteFile(const std::filesystem::path& p, const std::string& bytes);
// Writes a 2 x 2 picture in 24-bit BMP form (bottom-up, fixed colours).
bool WriteSmallBmp(const std::filesystem::path& p);

// This process's resident memory, in KiB; -1 where the system does not say.
long ResidentKib();
// How far this process's resident memory rose, at its peak while `work`
// ran, above where it stood before, in KiB; -1 where the system does not
// say. A large allocation filled in shows; one never touched does not.
long PeakResidentRiseKib(const std::function<void()>& work);

// Runs `checks` in a process of their own: the test program started again
// for the running case alone, where nothing the earlier cases did is left.
// For what lasts as long as the process (what a library's load leaves, what
// is read once). The checks' failures are reported with the case's.
void CheckInAProcessOfItsOwn(const std::function<void()>& checks);

}  // namespace zelktest
