// Downloads by URL: a resource copied into the download cache, with the
// client following the transfer through its bind-status callback.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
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
// Redirects are followed (at most ten), each to an address ParseUrl accepts.
// A transfer that receives nothing for the stall limit (znet::StallLimit),
// or too little for the low speed limit (znet::LowSpeedLimit), ends, and
// none runs past the process's deadline (znet::EndDownloadsAt).
// Answers S_OK; E_INVALIDARG for a null URL or buffer; INET_E_INVALID_URL
// for an address ParseUrl refuses;
// HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) when the name does not fit;
// INET_E_RESOURCE_NOT_FOUND for a missing file, an unknown host or an HTTP
// 404/410; INET_E_CANNOT_CONNECT when nothing listens; INET_E_CONNECTION_TIMEOUT
// for a stalled transfer; INET_E_DOWNLOAD_FAILURE for other HTTP errors and
// broken transfers; E_FAIL when the cache file cannot be written; E_ABORT
// after Abort or at the deadline. `caller` and `reserved` are not used.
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

// A network address as the downloader reads it. It is parsed once, by
// libcurl's own parser, and the transfer asks for `text`: what a rule
// checks is what is fetched.
struct Url {
    std::string text;    // the whole address as the transfer asks for it
    std::string scheme;  // "http" or "https"
    std::string host;    // lower case
    std::string port;    // the one written, else the scheme's
    std::string path;    // as written, escapes and dot segments kept
};
// Parses an absolute "http://" or "https://" address. Refuses (false, with
// the reason) what would let an address lead elsewhere than it reads to a
// reader: user information before the host ("a@", "a:b@"), a backslash
// anywhere, spaces and control characters, and any other scheme.
bool ParseUrl(const std::string& text, Url* url, std::string* why);
// "scheme://host:port", the port always written.
std::string OriginOf(const Url& url);

// A transfer that receives nothing at all (no byte of headers or body) for
// this long ends with INET_E_CONNECTION_TIMEOUT, so that a server that
// accepts and never answers, or stops half-way, holds no caller for good.
// One setting for the process; 30 seconds until set.
void SetStallLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds StallLimit();
// A transfer whose answer has begun ends with INET_E_CONNECTION_TIMEOUT too
// when it receives fewer than this many bytes a second over a span of the
// stall limit (the spans counted one after another from its first byte):
// a server that sends a byte now and then, each inside the stall limit,
// holds its caller no longer than one that says nothing. One setting for
// the process; 100 bytes a second until set (0 removes it).
void SetLowSpeedLimit(std::uint32_t bytesPerSecond);
std::uint32_t LowSpeedLimit();
// Every transfer still running at `deadline` ends then with E_ABORT, and
// one asked for after it ends at once with E_ABORT, before anything is
// sent: a program that must end by a time (a host that plays for so many
// seconds) is not held past it by a download on any of its threads. A
// running transfer looks at a new deadline at once. One deadline for the
// process; none until set (time_point::max() removes it).
void EndDownloadsAt(std::chrono::steady_clock::time_point deadline);

// Why an address may not be fetched; empty when it may.
using AddressCheck = std::function<std::string(const Url& address)>;
// URLDownloadToCacheFileA with every network address (the first and each
// redirect's) passed to `check` before a byte of it is asked for. A refusal
// ends the download with E_ACCESSDENIED and puts the reason in `refusal`;
// nothing of a refused address is fetched or kept.
HRESULT DownloadToCache(const char* url, LPSTR fileName, DWORD fileNameChars, IBindStatusCallback* callback,
                        const AddressCheck& check, std::string* refusal);
}  // namespace znet
