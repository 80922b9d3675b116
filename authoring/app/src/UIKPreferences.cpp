// The engine options of "Misc Controls" and the six file folders of
// "General".
#include "app/UIKPreferences.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzRenderEngine.h"
#include "app/UIKApp.h"
#include "mfc/afxwin.h"
#include "sys/files.h"

namespace {

// The six folders' names in "General", in the order they are written.
constexpr const char* kDirectoryEntries[kUIKDirectoryCount] = {
    "File Import Directory",   "File Import Place Directory", "File Import Character Directory",
    "File Behavior Directory", "File Level Directory",        "File Bitmap Directory",
};

// A null text counts as "".
CString Lower(const char* text) {
    CString s(text ? text : "");
    s.MakeLower();
    return s;
}

// The lower-case file name of a render engine, "" when there is none.
CString EngineFileName(int index) {
    // The index is checked against the engine count first, so Read may ask for engine 0 even when
    // there are no engines and gets "".
    WyDllDesc* desc = index >= 0 && index < QzGetRenderEngineCount() ? QzGetRenderEngineDescription(index) : nullptr;
    return desc ? Lower(desc->FileTitle) : CString();
}

// The fallback serves twice: for an entry the profile lacks, and when there is no application
// object.
int ReadInt(const char* entry, int fallback) {
    CWinApp* app = AfxGetApp();
    return app ? static_cast<int>(app->GetProfileInt(kUIKEngineSection, entry, fallback)) : fallback;
}

void WriteInt(const char* entry, int value) {
    if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(kUIKEngineSection, entry, value);
}

}  // namespace

// Stores the name in lower case, because Read compares it with EngineFileName's lower-case result
// by plain equality.
void CUIKEngineSettings::SetRenderEngineName(const char* name) {
    CString lower = Lower(name);
    // strncpy writes no terminator when the name fills the space, so the last byte is set by hand;
    // a longer name is cut to fit.
    std::strncpy(renderEngineName_, lower, sizeof renderEngineName_ - 1);
    renderEngineName_[sizeof renderEngineName_ - 1] = '\0';
}

// The engine's flags switch things off, so the stored settings are inverted: sound and input both
// on give 0, and sound off alone gives QZSTART_NOSOUND.
std::uint32_t CUIKEngineSettings::GetStartOptions() const {
    std::uint32_t options = 0;
    if (!soundEnabled_) options |= QZSTART_NOSOUND;
    if (!directInputEnabled_) options |= QZSTART_NODIRECTINPUT;
    return options;
}

// With restore set, puts the defaults into the fields and the profile. Otherwise it reads the
// profile and finds the render engine's index from its name. The image options are not read on
// that second path; Load and ReadImageOptions fetch them. Nothing is passed on to the engine here.
int CUIKEngineSettings::Read(int restore) {
    CString first = EngineFileName(0);
    if (restore) {
        SetRenderEngineName(first);
        soundEnabled_ = 1;
        directInputEnabled_ = 1;
        compressedData_ = 0;
        externalTextures_ = 0;
        compressionLevel_ = 5;
        imageCompressionMode_ = 0;
        jpegQuality_ = 10;
        renderEngineIndex_ = 0;
        if (CWinApp* app = AfxGetApp()) app->WriteProfileString(kUIKEngineSection, "Render Engine", renderEngineName_);
        WriteInt("Sound Enabled", soundEnabled_);
        WriteInt("Direct Input Enabled", directInputEnabled_);
        WriteInt("Compressed Data", compressedData_);
        WriteInt("External Textures", externalTextures_);
        WriteInt("Compressed Data Level", compressionLevel_);
        WriteInt("Image Compression Mode", imageCompressionMode_);
        WriteInt("Jpeg Quality", jpegQuality_);
        return renderEngineIndex_;
    }
    CWinApp* app = AfxGetApp();
    SetRenderEngineName(app ? app->GetProfileString(kUIKEngineSection, "Render Engine", first).GetString()
                            : first.GetString());
    soundEnabled_ = ReadInt("Sound Enabled", 1);
    directInputEnabled_ = ReadInt("Direct Input Enabled", 1);
    compressedData_ = ReadInt("Compressed Data", 0);
    externalTextures_ = ReadInt("External Textures", 0);
    compressionLevel_ = ReadInt("Compressed Data Level", 5);
    // The first engine whose file name matches, letters' case aside.
    renderEngineIndex_ = -1;
    // The loop ends at the first match: if only the second engine's file name equals the stored
    // one, the index becomes 1.
    for (int i = 0, n = QzGetRenderEngineCount(); i < n && renderEngineIndex_ < 0; ++i)
        if (EngineFileName(i) == renderEngineName_) renderEngineIndex_ = i;
    // A name no present engine bears falls back to engine 0 and is written back, so the profile
    // names the engine in use.
    if (renderEngineIndex_ < 0) {
        renderEngineIndex_ = 0;
        SetRenderEngineName(first);
        if (app) app->WriteProfileString(kUIKEngineSection, "Render Engine", renderEngineName_);
    }
    return renderEngineIndex_;
}

