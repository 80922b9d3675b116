// Texts the setup editor's parts show alike.
#pragma once

// Shown when a change could not get the memory it needed.
constexpr const char* kResourcesLow = "Resources low, you should save your level & quit";
