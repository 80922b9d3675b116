// Downloads by URL: a resource copied into the download cache, with the
// client following the transfer through its bind-status callback.
#pragma once

#include <string>

#include "com/urlmon.h"
#include "sys/errors.h"

// Fetches `url` and writes the local file name that holds it into
// `fileName` (at most `fileNameChars` characters with the zero).
//  - "http://" and "https://" URLs are downloaded with libcurl into the
//    cache folder (below): first into a file of their own, which replaces
//    the cache file of the same URL only once the transfer is complete, so
//    an aborted or failed transfer leaves no cache file behind;
//  - "file:" URLs (percent escapes decoded) and local paths (anything that
//    names no scheme) answer the file itself, which must exist;
//  - any other scheme answers INET_E_UNKNOWN_PROTOCOL.
// With a callback: OnStartBinding with the transfer's IBinding, OnProgress
// as data arrives (bytes so far and the total when the server told it,
// else 0), then OnStopBinding with the result. IBinding::Abort, from any
// thread, ends the transfer with E_ABORT.
// Answers S_OK; E_INVALIDARG for a null URL or buffer;
// HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) when the name does not fit;
// INET_E_RESOURCE_NOT_FOUND for a missing file, an unknown host or an HTTP
// 404/410; INET_E_CANNOT_CONNECT when nothing listens; INET_E_DOWNLOAD_FAILURE
// for other HTTP errors and broken transfers; E_FAIL when the cache file
// cannot be written; E_ABORT after Abort. `caller` and `reserved` are not used.
HRESULT URLDownloadToCacheFileA(IUnknown* caller, LPCSTR url, LPSTR fileName, DWORD fileNameChars, DWORD reserved,
                                IBindStatusCallback* callback);
inline HRESULT URLDownloadToCacheFile(IUnknown* caller, LPCSTR url, LPSTR fileName, DWORD fileNameChars, DWORD reserved,
                                      IBindStatusCallback* callback) {
    return URLDownloadToCacheFileA(caller, url, fileName, fileNameChars, reserved, callback);
}

namespace znet {
// The download cache: $ZELK_CACHE_DIR when set (tests give each case its
// own), else $XDG_CACHE_HOME/zelk/downloads, else ~/.cache/zelk/downloads.
std::string CacheFolder();
// The local path a "file:" URL or a plain path names ("" for any other
// scheme), in the machine's form (UTF-8): "file:///a/b%20c" -> "/a/b c",
// "file://localhost/a" -> "/a".
std::string LocalPathOfUrl(const char* url);
// True when the text starts with a scheme followed by "://" or is a "file:" URL.
bool HasScheme(const char* url);
}  // namespace znet
