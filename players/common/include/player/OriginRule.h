// Where a page may make a player read from. Both players (the control and
// the plug-in) are driven by pages they cannot trust, so both resolve every
// name a page or its composition gives through this one rule before they
// read: a page from the network reads from its own origin only, a local
// page ("file:" or a path) only below its own folder. A name is resolved
// first, as the reader will take it (made absolute against what names it,
// percent escapes decoded, links and ".." followed, its length checked), and
// the rule is asked of the result, which is what the player then opens. A
// player with no page (a container that is no browser names the
// composition itself) reads what it is given.
#pragma once

#include <string>

#include "net/urlmon.h"

namespace player {

// The longest local path a player opens (its buffers hold 260 characters
// with the zero): a longer one is refused, never cut.
constexpr std::size_t kMaxLocalPath = 259;

struct Resolved {
    // What to open: a network address as the downloader asks for it, or a
    // local path with its links and ".." resolved. Empty when refused.
    std::string address;
    // Why it may not be read, as a predicate of the name ("is not on the
    // page's own address ..."); empty when it may.
    std::string refusal;
    bool Allowed() const { return refusal.empty(); }
};

// Resolves `name` as named by `base` (the page itself when empty, or the
// address of the composition that names a texture, sound or movie) and
// checks the result against the page at `pageUrl`. With no page the name
// stands as it is.
Resolved Resolve(const std::string& name, const std::string& pageUrl, const std::string& base = {});

// Resolves a relative `name` below `folder` (a local folder ending in a
// separator) and nowhere else: how a player finds its own files.
Resolved ResolveBelow(const std::string& name, const std::string& folder);

// Why the page at `pageUrl` may not fetch the network address (a redirect's
// target); empty when it may.
std::string NetworkRefusal(const znet::Url& address, const std::string& pageUrl);

// Why the composition `name` may not be read for the page at `pageUrl`
// ("" when there is no page); empty when it may.
std::string RefusalReason(const std::string& name, const std::string& pageUrl);

// "scheme://host:port" in lower case, the port always written; "" for an
// address that is no network address.
std::string Origin(const std::string& url);

}  // namespace player
