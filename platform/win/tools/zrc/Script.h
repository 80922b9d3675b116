// The statements of a resource script turned into resources in the layouts
// of win/winres.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Source.h"

namespace zrc {

// A type or name: an ordinal, or (ordinal 0) an upper-case name.
struct ResourceId {
    std::uint16_t ordinal = 0;
    std::string name;
    bool operator==(const ResourceId& o) const { return ordinal == o.ordinal && name == o.name; }
};

struct Resource {
    ResourceId type;
    ResourceId name;
    std::uint16_t language = 0;
    std::vector<std::uint8_t> data;
};

// Parses the tokens of a script read by `source`; throws Error at the first
// fault.
std::vector<Resource> ParseScript(Source& source, const std::vector<Token>& tokens);

}  // namespace zrc
