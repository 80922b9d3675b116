// The recent-file list of the File menu: up to four paths kept in the
// profile's "General" section ("Recent File 1" ...), newest first, and the
// menu entries made from them. The application owns the list and hands it
// the main window whose menu it rebuilds.
#pragma once

#include "mfc/afxwin.h"

class CUIKMainWindow;

class CUIKRecentFiles {
public:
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
    // rebuilds the main window's menu; null does nothing.
    void Add(const char* path, CUIKMainWindow* main);
    // Removes the entry and moves the later ones up, then rebuilds the menu.
    void Remove(int index, CUIKMainWindow* main);
    // The recent-file part of the main window's File menu, from the profile;
    // nothing without a main window.
    void UpdateMenu(CUIKMainWindow* main);

private:
    static constexpr int kInitialCount = 4;

    int count_ = kInitialCount;
    CString text_;
};
