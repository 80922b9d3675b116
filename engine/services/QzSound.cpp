// The sound base class and the MIDI sound.
#include "Qz2/QzSound.h"

#include <cstring>
#include <new>
#include <string>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzMidiPlayer.h"
#include "Qz2/QzMidiSound.h"
#include "Qz2/QzStateChunk.h"

namespace {

// Serves twice: as the identifier in front of the file name in a MIDI sound's chunk, and as the
// bit in SaveState's flags that asks for the name to be written.
constexpr std::uint32_t kIdFileName = 0x100000;

// The file name and extension of a path (either separator).
std::string FileNameOnly(const char* path) {
    if (!path) return {};
    // Each separator moves the start past itself, so the last one decides: "C:\music\a.mid" gives
    // "a.mid". A path that ends in a separator gives an empty string, as a null path does.
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    return name;
}

QzObject* NewSound() { return CreateQzSound(nullptr); }
QzObject* NewMidiSound() { return CreateQzMidiSound(nullptr); }
// Files create sounds by class.
struct SoundFactories {
    // Runs as a static constructor while the library loads, so both classes are registered before
    // a file can ask for them.
    SoundFactories() {
        QzRegisterObjectFactory(QZCID_SOUND, &NewSound);
        QzRegisterObjectFactory(QZCID_MIDISOUND, &NewMidiSound);
    }
} gSoundFactories;

}  // namespace

QzSound* CreateQzSound(const char* name) { return new (std::nothrow) QzSound(name); }

QZERROR QzSound::CreateCopy(char* name, QzObject** target) {
    // An error here ends the copy before QzBeObject writes anything into the target.
    if (QZERROR r = PrepareCopyTarget(target, QZCID_SOUND, [&] { return CreateQzSound(name); }); r != QZ_OK) return r;
    return QzBeObject::CreateCopy(name, target);
}

QzStateChunk* QzSound::SaveState(std::uint32_t flags) {
    // The base class builds its chunk first, as the argument, and the sound's chunk is started
    // from it. A null result is passed up to the caller.
    QzStateChunk* c = QzStartDerivedChunk(QZCID_SOUND, QzBeObject::SaveState(flags));
    if (!c) return nullptr;
    // Closes the chunk only for a plain QzSound. For a QzMidiSound it stays open, because the
    // derived method still has data to add and closes it itself.
    c->CloseIfExactClass(GetClassID());
    return c;
}

QzStateChunk* QzSound::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_SOUND, QzBeObject::Save(file, flags));
    if (!c) return nullptr;
    c->CloseIfExactClass(GetClassID());
    return c;
}

QZERROR QzSound::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    // The base class's result is not passed on; only a null chunk makes this method report an
    // error.
    QzBeObject::ReadState(chunk);
    return QZ_OK;
}

QZERROR QzSound::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzBeObject::Load(chunk);
    return QZ_OK;
}

// ---- MIDI sound ----

QzMidiSound* CreateQzMidiSound(const char* name) { return new (std::nothrow) QzMidiSound(name); }

QzMidiSound::QzMidiSound(const char* name) : QzSound(name) {
    player_ = new (std::nothrow) QzMidiPlayer;
    // A player that did not come up is deleted at once, so a non-null player_ means a working one.
    // The other methods rely on this and test nothing but the pointer.
    if (player_ && !player_->Ok()) {
        delete player_;
        player_ = nullptr;
    }
}

QzMidiSound::~QzMidiSound() { delete player_; }

// The initializer runs at load time and declares for QzMidiSound the same reactions to deleted
// objects that QzBeObject has.
static const bool kMidiSoundDeleteReactions =
    QzDeclareDeleteReactions(typeid(QzMidiSound), QzBeObject::kDeleteReactions, QzBeObject::kHeldDeletions);

