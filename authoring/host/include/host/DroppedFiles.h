// Files dropped on a view from the desktop: each becomes the entity the
// organizer's resources view gives for a file of its kind (the engine class
// it makes, its full path as information text), so that a view takes them
// as it takes the organizer's files. What none of the kinds is, is named in
// the status line.
#pragma once

#include <string>
#include <vector>

#include "win/shellapi.h"

class CUIKEntitySet;

// The extensions (without their dot) the load plug-ins read, in the order
// their lists give them.
std::vector<std::string> LoadPluginExtensions();

// The engine class a dropped file of this name makes: pictures and movies
// textures, sounds sounds, behavior files behaviors, the files an import
// plug-in reads 3D entities; 0 for any other.
int DroppedFileClass(const std::string& path);

// The files of a drop, in order, and where it was dropped (client
// coordinates of the window that took it). Does not end the drop.
std::vector<std::string> DroppedFileNames(HDROP drop, POINT* at);

// An entity set of the files that can be used (`imageClass` is the class a
// picture or a movie makes); the others are named in the status line. Null
// when none can be used. The caller releases the set.
CUIKEntitySet* DroppedFilesEntitySet(const std::vector<std::string>& files, int imageClass);

// Names a dropped file that was not used in the status line, as an error.
void ReportDroppedFileUnused(const std::string& path);
