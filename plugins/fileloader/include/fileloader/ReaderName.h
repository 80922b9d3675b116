// The name the file plug-in registers its reader under: loads and saves by
// file name pass it to reach the composition format through the plug-in.
#pragma once

inline constexpr const char* kFileLoaderReaderName = "Zelk File Loader";
