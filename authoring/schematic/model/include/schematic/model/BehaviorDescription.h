// BehaviorDescription: the side file that travels beside a saved script file
// ("walk.qsc" -> "walk.dsc"): the class of objects the behavior applies to,
// a version, the behavior's name, its author and a free description. The
// building-block and resource views read these files to list and sort
// script files.
//
// The file has no header and no checksum:
//   offset 0  int32 LE  class id
//   offset 4  float LE  version
//   offset 8  name bytes up to a newline, author bytes up to a newline,
//             then the description (all remaining bytes; the writer ends it
//             with a newline).
// It is written and read in binary: no carriage returns.
//
// Also here: the two lookups that decide which script of an object the views
// show.
#pragma once

#include <cstdint>
#include <string>

class QzBehavior;
class QzObject;

class BehaviorDescription {
public:
    // The side-file path replaces the script path's extension by "dsc" (a
    // path without an extension gets ".dsc" appended); the file title is the
    // script's file name without folder and extension.
    explicit BehaviorDescription(const char* scriptPath);

    // False when the side file cannot be opened; otherwise reads as much of
    // the layout as the file holds (fields it does not reach stay as they
    // were) and answers true.
    bool Read();
    // False when the side file cannot be created, or when it would be the
    // script file itself; otherwise writes the layout and answers true.
    bool Write();

    // Sort order of two records by list column: 0 file titles, 1 class names,
    // 3 descriptions, 4 versions, 5 authors (texts without regard to case);
    // negative, zero or positive; any other column gives 0.
    int Compare(const BehaviorDescription& other, int column) const;

    static std::string SideFilePath(const char* scriptPath);

    const std::string& GetPath() const { return path_; }
    const std::string& GetScriptPath() const { return scriptPath_; }
    const std::string& GetFileTitle() const { return title_; }

    std::int32_t classId = 0;
    float version = -1.0f;
    std::string name;
    std::string author;
    std::string description;

private:
    std::string scriptPath_;
    std::string path_;
    std::string title_;
};

// False for anything but a behavior; for a behavior, true when no schematic
// node mirrors it, when its node is not a script, or when that script's
// graph is hidden.
bool IsScriptGraphHidden(QzObject* object);
// The first script (in index order) of an object with behaviors whose graph
// the schematic shows; null for other objects and when there is none.
QzBehavior* GetFirstShownScript(QzObject* object);
