// The record a load and save plug-in fills when the engine scans it
// (1032 bytes, laid out as the engine reads it).
#pragma once

#include <cstddef>
#include <cstdint>

struct FileLoaderPluginInfo {
    char extensions[256];  // ".a,.b", each with its dot
    char description[256];
    char readerName[256];
    char path[256];       // written by the engine
    std::uint32_t word1;  // the plug-in's own words, not read by the engine
    std::uint32_t word2;
};
static_assert(sizeof(FileLoaderPluginInfo) == 1032, "plug-in record is 1032 bytes");
static_assert(offsetof(FileLoaderPluginInfo, description) == 256 && offsetof(FileLoaderPluginInfo, readerName) == 512 &&
                  offsetof(FileLoaderPluginInfo, path) == 768 && offsetof(FileLoaderPluginInfo, word1) == 1024 &&
                  offsetof(FileLoaderPluginInfo, word2) == 1028,
              "plug-in record offsets");

inline constexpr const char* kFileLoaderReaderName = "Zelk File Loader";
inline constexpr const char* kFileLoaderExtensions = ".qcp,.qob,.qsc";
inline constexpr const char* kFileLoaderDescription = "Zelk compositions, objects and scripts";