int QzMidiSound::Notify(int kind, QZ_ID id, int arg) {
    int r = QzSound::Notify(kind, id, arg);
    if (kind == QZNOTIFY_GETSIZE) r += 4;
    return r;
}

QZERROR QzMidiSound::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(
            target, QZCID_MIDISOUND, [&] { return CreateQzMidiSound(name); }, QZERR_INVALIDPARAMETER);
        r != QZ_OK)
        return r;
    QZERROR r = QzSound::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    // The copy has a player of its own, made by its constructor, so only the file name is handed
    // over. Without a player or a name in the source, the copy's file is left alone.
    if (const char* file = GetSoundFileName()) static_cast<QzMidiSound*>(*target)->SetSoundFileName(file);
    return QZ_OK;
}

QzStateChunk* QzMidiSound::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_MIDISOUND, QzSound::SaveState(flags));
    if (!c) return nullptr;
    // A state chunk carries the name only on request, while Save always writes it.
    if (flags & kIdFileName) {
        c->WriteIdentifier(kIdFileName);
        c->WriteString(FileNameOnly(GetSoundFileName()).c_str());
    }
    c->CloseChunk();
    return c;
}

QzStateChunk* QzMidiSound::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_MIDISOUND, QzSound::Save(file, flags));
    if (!c) return nullptr;
    c->WriteIdentifier(kIdFileName);
    // The folder is dropped on purpose of the reading side: ReadFileName hands the bare name to
    // SetSoundFileName, which searches for it again. With no file set, an empty string is written.
    c->WriteString(FileNameOnly(GetSoundFileName()).c_str());
    c->CloseChunk();
    return c;
}

namespace {
// SetSoundFileName looks the name up along the sound search path itself.
void ReadFileName(QzStateChunk* chunk, QzMidiSound* sound) {
    // A chunk without the name, such as a state saved without the flag, leaves the sound's current
    // file as it is.
    if (!chunk->SeekIdentifier(kIdFileName)) return;
    char* name = nullptr;
    chunk->ReadString(&name);
    if (name) sound->SetSoundFileName(name);
    // The string read from the chunk belongs to this function, and deleting a null pointer does
    // nothing.
    delete[] name;
}
}  // namespace

QZERROR QzMidiSound::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    QzSound::ReadState(chunk);
    ReadFileName(chunk, this);
    return QZ_OK;
}

QZERROR QzMidiSound::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    QzSound::Load(chunk);
    ReadFileName(chunk, this);
    return QZ_OK;
}

int QzMidiSound::SetSoundFileName(const char* name) {
    if (!player_) return QZERR_NOTINITIALIZED;
    if (!name) return player_->SetFileName(nullptr);
    // The search takes a writable char pointer, so it works on a copy and not on the caller's
    // string. If nothing is found, the player gets the name as it was given.
    std::string copy = name;
    char* found = QzFindSoundFile(copy.data());
    return player_->SetFileName(found ? found : copy.c_str());
}

const char* QzMidiSound::GetSoundFileName() { return player_ ? player_->GetFileName() : nullptr; }

int QzMidiSound::Play() { return player_ ? player_->Play() : QZERR_NOTINITIALIZED; }

int QzMidiSound::Stop() { return player_ ? player_->Stop() : QZERR_NOTINITIALIZED; }

int QzMidiSound::Pause(bool pause) {
    if (!player_) return QZERR_NOTINITIALIZED;
    return pause ? player_->Pause() : player_->Resume();
}

int QzMidiSound::IsPlaying() { return player_ ? (player_->IsPlaying() ? 1 : 0) : QZERR_NOTINITIALIZED; }

// Returns 0 without a player and when the position can't be read, so 0 does not prove that the
// sound is at its start.
unsigned long QzMidiSound::GetCurrentPos() {
    if (!player_) return 0;
    std::uint32_t ticks = 0;
    if (player_->GetPosition(&ticks) != QZMIDI_OK) return 0;
    return player_->TicksToMilliseconds(ticks);
}
