// The application's own preferences: the engine options of "Misc Controls"
// (the render engine and the two switches act at the next start only) and
// the six file folders of "General". The application owns one of each.
#pragma once

#include <cstdint>

#include "host/Host.h"
#include "uikit/UIKString.h"

class CUIKEngineSettings {
public:
    // Read at start-up: restored to their defaults (and written) when
    // `restore`, else read; chooses the render engine. Answers the index of
    // the render engine chosen.
    int Read(int restore);
    // Reads seven options and passes five to the engine.
    void Load();
    // Writes the eight options.
    void Save() const;
    // The two image options alone, before a restore writes them back.
    void ReadImageOptions();
    // QzInit's start options from the sound and DirectInput switches.
    std::uint32_t GetStartOptions() const;
    int GetRenderEngineIndex() const { return renderEngineIndex_; }

    const char* GetRenderEngineName() const { return renderEngineName_; }
    void SetRenderEngineName(const char* name);
    int IsSoundEnabled() const { return soundEnabled_; }
    void SetSoundEnabled(int on) { soundEnabled_ = on ? 1 : 0; }
    int IsDirectInputEnabled() const { return directInputEnabled_; }
    void SetDirectInputEnabled(int on) { directInputEnabled_ = on ? 1 : 0; }
    int IsCompressedData() const { return compressedData_; }
    void SetCompressedData(int on) { compressedData_ = on ? 1 : 0; }
    int IsExternalTextures() const { return externalTextures_; }
    void SetExternalTextures(int on) { externalTextures_ = on ? 1 : 0; }
    int GetCompressionLevel() const { return compressionLevel_; }
    void SetCompressionLevel(int level) { compressionLevel_ = level; }
    int GetImageCompressionMode() const { return imageCompressionMode_; }
    void SetImageCompressionMode(int mode) { imageCompressionMode_ = mode; }
    int GetJpegQuality() const { return jpegQuality_; }
    void SetJpegQuality(int quality) { jpegQuality_ = quality; }

private:
    char renderEngineName_[260] = {};
    int renderEngineIndex_ = 0;
    int soundEnabled_ = 0;
    int directInputEnabled_ = 0;
    int externalTextures_ = 0;
    int compressedData_ = 0;
    int compressionLevel_ = 0;
    int imageCompressionMode_ = 0;
    int jpegQuality_ = 0;
};

class CUIKAppFolders {
public:
    // The application folder is where the dialogs start when nothing better
    // is found; it may change after construction.
    explicit CUIKAppFolders(const CUIKString& applicationFolder) : applicationFolder_(applicationFolder) {}

    // The six folders from "General", each defaulting to DefaultDirectory.
    void Load();
    // Writes each of the six folders the profile does not hold already; the
    // result of the last folder's write (TRUE when it was there).
    int Save() const;
    const char* Get(CUIKDirectory which) const;
    // Stores the folder, then writes all six.
    int Set(CUIKDirectory which, const char* folder);
    // Every folder at once, not written.
    void SetAll(const CUIKString& folder);
    // Where the file dialogs start before the author chose a folder: the
    // author's home folder (the program's folder holds the program, not the
    // author's work), else the application folder.
    CUIKString DefaultDirectory() const;

private:
    const CUIKString& applicationFolder_;
    CUIKString directories_[kUIKDirectoryCount];
};
