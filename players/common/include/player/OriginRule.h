// Where a page may make a player read a composition from. Both players
// (the control and the plug-in) are driven by pages they cannot trust, so
// both ask this one rule before they read: a page from the network reads
// from its own origin only, a local page ("file:" or a path) only below its
// own folder. A name without a scheme is relative to the page; no name may
// climb with "..". A player with no page (a container that is no browser
// names the composition itself) reads what it is given.
#pragma once

#include <string>

namespace player {

// Why `name` (as the page gave it, or the address the browser resolved it
// to) may not be read for the page at `pageUrl` ("" when there is no page);
// empty when it may be.
std::string RefusalReason(const std::string& name, const std::string& pageUrl);
inline bool MayRead(const std::string& name, const std::string& pageUrl) {
    return RefusalReason(name, pageUrl).empty();
}

// "scheme://host:port" in lower case without a default port; "" for an
// address without one.
std::string Origin(const std::string& url);

}  // namespace player
