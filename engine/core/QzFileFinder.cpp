// QzFileFinder: a folder's matches, then, when recursive, those of each of
// its sub-folders, depth first.
#include <cstdlib>
#include <cstring>

#include "Qz2/QzEngine.h"
#include "sys/files.h"

// One directory search kept open between calls. `started` tells a search not yet begun from one
// that has ended, since `find` is INVALID_HANDLE_VALUE in both cases; without it, Next after the
// end would start the listing over.
struct QzFileFinder::Listing {
    HANDLE find = INVALID_HANDLE_VALUE;
    bool started = false;
    WIN32_FIND_DATAA data{};

    // The next entry's data, or null at the end (the search is then closed).
    WIN32_FIND_DATAA* Next(const char* pattern) {
        if (!started) {
            started = true;
            find = FindFirstFileA(pattern, &data);
            return find == INVALID_HANDLE_VALUE ? nullptr : &data;
        }
        if (find == INVALID_HANDLE_VALUE) return nullptr;
        if (FindNextFileA(find, &data)) return &data;
        Close();
        return nullptr;
    }
    void Close() {
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
        find = INVALID_HANDLE_VALUE;
    }
    ~Listing() { Close(); }
};

namespace {

char* Copy(const char* text) {
    std::size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// folder + separator + name, or false when it does not fit `size`.
bool Join(char* out, std::size_t size, const char* folder, const char* name) {
    std::size_t f = std::strlen(folder);
    std::size_t n = std::strlen(name);
    // The result needs f + 1 + n characters plus the terminator: folder "ab" and name "c.d" take 2
    // + 1 + 3 + 1 = 7 bytes, so a size of 6 is refused and 7 is accepted.
    if (f + 1 + n >= size) return false;
    std::memcpy(out, folder, f);
    out[f] = std::strchr(folder, '\\') ? '\\' : '/';
    std::memcpy(out + f + 1, name, n + 1);
    return true;
}

}  // namespace

QzFileFinder::QzFileFinder(const char* folder, const char* pattern, int recursive) : recursive_(recursive) {
    folder_ = Copy(folder ? folder : "");
    pattern_ = Copy(pattern ? pattern : "*.*");
    if (folder_) {
        std::size_t n = std::strlen(folder_);
        // Join puts in its own separator, so one at the end is dropped here to avoid doubling it.
        if (n > 0 && (folder_[n - 1] == '\\' || folder_[n - 1] == '/')) folder_[n - 1] = 0;
    }
}

QzFileFinder::~QzFileFinder() {
    delete sub_;
    delete files_;
    delete folders_;
    std::free(folder_);
    std::free(pattern_);
}

char* QzFileFinder::Next() {
    if (!folder_ || !pattern_) return nullptr;
    char search[kPathSize];
    // stage_ is 0 while files are listed, 1 while sub-folders are walked and 2 when done. The
    // pattern is rebuilt on each call, but only the first call of a Listing reads it.
    if (stage_ == 0) {
        if (!files_) files_ = new Listing();
        // Entries whose full path would not fit the result are skipped:
        // a cut path would name another file.
        if (Join(search, sizeof search, folder_, pattern_)) {
            while (WIN32_FIND_DATAA* d = files_->Next(search))
                if (Join(result_, sizeof result_, folder_, d->cFileName)) return result_;
        }
        files_->Close();
        stage_ = recursive_ ? 1 : 2;
    }
    if (stage_ == 1) {
        if (!folders_) folders_ = new Listing();
        if (!Join(search, sizeof search, folder_, "*.*")) {
            stage_ = 2;
            return nullptr;
        }
        for (;;) {
            if (sub_) {
                if (char* found = sub_->Next()) {
                    // The path is copied up because it lies in the sub-finder's own buffer, which
                    // goes away when sub_ is deleted.
                    std::memcpy(result_, found, std::strlen(found) + 1);
                    return result_;
                }
                delete sub_;
                sub_ = nullptr;
            }
            WIN32_FIND_DATAA* d = folders_->Next(search);
            if (!d) break;
            // These two entries lead back to this folder and its parent, so following them would
            // never end.
            if (std::strcmp(d->cFileName, ".") == 0 || std::strcmp(d->cFileName, "..") == 0) continue;
            if (!(d->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
            char sub[kPathSize];
            if (!Join(sub, sizeof sub, folder_, d->cFileName)) continue;
            // folders_ keeps its place meanwhile, so one finder per level of depth is alive at a
            // time.
            sub_ = new QzFileFinder(sub, pattern_, 1);
        }
        folders_->Close();
        stage_ = 2;
    }
    return nullptr;
}
