// Which compositions a page may make the control load. The control is safe
// for scripting, so a page it does not trust must not make it read the
// machine's files: a page from the network may name relative files (never
// climbing out with "..") and addresses of its own origin; local paths,
// shares and file URLs are for a local page (a file, or a container that is
// no browser) only.
#pragma once

#include <string>

namespace zelkax {

// `name` as the page gave it (before it is resolved); `pageUrl` the page's
// address ("" when the container is no page document).
bool MayLoad(const std::string& name, const std::string& pageUrl);

// "scheme://host:port" in lower case, "" for an address without one.
std::string Origin(const std::string& url);

}  // namespace zelkax
