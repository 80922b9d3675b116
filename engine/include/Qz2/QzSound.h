// Sounds: behavioral objects that behaviors start and stop. QzSound
// (class 24) is the common base of wave sounds and MIDI sounds.
#pragma once

#include "Qz2/QzBeObject.h"

class QzMidiPlayer;

class QzSound : public QzBeObject {
public:
    explicit QzSound(const char* name = nullptr) : QzBeObject(name) {}
    QZ_CLASSID GetClassID() override { return QZCID_SOUND; }
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
};

QzSound* CreateQzSound(const char* name);