// Reads the options and hands the file and image ones to the engine. Sound and input are only
// stored, for GetStartOptions to turn into flags, and the render engine is left to Read.
void CUIKEngineSettings::Load() {
    soundEnabled_ = ReadInt("Sound Enabled", 1);
    directInputEnabled_ = ReadInt("Direct Input Enabled", 1);
    compressedData_ = ReadInt("Compressed Data", 0);
    externalTextures_ = ReadInt("External Textures", 0);
    compressionLevel_ = ReadInt("Compressed Data Level", 5);
    imageCompressionMode_ = ReadInt("Image Compression Mode", 0);
    jpegQuality_ = ReadInt("Jpeg Quality", 10);
    QzSetImageCompressionMode(imageCompressionMode_);
    QzSetJpegQuality(jpegQuality_);
    // Compression and external textures are single bits of one write mode, so each is switched
    // without touching the other.
    SetFileWriteModeBit(kWriteCompressed, compressedData_);
    SetFileWriteModeBit(kWriteExternalTextures, externalTextures_);
    QzSetCompressionLevel(compressionLevel_);
}

// Writes the render engine by name and leaves its index out; Read works the index out again from
// the engines then present.
void CUIKEngineSettings::Save() const {
    if (CWinApp* app = AfxGetApp()) app->WriteProfileString(kUIKEngineSection, "Render Engine", renderEngineName_);
    WriteInt("Sound Enabled", soundEnabled_);
    WriteInt("Direct Input Enabled", directInputEnabled_);
    WriteInt("Compressed Data", compressedData_);
    WriteInt("External Textures", externalTextures_);
    WriteInt("Compressed Data Level", compressionLevel_);
    WriteInt("Image Compression Mode", imageCompressionMode_);
    WriteInt("Jpeg Quality", jpegQuality_);
}

// Without an application object the two fields keep their values, whereas Load would set them to
// the defaults.
void CUIKEngineSettings::ReadImageOptions() {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    imageCompressionMode_ = static_cast<int>(app->GetProfileInt(kUIKEngineSection, "Image Compression Mode", 0));
    jpegQuality_ = static_cast<int>(app->GetProfileInt(kUIKEngineSection, "Jpeg Quality", 10));
}

// ---------------------------------------------------------------- folders

CUIKString CUIKAppFolders::DefaultDirectory() const {
    const char* home = std::getenv("HOME");
    std::string folder;
    // The order matters: ProgramPath fills the folder that DirectoryExists then tests. If HOME is
    // unset, empty, not convertible or names no existing folder, the application's folder is used.
    if (home && *home && zsys::ProgramPath(home, &folder) && zsys::DirectoryExists(folder.c_str()))
        return folder.c_str();
    return applicationFolder_;
}

// Changes the folders in memory only; the profile keeps its values until Save.
void CUIKAppFolders::SetAll(const CUIKString& folder) {
    for (CUIKString& d : directories_) d = folder;
}

void CUIKAppFolders::Load() {
    CWinApp* app = AfxGetApp();
    // Worked out once for all the folders, since it looks at the environment and the disk.
    const CUIKString fallback = DefaultDirectory();
    for (int i = 0; i < kUIKDirectoryCount; ++i)
        directories_[i] = app ? app->GetProfileString(kUIKGeneralSection, kDirectoryEntries[i], fallback).GetString()
                              : fallback.GetString();
}

int CUIKAppFolders::Save() const {
    CWinApp* app = AfxGetApp();
    if (!app) return 0;
    int result = 0;
    for (int i = 0; i < kUIKDirectoryCount; ++i) {
        // Each write replaces the whole profile file and waits for the disk
        // (tens of milliseconds each on a busy one, before every import): a
        // folder the profile already holds is left as it is.
        const char* folder = directories_[i].GetString();
        // An empty folder is always written: the lookup's default is "" as well, so equality could
        // not tell a missing entry from one stored empty.
        if (*folder && app->GetProfileString(kUIKGeneralSection, kDirectoryEntries[i], "") == folder) {
            // An entry that already matches counts as a successful write.
            result = TRUE;
            continue;
        }
        result = app->WriteProfileString(kUIKGeneralSection, kDirectoryEntries[i], folder);
    }
    return result;
}

// The pointer leads into the stored string, so it should not be kept across a Set, SetAll or Load.
// A value out of range gives "".
const char* CUIKAppFolders::Get(CUIKDirectory which) const {
    return which >= 0 && which < kUIKDirectoryCount ? directories_[which].GetString() : "";
}

// A null folder is stored as "". The change is saved at once; Save goes through all the folders
// but rewrites only those that differ from the profile or are empty.
int CUIKAppFolders::Set(CUIKDirectory which, const char* folder) {
    if (which < 0 || which >= kUIKDirectoryCount) return 0;
    directories_[which] = folder ? folder : "";
    return Save();
}

// Reads the mode, changes the given bit and writes it back, so the other bits survive: mode 1 with
// bit 2 becomes 3 when on and stays 1 when off.
void SetFileWriteModeBit(std::uint32_t bit, int on) {
    QZ_FILE_WRITEMODE mode = QzGetFileWriteMode();
    QzSetFileWriteMode(on ? (mode | bit) : (mode & ~bit));
}
