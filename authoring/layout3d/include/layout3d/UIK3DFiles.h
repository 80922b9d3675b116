// Files brought into the layout: the filter of the open dialog built from
// the engine's import plug-ins, and the parts of a dropped file's path that
// name what is made from it.
#pragma once

#include <string>

struct QzLoadSavePluginInfo;

namespace layout3d {

// For each plug-in its description, then "*" and its extension list, each
// ended by a zero; one more zero ends the whole.
std::string BuildImportFilter(const QzLoadSavePluginInfo* plugins, int count);
// The file name without folder, drive and extension ("brick" of
// "/a/b/brick.bmp"), and the extension with its dot (".bmp", "" for none).
std::string BaseName(const std::string& path);
std::string Extension(const std::string& path);
// ".avi", ".mpg", ".mov", and ".mp2" where a 3D sprite is made: letter case
// ignored.
bool IsMovieExtension(const std::string& extension, bool withMp2);

}  // namespace layout3d
