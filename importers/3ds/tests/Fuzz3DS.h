// What the 3DS fuzzer feeds to the reader, shared with the test of damaged
// files and the seed corpus: the bytes imported in every mode, the objects
// made destroyed again so that runs do not pile them up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Qz2/QzCharacter.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzPlugin.h"
#include "Reader3DS.h"

namespace fuzz3ds {

struct Outcome {
    int result = 0;   // of the first import (every stage, as a character)
    int created = 0;  // objects that first import made
};

inline Outcome ImportBytes(const std::uint8_t* data, std::size_t size) {
    QzObjectManager* om = QzGetObjectManager();
    const QZ_ID highest = om->GetHighestId();
    Outcome outcome;
    auto import = [&](std::uint32_t flags, QzCharacter* character) {
        QzObjectArray* objects = CreateQzObjectArray();
        Reader3DS reader("fuzz/scene.3ds", data, size);
        const int r = reader.Load(objects, flags, character);
        DeleteQzObjectArray(objects);
        return r;
    };
    outcome.result = import(0x07, nullptr);
    for (QZ_ID id = om->GetHighestId(); id > highest; --id) outcome.created += QzGetObject(id) != nullptr;
    // Again over what the first made: every name clashes, and the automatic
    // answers rename some and take others over.
    QzSetAutomaticLoadMode(QZLOADMODE_RENAME, QZLOADMODE_USECURRENT, QZLOADMODE_USECURRENT, QZLOADMODE_RENAME);
    import(0x0B, nullptr);
    QzSetAutomaticLoadMode(-1, -1, -1, -1);
    // Animations alone, onto the character of the first import.
    auto* character = static_cast<QzCharacter*>(QzGetObjectByNameAndClass("scene", QZCID_CHARACTER));
    import(0x01, character);
    for (QZ_ID id = om->GetHighestId(); id > highest; --id)
        if (QzGetObject(id)) QzDestroyObject(id);
    return outcome;
}

}  // namespace fuzz3ds
