// Pixafel: bitmaps to and from files and memory buffers, and the image search
// paths. Bitmaps are the window system's device-independent bitmaps (DIB
// sections, any depth the file holds); the caller owns every bitmap it is
// given and deletes it with DeleteObject.
//
// Formats: BMP, DIB (a BMP without its file header), TGA, PCX and JPEG. A
// file's format comes from its extension, and from its content when the
// extension names none or the content is something else; a buffer's format
// comes from its content.
#pragma once

#include "win/windef.h"

// Adds a folder that WYLoadBitmap searches for files it cannot find as named.
// Folders are searched from the last added to the first; names match without
// regard to case, with '\' or '/' as separator. Null, empty and already
// listed folders are ignored.
void WYAddImageSearchPath(const char* folder);
// Removes a folder from the search paths; null removes them all.
void WYRemoveImageSearchPath(const char* folder);
// The file that WYLoadBitmap would read for `name`, copied into `result`
// (terminated). Answers its length, or 0 when no file is found or it does not
// fit in `resultSize` bytes.
int WYFindImageFile(const char* name, char* result, int resultSize);

// A bitmap made from the file, found as WYFindImageFile finds it; null when
// the file is missing, unreadable or not a picture of a known format.
HBITMAP WYLoadBitmap(const char* fileName);
// Writes the bitmap in the format of the file name's extension. 1 on success,
// 0 for a null or unknown bitmap, an unknown extension or a failed write (the
// previous file then stays as it was).
int WYSaveBitmap(const char* fileName, HBITMAP bitmap);

// A bitmap made from a file image held in memory; null for a null or empty
// buffer and for anything that is not a picture of a known format.
HBITMAP WYLoadBitmapFromBuffer(const void* buffer, int size);
// The file image of the bitmap in the format named by `extension` ("bmp",
// ".jpg", or a file name), in a buffer that the caller frees with
// WYFreeBitmapBuffer. Null (and *size 0) when the bitmap or the extension is
// unknown or the picture is too large for a 32-bit size.
BYTE* WYSaveBitmapToBuffer(HBITMAP bitmap, const char* extension, int* size);
void WYFreeBitmapBuffer(void* buffer);

// The quality (1..100, clamped) of the JPEG images written from now on; 75
// until set.
void WYSetJpegQuality(int quality);
int WYGetJpegQuality();
