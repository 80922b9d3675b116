// The interface of sound-reader plug-ins. A reader plug-in is a shared
// library exporting, with C names:
//   int GetReaderExtensionCount();
//   const char* GetReaderExtension(int index);      // without the dot
//   QzSoundReader* CreateReader(const char* extension);
// The engine deletes readers with delete, which runs the plug-in's own
// destructor. Results are 0 on success unless said otherwise.
#pragma once

#include "sound/mmsystem.h"

class QzSoundReader {
public:
    virtual ~QzSoundReader() = default;
    virtual int Open(const char* fileName) = 0;
    // 0: a block is ready; -2: end of data; -3: no data yet; other: ask again.
    virtual int Decode() = 0;
    virtual int GetDataBuffer(void** data, int* size) = 0;
    virtual int GetWaveFormat(WAVEFORMATEX* format) = 0;
    virtual int GetDataSize() = 0;  // decoded bytes in all
    virtual int GetDuration() = 0;  // milliseconds
    virtual int Play() = 0;         // starts or resumes decoding
    virtual int Stop() = 0;
    virtual int Pause() = 0;
    virtual int Reserved() { return 0; }
    virtual int Seek(int position) = 0;
};

extern "C" {
using QzGetReaderExtensionCountFn = int (*)();
using QzGetReaderExtensionFn = const char* (*)(int index);
using QzCreateReaderFn = QzSoundReader* (*)(const char* extension);
}
