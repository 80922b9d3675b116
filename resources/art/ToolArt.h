// The pictures of the authoring tools' buttons: the 3D layout's palette and
// its menu buttons, the schematic and setup toolbars, the setup pages'
// buttons and the menu bar's window buttons, each in the states its button
// asks for.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ArtFiles.h"

namespace zart {

struct ToolPicture {
    int id;
    std::string what;   // the file's name part
    std::string shows;  // the manifest's description
    std::function<Image()> draw;
};

// Every tool picture of the resource module, in a fixed order.
std::vector<ToolPicture> ToolPictures();

}  // namespace zart
