// The recent-file list of the File menu: up to four paths kept in the
// profile's "General" section ("Recent File 1" ...), newest first, and the
// menu entries made from them. The application owns the list; the list asks
// the application for the main window whose menu it rebuilds.
#pragma once

#include "mfc/afxwin.h"

class CUIKAppServices;

class CUIKRecentFiles {
public:
    explicit CUIKRecentFiles(CUIKAppServices& app) : app_(app) {}

    int GetCount() const { return count_; }
    // Back to the list's first length.
    void Renew() {
        count_ = kInitialCount;
        text_ = CString();
    }
    // "Recent File <index + 1>" of "General", or empty; other indexes leave
    // the text as it is.
    void Get(int index, CString* path) const;
    // The same, kept until the next call.
    const char* Get(int index);
    // Puts the path at the head of the list (an older copy of it goes) and
    // rebuilds the menu; null does nothing.
    void Add(const char* path);
    // Removes the entry and moves the later ones up, then rebuilds the menu.
    void Remove(int index);
    // The File menu's recent-file part, from the profile.
    void UpdateMenu();

private:
    static constexpr int kInitialCount = 4;

    CUIKAppServices& app_;
    int count_ = kInitialCount;
    CString text_;
};
