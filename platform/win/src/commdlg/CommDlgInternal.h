// Inside the common dialogs: what the file and print dialogs share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/commdlg.h"
#include "win/windows.h"

namespace winsys::cdlg {

// Sets what CommDlgExtendedError answers on this thread.
void SetError(DWORD code);
DWORD LastError();

// A common dialog on the screen: made modeless from its template, run by
// RunModal in a loop of kind WinModalKind::CommonDialog, ended by End.
struct ModalRun {
    bool ended = false;
    INT_PTR result = IDCANCEL;
};

// Shows `dialog`, disables `owner` (when enabled) and takes messages until
// End is called, the dialog is hidden or destroyed by someone else (taken
// as cancelled), WM_QUIT arrives (posted again for the loop outside), or
// the thread's modal script gives up (the dialog hears IDCANCEL first).
// Destroys the dialog and answers the result.
INT_PTR RunModal(HWND dialog, HWND owner, ModalRun* run);
void End(HWND dialog, ModalRun* run, INT_PTR result);

// The top-level window a dialog is owned by: the top-level ancestor of `hwnd`.
HWND OwnerWindow(HWND hwnd);

// The byte length of a dialog template (the layout of winres.h), read no
// further than `limit` bytes; 0 when it runs past them.
std::size_t TemplateLength(const void* bytes, std::size_t limit);

// A copy of the template `bytes` with its style changed.
std::vector<std::uint8_t> CopyTemplate(const void* bytes, std::size_t length, DWORD removeStyle, DWORD addStyle);

// The template an application gives by module and name (OFN_ENABLETEMPLATE),
// or in memory (OFN_ENABLETEMPLATEHANDLE): its bytes and length. False and
// the error code when it cannot be found.
bool ApplicationTemplate(HINSTANCE instance, LPCSTR name, bool isHandle, const void** bytes, std::size_t* length,
                         DWORD* error);

}  // namespace winsys::cdlg
