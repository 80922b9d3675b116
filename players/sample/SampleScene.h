// The sample compositions of the player folder, made with the engine API:
// "sample.qcp" (a camera made the viewpoint at start, a light, three
// textured lit meshes, and a script that turns one mesh and paints it
// green when it is clicked) and "loading.qcp" (a bar scaled by the level's
// float attribute "Progress"), and the players' three failure bitmaps.
// The engine must be started, with the file loader and the building blocks.
#pragma once

#include <string>

namespace sample {

// Names the end-to-end tests look for.
inline constexpr const char* kTurningEntity = "Turning Cube";
inline constexpr const char* kTurningMaterial = "Turning Cube Material";
inline constexpr const char* kBarEntity = "Progress Bar";
inline constexpr const char* kLoadingLevel = "Loading";
inline constexpr const char* kSampleLevel = "Sample";

// Each answers 0 or the engine's error code of the save.
int MakeSample(const std::string& path);
int MakeLoading(const std::string& path);
// Writes "cannotrun.bmp", "unable.bmp" and "3dfailed.bmp" into the folder;
// false when one could not be written.
bool MakeFailureBitmaps(const std::string& folder);

}  // namespace sample
