// A MIDI sound (class 26): plays a standard MIDI file through its own
// MIDI player.
#pragma once

#include "Qz2/QzSound.h"

class QzMidiSound : public QzSound {
public:
    explicit QzMidiSound(const char* name = nullptr);
    ~QzMidiSound() override;

    QZ_CLASSID GetClassID() override { return QZCID_MIDISOUND; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext*) override { return QZ_OK; }
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

    // Resolves the name among the sound folders and gives it to the player.
    int SetSoundFileName(const char* name);
    const char* GetSoundFileName();
    int Play();
    int Stop();
    // 1 pauses, 0 resumes.
    int Pause(bool pause);
    int IsPlaying();
    // The player's position in milliseconds.
    unsigned long GetCurrentPos();
    QzMidiPlayer* GetPlayer() { return player_; }

private:
    QzMidiPlayer* player_ = nullptr;
};

QzMidiSound* CreateQzMidiSound(const char* name);
