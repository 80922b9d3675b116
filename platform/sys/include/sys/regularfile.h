// Files read by name are regular files, opened without waiting.
//
// A FIFO without a writer would hold whoever opens it for good, and a
// device may never end, so a name that is no regular file (a FIFO, a
// socket, a device, a folder) is refused before anything waits for it or
// reads it. CreateFileA (a folder, a FIFO or a device answers
// ERROR_ACCESS_DENIED, whatever the access), FileOpen for reading ("r",
// "rb"), ReadWholeFile and the readers of pictures and movies all open
// through this rule.
#pragma once

namespace zsys {

// Opens a file to read by its name on this machine (taken as given): a
// regular file only, never waited for, and never a FIFO or a device put in
// the file's place since it was looked at; a regular file put there (a
// writer replacing the file whole) is read as the name holds it then. The
// descriptor reads as usual (it does not stay non-blocking). -1 with errno
// set when there is none: EISDIR for a folder, EACCES for a FIFO, a socket
// or a device.
int OpenRegularFile(const char* nativePath);

}  // namespace zsys
