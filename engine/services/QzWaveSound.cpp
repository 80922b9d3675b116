// Wave sounds: loading through a reader, the ring buffer, fades, pan and
// the state chunks.
#include "Qz2/QzWaveSound.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzSoundManager.h"
#include "Qz2/QzStateChunk.h"
#include "QzSoundPlacement.h"
#include "sound/audio3d.h"
#include "sound/soundreader.h"
#include "sys/clock.h"

namespace {

// Both values serve twice: as bits in the flags given to SaveState, choosing which sections are
// written, and as the identifiers that ReadState and Load seek in the chunk. Changing one breaks
// the reading of existing chunks.
constexpr std::uint32_t kIdWaveFileName = 0x100000;
constexpr std::uint32_t kIdSettings = 0x400000;
// Decoding steps in a row that bring no data before a load is given up:
// a reader that never finishes must not hold the engine.
constexpr int kMaxIdleDecodes = 50;

// Keeps what follows the last separator, so "a\b/c.wav" gives "c.wav". A null path gives an empty
// string, and so does a path that ends in a separator.
std::string BaseNameOf(const char* path) {
    if (!path) return {};
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    return name;
}

// The caller owns the result and frees it with delete[]. Null comes back for null text and also
// when the allocation fails, so users of fileName_ must accept null.
char* CopyFileName(const char* text) {
    if (!text) return nullptr;
    char* copy = new (std::nothrow) char[std::strlen(text) + 1];
    if (copy) std::strcpy(copy, text);
    return copy;
}

// Null when there is no sound manager as well as when the manager has no audio device.
zsnd::Audio3D* Audio() {
    QzSoundManager* sm = QzGetSoundManager();
    return sm ? sm->GetAudio() : nullptr;
}

// The factory table takes a function without arguments, so objects created by class start with a
// null name.
QzObject* NewWaveSound() { return CreateQzWaveSound(nullptr); }
// Files create wave sounds by class.
struct WaveSoundFactory {
    // The constructor of this static object does the registration, so the class is known once this
    // file's static initialisation has run.
    WaveSoundFactory() { QzRegisterObjectFactory(QZCID_WAVESOUND, &NewWaveSound); }
} gWaveSoundFactory;

}  // namespace

QzWaveSound* CreateQzWaveSound(const char* name) { return new (std::nothrow) QzWaveSound(name); }

QzWaveSound::QzWaveSound(const char* name) : QzSound(name) {}

// The sound leaves the manager's playing list by id first, so the list no longer names it while
// its reader and source are torn down.
QzWaveSound::~QzWaveSound() {
    if (QzSoundManager* sm = QzGetSoundManager()) sm->RemovePlayingSound(GetID());
    ReleaseSource();
    delete[] fileName_;
}

// The initialiser runs for its side effect at static initialisation: it declares the QzBeObject
// deletion tables for this class too.
static const bool kWaveSoundDeleteReactions =
    QzDeclareDeleteReactions(typeid(QzWaveSound), QzBeObject::kDeleteReactions, QzBeObject::kHeldDeletions);

// For a size query the base's answer grows by a fixed 92. The file name and the audio buffer are
// not measured.
int QzWaveSound::Notify(int kind, QZ_ID id, int arg) {
    int r = QzSound::Notify(kind, id, arg);
    if (kind == QZNOTIFY_GETSIZE) r += 92;
    return r;
}

// Called from the catch handlers around reader calls, so that a reader's exception becomes a
// console line and does not leave this class. Long names are cut to fit the 512 bytes.
void QzWaveSound::ReaderError() {
    char text[512];
    std::snprintf(text, sizeof text, "SoundReader Error : %s", fileName_ ? fileName_ : "");
    QzOutputToConsole(text, 1);
}

// Wave data is freed while the source still exists, then the reader goes, then the source
// reference. Both pointers end null, so a second call does nothing, which the failure paths of
// Reload and the destructor rely on.
void QzWaveSound::ReleaseSource() {
    if (reader_) {
        if (source_) source_->FreeWaveData();
        delete reader_;
        reader_ = nullptr;
    }
    if (source_) source_->Release();
    source_ = nullptr;
}

// Builds source, reader and buffer from fileName_ and the state bits. Returns 0 on success, and
// also when there is no audio device or no file name; returns -1 on failure, with source and
// reader both released. Data is either loaded whole here or left to Refill, which feeds a ring.
int QzWaveSound::Reload() {
    QzSoundManager* sm = QzGetSoundManager();
    zsnd::Audio3D* audio = sm ? sm->GetAudio() : nullptr;
    if (!audio) return 0;
    // An existing source is kept and only its data and reader are replaced, so pointers to the
    // source held elsewhere stay valid and CreateCopy can hand in a duplicated source.
    if (source_) {
        source_->Rewind();
        source_->FreeWaveData();
        delete reader_;
        reader_ = nullptr;
    } else {
        DWORD flags = zsnd::A3DSOURCE_TYPEDEFAULT | (GetType() == 1 ? zsnd::A3DSOURCE_INITIAL_RENDERMODE_NATIVE : 0);
        if (audio->NewSource(flags, &source_) != zsnd::A3D_OK || !source_) {
            source_ = nullptr;
            ReleaseSource();
            return -1;
        }
    }
    if (!fileName_) return 0;
    // -1 means that nothing has been written yet: the next WriteData starts at offset 0 without
    // checking the play position.
    writeCursor_ = -1;
    reader_ = sm->GetSoundReader(fileName_);
    if (!reader_) {
        ReleaseSource();
        return -1;
    }
    // Inside this block `throw 0` marks an expected failure and ends quietly with -1. Other
    // exceptions come from the calls made here and are also reported on the console.
    try {
        if (reader_->Open(fileName_) != 0) throw 0;
        WAVEFORMATEX format{};
        if (reader_->GetWaveFormat(&format) != 0) throw 0;
        // Both bits describe the previous load. They are cleared before the choice between ring
        // and whole buffer, which sets QZWAVE_WHOLE again where it applies.
        state_ &= ~(QZWAVE_BLOCKWAITING | QZWAVE_WHOLE);
        if (source_->SetWaveFormat(&format) != zsnd::A3D_OK) throw 0;
        int size = reader_->GetDataSize();
        if (size <= 0) throw 0;
        dataSize_ = static_cast<std::uint32_t>(size);
        if (state_ & QZWAVE_FILESTREAMING) {
            // The streamed buffer size is in milliseconds: 500 ms at 22050 bytes per second gives
            // 11025 bytes, cut to 11024 for a block align of 2. The product is taken in 64 bits
            // because 30000 ms at 176400 bytes per second already exceeds 32 bits.
            std::uint32_t ring = static_cast<std::uint32_t>(static_cast<std::uint64_t>(sm->GetStreamedBufferSize()) *
                                                            format.nAvgBytesPerSec / 1000);
            // Whole sample frames, so that the ring wraps between frames.
            if (format.nBlockAlign) ring -= ring % format.nBlockAlign;
            // A ring is used only when it is smaller than the sound. Otherwise the sound is loaded
            // whole although QZWAVE_FILESTREAMING stays set, which is why other methods test both
            // bits to recognise a ring.
            if (ring > 0 && ring < dataSize_) {
                bufferSize_ = ring;
                if (source_->AllocateWaveData(bufferSize_) != zsnd::A3D_OK) throw 0;
                return 0;
            }
        }
        state_ |= QZWAVE_WHOLE;
        bufferSize_ = dataSize_;
        if (source_->AllocateWaveData(bufferSize_) != zsnd::A3D_OK) throw 0;
        reader_->Play();
        int idle = 0;
        for (;;) {
            int status = reader_->Decode();
            // -2 is the reader's end of data, and the only way out of this loop that counts as
            // success.
            if (status == -2) break;
            bool progress = false;
            if (status == 0) {
                void* data = nullptr;
                int n = 0;
                if (reader_->GetDataBuffer(&data, &n) != 0) {
                    // The pause gives the reader time to produce a block. If every step ends here,
                    // the load is given up after 51 of them, a little over five seconds.
                    Sleep(100);
                } else {
                    WriteData(data, static_cast<unsigned long>(n));
                    progress = n > 0;
                }
            }
            // Only a block with bytes in it resets the count; an empty block or any other status
            // counts as idle.
            idle = progress ? 0 : idle + 1;
            if (idle > kMaxIdleDecodes) throw 0;
        }
        return 0;
    } catch (int) {
        ReleaseSource();
        return -1;
    } catch (...) {
        ReaderError();
        ReleaseSource();
        return -1;
    }
}

// The streaming bit and the file name must be in place before Reload, which reads both.
int QzWaveSound::Create(bool streamed, const char* fileName) {
    if (streamed)
        state_ |= QZWAVE_FILESTREAMING;
    else
        state_ &= ~QZWAVE_FILESTREAMING;
    // The copy is made before the old name is freed, so passing the sound's own file name works.
    char* copy = CopyFileName(fileName);
    delete[] fileName_;
    fileName_ = copy;
    return Reload();
}

// Changes only the stored name; the audio data stays as it is until the next Reload. A file that
// is not found leaves the previous name, and the result is 0 in every case.
int QzWaveSound::SetSoundFileName(const char* name) {
    if (!name) return 0;
    // QzFindSoundFile takes a writable buffer, so it gets a local copy and not the caller's text.
    std::string path = name;
    char* found = QzFindSoundFile(path.data());
    if (found) {
        char* copy = CopyFileName(found);
        delete[] fileName_;
        fileName_ = copy;
    }
    return 0;
}

// Writes one block at the write cursor, all or nothing. Returns 0 when written, -50 without a
// source, -3 when the block does not fit now and -1 when the lock fails. The cursor moves only on
// success, so Refill can offer the same block again later.
int QzWaveSound::WriteData(const void* bytes, unsigned long length) {
    if (!source_) return -50;
    if (bufferSize_ == 0 || length > bufferSize_) return -3;
    DWORD pos = 0;
    source_->GetWavePosition(&pos);
    if (writeCursor_ == -1) {
        writeCursor_ = 0;
    } else {
        // Worked ring of 1000 bytes: with the cursor at 900, 200 bytes end at 1100, which wraps to
        // 100, so the play position must lie above 100 and below 900. With the cursor at 200, 100
        // bytes end at 300, and a play position from 200 to 300 refuses the block.
        std::uint64_t cursor = static_cast<std::uint32_t>(writeCursor_);
        std::uint64_t end = cursor + length;
        if (state_ & QZWAVE_WHOLE) {
            // A sound held whole is written once from the start of its
            // buffer: its last block ends at the buffer's end.
            if (end > bufferSize_) return -3;
        } else if (end >= bufferSize_) {
            // A ring write stops short of the play position: a cursor
            // standing on it would read as an empty ring.
            if (pos >= cursor || end % bufferSize_ >= pos) return -3;
        } else if (pos >= cursor && end >= pos) {
            return -3;
        }
    }
    // A range that crosses the end of the buffer comes back from the lock as two pieces: p1 up to
    // the end and p2 from the start. n2 is 0 when it does not wrap.
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    if (source_->Lock(static_cast<DWORD>(writeCursor_), static_cast<DWORD>(length), &p1, &n1, &p2, &n2) != zsnd::A3D_OK)
        return -1;
    std::memcpy(p1, bytes, n1);
    if (n2) std::memcpy(p2, static_cast<const char*>(bytes) + n1, n2);
    source_->Unlock(p1, n1, p2, n2);
    // The modulo keeps the cursor below bufferSize_: 900 plus 200 in a ring of 1000 gives 100. A
    // whole sound that fills its buffer exactly ends at 0.
    writeCursor_ = static_cast<std::int32_t>((static_cast<std::uint64_t>(writeCursor_) + length) % bufferSize_);
    return 0;
}

// Overwrites the part of the buffer from the write cursor round to the play position, which holds
// no queued sound. With `advance` the cursor moves past the silence; without it, later data
// overwrites the silence from the same place.
void QzWaveSound::FillSilence(bool advance) {
    if (!source_ || bufferSize_ == 0) return;
    DWORD pos = 0;
    source_->GetWavePosition(&pos);
    std::uint32_t n;
    std::uint32_t at = writeCursor_ < 0 ? 0 : static_cast<std::uint32_t>(writeCursor_);
    // In a ring of 1000 with the cursor at 800 and the play position at 300, 500 bytes are filled:
    // 200 to the end and 300 from the start. An unset cursor clears the whole buffer, and so does
    // a cursor equal to the play position.
    if (writeCursor_ < 0)
        n = bufferSize_;
    else if (at < pos)
        n = pos - at;
    else
        n = bufferSize_ - at + pos;
    if (n > bufferSize_) n = bufferSize_;
    WAVEFORMATEX f{};
    source_->GetWaveFormat(&f);
    if (n) {
        void *p1 = nullptr, *p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        if (source_->Lock(at, n, &p1, &n1, &p2, &n2) == zsnd::A3D_OK) {
            // 16-bit samples are signed, with silence at 0; 8-bit wave samples are unsigned and
            // centred on 0x80.
            int fill = f.wBitsPerSample == 16 ? 0 : 0x80;
            std::memset(p1, fill, n1);
            if (n2) std::memset(p2, fill, n2);
            source_->Unlock(p1, n1, p2, n2);
        }
    }
    if (advance) writeCursor_ = static_cast<std::int32_t>((at + n) % bufferSize_);
}

// The periodic step of a ring sound: it counts what was played since the last call, stops the
// sound at its end, then decodes until the ring is full or the reader has no more for now. It must
// run at least once per trip round the ring, because a full extra lap cannot be seen in the
// positions.
void QzWaveSound::Refill() {
    if (!source_ || !reader_) return;
    DWORD pos = 0;
    source_->GetWavePosition(&pos);
    // When the play position is lower than before, it has wrapped: in a ring of 1000, going from
    // 900 to 100 means 200 bytes were played.
    std::uint32_t advanced = pos >= lastPlayPosition_ ? pos - lastPlayPosition_ : bufferSize_ - lastPlayPosition_ + pos;
    bytesPlayed_ += advanced;
    // The end is judged by bytes heard, not bytes decoded, so blocks still queued in the ring are
    // played out after the reader has finished.
    if (bytesPlayed_ > static_cast<std::int64_t>(dataSize_)) {
        StopNow();
        return;
    }
    // Unlike `advanced`, this difference is negative after a wrap; the quarter-ring minimum
    // further down then takes over.
    std::int32_t delta = static_cast<std::int32_t>(pos) - static_cast<std::int32_t>(lastPlayPosition_);
    lastPlayPosition_ = pos;
    try {
        // A block that did not fit last time is offered first. Decoding stays suspended until it
        // is written, which keeps the blocks in order.
        if (state_ & QZWAVE_BLOCKWAITING) {
            void* data = nullptr;
            int n = 0;
            if (reader_->GetDataBuffer(&data, &n) == 0 && n > 0 &&
                WriteData(data, static_cast<unsigned long>(n)) == 0) {
                bytesQueued_ += static_cast<std::uint32_t>(n);
                state_ &= ~QZWAVE_BLOCKWAITING;
            }
        }
        int idle = 0;
        bool done = false;
        while (!(state_ & QZWAVE_BLOCKWAITING) && !done) {
            int status = reader_->Decode();
            if (status == 0) {
                void* data = nullptr;
                int n = 0;
                if (reader_->GetDataBuffer(&data, &n) != 0 || n <= 0 ||
                    WriteData(data, static_cast<unsigned long>(n)) != 0) {
                    // A full ring is the normal way out of this loop: the flag leaves the block
                    // with the reader for the next call.
                    state_ |= QZWAVE_BLOCKWAITING;
                } else {
                    bytesQueued_ += static_cast<std::uint32_t>(n);
                    idle = 0;
                }
            } else if (status == -3) {
                // -3 means the reader has no data at the moment. The stale bytes ahead are
                // silenced so that old sound is not heard again, and the cursor stays where it is
                // for now.
                FillSilence(false);
                std::int32_t q = static_cast<std::int32_t>(bufferSize_) / 4;
                // The distance queued ahead of the play position, round the ring.
                std::int32_t queued =
                    writeCursor_ < 0
                        ? 0
                        : static_cast<std::int32_t>((static_cast<std::uint32_t>(writeCursor_) + bufferSize_ - pos) %
                                                    bufferSize_);
                // With less than a quarter of the ring queued, the cursor jumps ahead to leave
                // room for late data. In a ring of 8000 with the play position at 2000, the cursor
                // at 3000 and a delta of 500, 1000 bytes are queued, so the cursor moves by 2000
                // to 5000.
                std::int32_t skip = q > delta ? q : delta;
                if (queued < q && writeCursor_ >= 0)
                    writeCursor_ = static_cast<std::int32_t>(
                        (static_cast<std::uint32_t>(writeCursor_) + static_cast<std::uint32_t>(skip)) % bufferSize_);
                // The skipped stretch is silence and not part of the sound, so it is taken off the
                // count that decides the end.
                bytesPlayed_ -= skip;
                done = true;
            } else if (status == -2) {
                if (state_ & QZWAVE_LOOP) {
                    // Carries the unheard rest into the next pass: with 1000 bytes queued and 700
                    // played the count becomes -300, and reaches 0 just as the new pass starts to
                    // be heard.
                    bytesPlayed_ -= bytesQueued_;
                    bytesQueued_ = 0;
                    reader_->Seek(0);
                    reader_->Play();
                } else {
                    // The cursor follows the play position, so later calls silence only what has
                    // been played since, until the byte count stops the sound.
                    FillSilence(true);
                }
                done = true;
            } else if (++idle > kMaxIdleDecodes) {
                done = true;  // the reader keeps asking to be asked again: next frame
            }
        }
    } catch (...) {
        ReaderError();
    }
}

// Stops at once, without a fade, and returns to the start. The source stops before the reader, and
// a reader that throws is reported without preventing the rewind.
void QzWaveSound::StopNow() {
    if (!source_) return;
    source_->Stop();
    if (reader_) {
        try {
            reader_->Stop();
        } catch (...) {
            ReaderError();
        }
    }
    Rewind();
}

// A whole sound only needs its source rewound. A ring also needs its reader, cursor and counters
// reset together, since Refill computes progress from all of them.
void QzWaveSound::Rewind() {
    if (!source_) return;
    source_->Rewind();
    if ((state_ & QZWAVE_FILESTREAMING) && !(state_ & QZWAVE_WHOLE)) {
        try {
            if (reader_) reader_->Seek(0);
        } catch (...) {
            ReaderError();
        }
        writeCursor_ = -1;
        state_ &= ~QZWAVE_BLOCKWAITING;
        bytesQueued_ = bytesPlayed_ = lastPlayPosition_ = 0;
        // With the cursor at -1 this clears the entire ring, and without advancing the cursor
        // stays unset, so the next block goes to offset 0.
        FillSilence(false);
    }
}

// Creates the source on demand, so a sound whose source was released can be played again. The fade
// time is in milliseconds, with fractions dropped, and applies to sounds held whole; ring sounds
// return before it.
void QzWaveSound::Play(float fadeIn) {
    if (!source_) Reload();
    if (!source_) return;
    if (QzSoundManager* sm = QzGetSoundManager()) sm->AddPlayingSound(GetID());
    if ((state_ & QZWAVE_FILESTREAMING) && !(state_ & QZWAVE_WHOLE)) {
        if (!reader_) return;
        try {
            // The reader starts first, Refill then puts data in the ring, and only then does the
            // source run, so it does not begin on an empty buffer. The source loops whatever
            // QZWAVE_LOOP says, because the ring has to wrap; Refill handles the looping of the
            // sound itself.
            if (reader_->Play() != 0) return;
            Refill();
            source_->Play(zsnd::A3D_LOOPED);
        } catch (...) {
            ReaderError();
        }
        return;
    }
    if (state_ & QZWAVE_REWINDFIRST) Rewind();
    fadeElapsed_ = 0;
    fadeDuration_ = static_cast<std::int32_t>(fadeIn);
    state_ &= ~(QZWAVE_FADINGIN | QZWAVE_FADINGOUT);
    if (fadeDuration_ != 0) {
        state_ |= QZWAVE_FADINGIN;
        source_->SetGain(0.0f);  // the fade starts from silence
    } else {
        // An earlier fade may have left the source at a lower level, so the stored gain is set
        // again.
        source_->SetGain(gain_);
    }
    source_->Play((state_ & QZWAVE_LOOP) ? zsnd::A3D_LOOPED : zsnd::A3D_SINGLE);
}

// Zero stops at once and takes the sound off the playing list. A longer time only arms the fade:
// AdvanceFade lowers the gain and calls StopNow at the end, so the sound has to keep being updated
// until then.
void QzWaveSound::Stop(float fadeOut) {
    if (!source_) return;
    if (fadeOut == 0.0f) {
        if (QzSoundManager* sm = QzGetSoundManager()) sm->RemovePlayingSound(GetID());
        StopNow();
    }
    fadeElapsed_ = 0;
    fadeDuration_ = static_cast<std::int32_t>(fadeOut);
    state_ &= ~(QZWAVE_FADINGIN | QZWAVE_FADINGOUT);
    if (fadeDuration_ != 0) state_ |= QZWAVE_FADINGOUT;
}

// Stops the source without rewinding it, so position, cursor and counters stay as Resume needs
// them.
void QzWaveSound::Pause() {
    if (!source_) return;
    if (reader_) {
        try {
            reader_->Pause();
        } catch (...) {
            ReaderError();
        }
    }
    source_->Stop();
}

// Picks the play mode as Play does: the loop flag decides for a whole sound, while a ring runs
// looped after its reader has been restarted.
void QzWaveSound::Resume() {
    if (!source_) return;
    if ((state_ & QZWAVE_WHOLE) || !(state_ & QZWAVE_FILESTREAMING)) {
        source_->Play((state_ & QZWAVE_LOOP) ? zsnd::A3D_LOOPED : zsnd::A3D_SINGLE);
        return;
    }
    try {
        if (reader_) reader_->Play();
    } catch (...) {
        ReaderError();
    }
    source_->Play(zsnd::A3D_LOOPED);
}

// Sets the gain from the elapsed share of the fade. With a gain of 0.8 and 50 of 200 ms elapsed,
// the step is 0.25: a fade in gives 0.2 and a fade out 0.6. Without a source or a positive
// duration the fade flags are just dropped.
void QzWaveSound::AdvanceFade(std::uint32_t elapsedMs) {
    if (!source_ || !(state_ & (QZWAVE_FADINGIN | QZWAVE_FADINGOUT)) || fadeDuration_ <= 0) {
        state_ &= ~(QZWAVE_FADINGIN | QZWAVE_FADINGOUT);
        return;
    }
    // The sum is taken in 64 bits and capped at the duration, so a very long frame neither
    // overflows nor takes the step above 1.
    std::int64_t elapsed = static_cast<std::int64_t>(fadeElapsed_) + elapsedMs;
    if (elapsed > fadeDuration_) elapsed = fadeDuration_;
    fadeElapsed_ = static_cast<std::int32_t>(elapsed);
    float step = static_cast<float>(fadeElapsed_) / static_cast<float>(fadeDuration_);
    bool in = state_ & QZWAVE_FADINGIN;
    source_->SetGain(in ? gain_ * step : (1.0f - step) * gain_);
    if (fadeElapsed_ >= fadeDuration_) {
        if (!in) StopNow();
        state_ &= ~(QZWAVE_FADINGIN | QZWAVE_FADINGOUT);
    }
}

// Returns the source's raw status bits, not a plain yes or no; test A3DSTATUS_PLAYING, as
// SetLoopMode does. 0 without a source.
unsigned long QzWaveSound::IsPlaying() {
    DWORD status = 0;
    if (source_) source_->GetStatus(&status);
    return status;
}

// Returns 1 for any source that is not playing, whether paused, stopped or not yet started, and 0
// when there is no source.
int QzWaveSound::IsPaused() {
    if (!source_) return 0;
    DWORD status = 0;
    source_->GetStatus(&status);
    return (status & zsnd::A3DSTATUS_PLAYING) ? 0 : 1;
}

// Rebuilds the whole mode from the state bits, starting at native; each option adds its own
// amount, so all three together add 13.
void QzWaveSound::ApplyRenderMode() {
    DWORD mode = zsnd::A3DSOURCE_RENDERMODE_NATIVE;
    if (state_ & QZWAVE_RENDERA3D) mode += 1;
    if (state_ & QZWAVE_REFLECTIONS) mode += 4;
    if (state_ & QZWAVE_OCCLUSIONS) mode += 8;
    if (source_) source_->SetRenderMode(mode);
}

// The type is stored even without a source, in which case QZERR_INVALIDOBJECT is returned; a later
// Reload picks the creation flags from it. Setting the current type again returns early and leaves
// render mode and cone alone.
int QzWaveSound::SetType(std::uint32_t type) {
    type &= QZWAVE_TYPEMASK;
    if (type == GetType()) return 0;
    state_ = (state_ & ~QZWAVE_TYPEMASK) | type;
    DWORD mode = 0;
    if (type == 1)
        mode = zsnd::A3DSOURCE_RENDERMODE_NATIVE;
    else if (type == 2 && source_)
        source_->SetCone(0, 0, 1.0f);
    if (!source_) return QZERR_INVALIDOBJECT;
    source_->SetRenderMode(mode);
    return 0;
}

int QzWaveSound::SetState(std::uint32_t state) {
    // The setters compare the request with the current bits, so they come before the assignment to
    // state_. After it they would see no change and skip the reload or the type's source settings.
    SetFileStreaming(state & QZWAVE_FILESTREAMING);
    SetMemoryStreaming(state & QZWAVE_MEMORYSTREAMING);
    SetType(state & QZWAVE_TYPEMASK);
    state_ = state;
    if (!source_) return QZERR_INVALIDOBJECT;
    ApplyRenderMode();
    return 0;
}

void QzWaveSound::SetLoopMode(bool loop) {
    if (loop)
        state_ |= QZWAVE_LOOP;
    else
        state_ &= ~QZWAVE_LOOP;
    // A playing source keeps the mode it was started with, so a whole sound is played again with
    // the new one. A ring needs nothing here, since Refill reads the flag when the data ends.
    if (source_ && (state_ & QZWAVE_WHOLE) && (IsPlaying() & zsnd::A3DSTATUS_PLAYING))
        source_->Play(loop ? zsnd::A3D_LOOPED : zsnd::A3D_SINGLE);
}

// The bit decides nothing by itself in this class, but a change reloads the sound. The early
// return avoids that cost when the value stays the same.
void QzWaveSound::SetMemoryStreaming(bool on) {
    if (on == static_cast<bool>(state_ & QZWAVE_MEMORYSTREAMING)) return;
    state_ ^= QZWAVE_MEMORYSTREAMING;
    Reload();
}

// Changing the bit reloads the data, because ring and whole sounds have different buffers and
// reader handling.
void QzWaveSound::SetFileStreaming(bool on) {
    if (on == static_cast<bool>(state_ & QZWAVE_FILESTREAMING)) return;
    state_ ^= QZWAVE_FILESTREAMING;
    Reload();
}

// gain_ is the full level that fades scale and Play restores, so it is kept even when there is no
// source.
void QzWaveSound::SetGain(float gain) {
    gain_ = gain;
    if (source_) source_->SetGain(gain);
}

// Asks the source, so during a fade this is the momentary level and not gain_. 0 without a source.
float QzWaveSound::GetGain() {
    float g = 0;
    if (source_) source_->GetGain(&g);
    return g;
}

// Generates a setter and getter pair for values that live only in the source: without one, the
// setter has no effect and the getter returns 0. Such values must therefore be set after the
// source exists.
#define QZ_WAVE_FORWARD(Set, Get, Call, CallGet) \
    void QzWaveSound::Set(float v) {             \
        if (source_) source_->Call(v);           \
    }                                            \
    float QzWaveSound::Get() {                   \
        float v = 0;                             \
        if (source_) source_->CallGet(&v);       \
        return v;                                \
    }
QZ_WAVE_FORWARD(SetPitch, GetPitch, SetPitch, GetPitch)
QZ_WAVE_FORWARD(SetEq, GetEq, SetEq, GetEq)
QZ_WAVE_FORWARD(SetDopplerFactor, GetDopplerFactor, SetDopplerScale, GetDopplerScale)
QZ_WAVE_FORWARD(SetDistanceFactor, GetDistanceFactor, SetDistanceModelScale, GetDistanceModelScale)
#undef QZ_WAVE_FORWARD

void QzWaveSound::SetPriority(float v) {
    // NaN fails every comparison and would pass through both limits, so it is tested by name and
    // becomes 0.
    if (std::isnan(v) || v < 0.0f) v = 0.0f;
    if (v > 1.0f) v = 1.0f;
    if (source_) source_->SetPriority(v);
}

float QzWaveSound::GetPriority() {
    float v = 0;
    if (source_) source_->GetPriority(&v);
    return v;
}

void QzWaveSound::SetPan(float p) {
    float gains[2];
    if (!(p >= -1.0f)) {  // below -1, or NaN
        gains[0] = 1;
        gains[1] = 0;
    } else if (p < 0.0f) {
        gains[0] = 1;
        gains[1] = 1 - std::fabs(p);
    } else if (p <= 1.0f) {
        gains[0] = 1 - p;
        gains[1] = 1;
    } else {
        gains[0] = 0;
        gains[1] = 1;
    }
    if (source_) source_->SetPanValues(2, gains);
}

// Inverts SetPan by the difference of the gains: 0.75 minus 1 gives -0.25. The starting values of
// 1 make a missing source read as centred.
float QzWaveSound::GetPan() {
    float gains[2] = {1, 1};
    if (source_) source_->GetPanValues(2, gains);
    return gains[1] - gains[0];
}

void QzWaveSound::SetCone(float inside, float outside, float outsideGain) {
    if (source_) source_->SetCone(inside, outside, outsideGain);
}

// The outputs stay untouched without a source, so callers set them beforehand, as Write3DSettings
// does.
void QzWaveSound::GetCone(float* inside, float* outside, float* outsideGain) {
    if (source_) source_->GetCone(inside, outside, outsideGain);
}

void QzWaveSound::SetMinMaxDistance(float minimum, float maximum, int mute) {
    if (source_) source_->SetMinMaxDistance(minimum, maximum, static_cast<DWORD>(mute));
}

void QzWaveSound::GetMinMaxDistance(float* minimum, float* maximum, int* mute) {
    if (!source_) return;
    DWORD m = 0;
    source_->GetMinMaxDistance(minimum, maximum, &m);
    // `mute` may be null. The value goes through a local because the source writes a DWORD.
    if (mute) *mute = static_cast<int>(m);
}

void QzWaveSound::SetVelocity(WyVector& v) {
    if (source_) source_->SetVelocity3f(v.x, v.y, v.z);
}

void QzWaveSound::GetVelocity(WyVector& v) {
    if (source_) source_->GetVelocity3f(&v.x, &v.y, &v.z);
}

void QzWaveSound::SetOrientation(WyVector& front, WyVector& up) {
    if (source_) source_->SetOrientation6f(front.x, front.y, front.z, up.x, up.y, up.z);
}

void QzWaveSound::GetOrientation(WyVector& front, WyVector& up) {
    if (source_) source_->GetOrientation6f(&front.x, &front.y, &front.z, &up.x, &up.y, &up.z);
}

void QzWaveSound::SetHeadRelative(bool on) {
    if (source_)
        source_->SetTransformMode(on ? zsnd::A3DSOURCE_TRANSFORMMODE_HEADRELATIVE
                                     : zsnd::A3DSOURCE_TRANSFORMMODE_NORMAL);
}

int QzWaveSound::IsHeadRelative() {
    DWORD mode = 0;
    if (source_) source_->GetTransformMode(&mode);
    return mode == zsnd::A3DSOURCE_TRANSFORMMODE_HEADRELATIVE ? 1 : 0;
}

// PlaceSource takes the velocity from lastWorldPosition_ and then overwrites it, so this belongs
// once in a frame: a second call without movement would set the velocity to zero.
void QzWaveSound::UpdatePosition() {
    if (!source_) return;
    qzsound::PlaceSource(source_, GetAttachedEntity(), position_, direction_, lastWorldPosition_);
    state_ &= ~QZWAVE_POSITIONCHANGED;
}

// A null position or direction keeps the stored one, while a null entity detaches the sound.
// Without `now` only the flag is set and the source keeps its old placement until UpdatePosition
// runs.
void QzWaveSound::PositionSound(Qz3dEntity* entity, WyVector* position, WyVector* direction, bool now) {
    entity_ = entity ? entity->GetID() : 0;
    if (position) position_ = *position;
    if (direction) direction_ = *direction;
    state_ |= QZWAVE_POSITIONCHANGED;
    if (now) UpdatePosition();
}

// The entity is kept as an id and looked up on each use, so no pointer to a deleted entity is
// held.
Qz3dEntity* QzWaveSound::GetAttachedEntity() { return qzsound::EntityOf(entity_); }

// Plays a one-shot duplicate of the source, so several can overlap while this sound keeps its own
// state. Nothing happens without a source or with QZWAVE_NOMINIONS set. `plain` ignores entity,
// position and direction.
void QzWaveSound::PlayMinion(bool plain, Qz3dEntity* entity, WyVector* position, WyVector* direction) {
    QzSoundManager* sm = QzGetSoundManager();
    zsnd::Audio3D* audio = sm ? sm->GetAudio() : nullptr;
    if (!audio || !source_ || (state_ & QZWAVE_NOMINIONS)) return;
    zsnd::AudioSource* copy = nullptr;
    if (audio->DuplicateSource(source_, &copy) != zsnd::A3D_OK || !copy) return;
    QZ_ID followed = 0;
    WyVector at(0, 0, 0), facing(0, 0, 1.0f), last(0, 0, 0);
    if (plain) {
        copy->SetRenderMode(zsnd::A3DSOURCE_RENDERMODE_NATIVE);
    } else {
        copy->SetRenderMode(zsnd::A3DSOURCE_RENDERMODE_OCCLUSIONS | zsnd::A3DSOURCE_RENDERMODE_1ST_REFLECTIONS);
        followed = entity ? entity->GetID() : 0;
        if (position) at = *position;
        if (direction) facing = *direction;
        qzsound::PlaceSource(copy, entity, at, facing, last);
    }
    copy->Rewind();
    copy->Play(zsnd::A3D_SINGLE);
    // The manager receives the copy together with its entity id, local placement and last world
    // position, which are the values PlaceSource needs to move it again.
    sm->AddOneShot(copy, followed, at, facing, last);
}

// Position and direction come from the source, so they are the placed values and not position_ and
// direction_. Without a source nothing is written, and without a listener `distance` keeps the
// caller's value.
void QzWaveSound::GetSound3DInformation(WyVector& position, WyVector& direction, float& distance) {
    if (!source_) return;
    float ux, uy, uz;
    source_->GetPosition3f(&position.x, &position.y, &position.z);
    source_->GetOrientation6f(&direction.x, &direction.y, &direction.z, &ux, &uy, &uz);
    QzSoundManager* sm = QzGetSoundManager();
    if (sm && sm->GetAudio() && sm->GetAudioListener()) {
        float lx = 0, ly = 0, lz = 0;
        sm->GetAudioListener()->GetPosition3f(&lx, &ly, &lz);
        float dx = position.x - lx, dy = position.y - ly, dz = position.z - lz;
        distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
}

int QzWaveSound::GetSamplingRate() {
    WAVEFORMATEX f{};
    return source_ && source_->GetWaveFormat(&f) == 0 ? static_cast<int>(f.nSamplesPerSec) : 0;
}

int QzWaveSound::GetChannelsCount() {
    WAVEFORMATEX f{};
    return source_ && source_->GetWaveFormat(&f) == 0 ? f.nChannels : 0;
}

int QzWaveSound::GetSamplesBitsSize() {
    WAVEFORMATEX f{};
    return source_ && source_->GetWaveFormat(&f) == 0 ? f.wBitsPerSample : 0;
}

// Length in milliseconds, or 0 when unknown. A whole sound is measured by its buffer: 88200 bytes
// at 176400 bytes per second give 500. The product is 64-bit since sounds above about 4 MB would
// overflow 32 bits.
unsigned long QzWaveSound::GetSoundLength() {
    if (state_ & QZWAVE_WHOLE) {
        WAVEFORMATEX f{};
        if (!source_ || source_->GetWaveFormat(&f) != 0 || !f.nAvgBytesPerSec) return 0;
        return static_cast<unsigned long>(static_cast<std::uint64_t>(bufferSize_) * 1000 / f.nAvgBytesPerSec);
    }
    // For a ring, bufferSize_ covers only the ring, so the reader has to give the duration.
    if (!reader_) return 0;
    try {
        int d = reader_->GetDuration();
        return d > 0 ? static_cast<unsigned long>(d) : 0;
    } catch (...) {
        return 0;
    }
}

// Samples per channel: 500 ms at 44100 Hz gives 22050. The length is already cut to whole
// milliseconds, so the count is approximate.
unsigned long QzWaveSound::GetSamplesCount() {
    return static_cast<unsigned long>(static_cast<double>(GetSoundLength()) * GetSamplingRate() * 0.001);
}

// A byte offset in the source's buffer. For a ring it wraps and is not the position within the
// sound.
unsigned long QzWaveSound::GetPlayPosition() {
    DWORD pos = 0;
    if (source_) source_->GetWavePosition(&pos);
    return pos;
}

QZERROR QzWaveSound::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_WAVESOUND, [&] { return CreateQzWaveSound(name); }); r != QZ_OK)
        return r;
    QZERROR r = QzSound::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    auto* copy = static_cast<QzWaveSound*>(*target);
    if (zsnd::Audio3D* audio = Audio(); audio && source_) {
        // The target's own source is released first, because DuplicateSource overwrites the
        // pointer and the reference would be lost.
        copy->ReleaseSource();
        audio->DuplicateSource(source_, &copy->source_);
    }
    copy->state_ = state_;
    delete[] copy->fileName_;
    copy->fileName_ = CopyFileName(fileName_);
    copy->gain_ = gain_;
    copy->fadeDuration_ = fadeDuration_;
    copy->fadeElapsed_ = fadeElapsed_;
    copy->position_ = position_;
    copy->direction_ = direction_;
    copy->entity_ = entity_;
    // Comes after the state and the file name, since both steer the load. Reload keeps the
    // duplicated source but gives the copy its own reader and data; without a duplicate it creates
    // a new source.
    copy->Reload();
    return QZ_OK;
}

// The placement and 3D settings, in the order both saved layouts share.
void QzWaveSound::Write3DSettings(QzStateChunk* c) {
    // The getters leave their outputs alone without a source, so the zeros here are what gets
    // written then.
    float inside = 0, outside = 0, outsideGain = 0, minimum = 0, maximum = 0;
    int mute = 0;
    GetCone(&inside, &outside, &outsideGain);
    GetMinMaxDistance(&minimum, &maximum, &mute);
    c->WriteFloat(GetDistanceFactor());
    c->WriteFloat(GetDopplerFactor());
    c->WriteFloat(inside);
    c->WriteFloat(outside);
    c->WriteFloat(outsideGain);
    c->WriteFloat(minimum);
    c->WriteFloat(maximum);
    c->WriteInt(mute);
    c->WriteObjectID(entity_);
    // 12 bytes are the three floats of a WyVector.
    c->WriteBuffer(12, &position_);
    c->WriteBuffer(12, &direction_);
    c->WriteInt(IsHeadRelative());
}

// Must read the same fields in the same order as Write3DSettings. All values are read before any
// is applied, and the entity is kept as an id.
void QzWaveSound::Read3DSettings(QzStateChunk* c) {
    float distance = c->ReadFloat();
    float doppler = c->ReadFloat();
    float inside = c->ReadFloat();
    float outside = c->ReadFloat();
    float outsideGain = c->ReadFloat();
    float minimum = c->ReadFloat();
    float maximum = c->ReadFloat();
    int mute = c->ReadInt();
    QZ_ID entity = c->ReadObjectID(QZCID_3DENTITY);
    WyVector position{0, 0, 0}, direction{0, 0, 1};
    c->ReadAndFillBuffer(&position, 12);
    c->ReadAndFillBuffer(&direction, 12);
    int headRelative = c->ReadInt();
    SetDistanceFactor(distance);
    SetDopplerFactor(doppler);
    SetCone(inside, outside, outsideGain);
    SetMinMaxDistance(minimum, maximum, mute);
    entity_ = entity;
    position_ = position;
    direction_ = direction;
    SetHeadRelative(headRelative != 0);
}

// Writes data version 2: only the sections asked for by `flags`, with loop and memory streaming
// repeated after the priority, and 3D settings only when the type is not 1. ReadState depends on
// this exact order.
QzStateChunk* QzWaveSound::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_WAVESOUND, QzSound::SaveState(flags));
    if (!c) return nullptr;
    c->SetDataVersion(2);
    if (flags & kIdWaveFileName) {
        c->WriteIdentifier(kIdWaveFileName);
        // Only the base name is stored, so loading has to find the file again through
        // SetSoundFileName.
        c->WriteString(BaseNameOf(fileName_).c_str());
    }
    if (flags & kIdSettings) {
        c->WriteIdentifier(kIdSettings);
        c->WriteDword(state_);
        c->WriteFloat(GetPriority());
        c->WriteDword(state_ & QZWAVE_LOOP);
        c->WriteDword(state_ & QZWAVE_MEMORYSTREAMING);
        c->WriteFloat(gain_);
        c->WriteFloat(GetPan());
        c->WriteFloat(GetPitch());
        c->WriteFloat(GetEq());
        if (GetType() != 1) Write3DSettings(c);
    }
    c->CloseChunk();
    return c;
}

// Writes data version 3, which differs from SaveState: both sections are present whatever the
// flags, the two repeated state values are gone, and the 3D settings follow for every type. Load
// tells the layouts apart by the version.
QzStateChunk* QzWaveSound::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_WAVESOUND, QzSound::Save(file, flags));
    if (!c) return nullptr;
    c->SetDataVersion(3);
    c->WriteIdentifier(kIdWaveFileName);
    c->WriteString(BaseNameOf(fileName_).c_str());
    c->WriteIdentifier(kIdSettings);
    c->WriteDword(state_);
    c->WriteFloat(GetPriority());
    c->WriteFloat(gain_);
    c->WriteFloat(GetPan());
    c->WriteFloat(GetPitch());
    c->WriteFloat(GetEq());
    Write3DSettings(c);
    c->CloseChunk();
    return c;
}

namespace {
// Reads the settings of versions below 2, 20 values in all. Only the ninth is kept, as the loop
// mode; the remaining reads just step over the fields.
void ReadOldLayout(QzStateChunk* c, QzWaveSound* s) {
    std::uint32_t last = 0;
    for (int i = 0; i < 9; ++i) last = c->ReadDword();
    s->SetLoopMode(last != 0);
    for (int i = 0; i < 3; ++i) c->ReadFloat();
    for (int i = 0; i < 6; ++i) c->ReadDword();
    for (int i = 0; i < 2; ++i) c->ReadFloat();
}
}  // namespace

QZERROR QzWaveSound::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    QzSound::ReadState(chunk);
    if (chunk->SeekIdentifier(kIdWaveFileName)) {
        char* name = nullptr;
        chunk->ReadString(&name);
        if (name) SetSoundFileName(name);
        // ReadString hands over an allocated string; SetSoundFileName has made its own copy by
        // now.
        delete[] name;
    }
    if (!chunk->SeekIdentifier(kIdSettings)) return QZ_OK;
    if (chunk->GetDataVersion() < 2) {
        ReadOldLayout(chunk, this);
        return QZ_OK;
    }
    // The state comes first because it settles the type, which decides below whether 3D settings
    // follow. The remaining reads mirror the order in SaveState.
    SetState(chunk->ReadDword());
    SetPriority(chunk->ReadFloat());
    SetLoopMode(chunk->ReadDword() != 0);
    SetMemoryStreaming(chunk->ReadDword() != 0);
    SetGain(chunk->ReadFloat());
    SetPan(chunk->ReadFloat());
    SetPitch(chunk->ReadFloat());
    SetEq(chunk->ReadFloat());
    if (GetType() != 1) Read3DSettings(chunk);
    return QZ_OK;
}

QZERROR QzWaveSound::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    QzSound::Load(chunk);
    char* name = nullptr;
    if (chunk->SeekIdentifier(kIdWaveFileName)) chunk->ReadString(&name);
    if (!chunk->SeekIdentifier(kIdSettings)) {
        delete[] name;
        return QZ_OK;
    }
    int version = chunk->GetDataVersion();
    if (version < 2) {
        delete[] name;
        ReadOldLayout(chunk, this);
        return QZ_OK;
    }
    // Assigned directly and not through SetState, whose setters could reload before the new file
    // name is known. Reload below then runs once with both in place.
    state_ = chunk->ReadDword();
    SetSoundFileName(name);
    delete[] name;
    // The source must exist before the setters that follow, as several of them store their value
    // nowhere else.
    Reload();
    SetPriority(chunk->ReadFloat());
    // Version 2 repeats the loop and memory streaming bits here. They already arrived with state_,
    // so they are only skipped.
    if (version == 2) {
        chunk->ReadDword();
        chunk->ReadDword();
    }
    SetGain(chunk->ReadFloat());
    SetPan(chunk->ReadFloat());
    SetPitch(chunk->ReadFloat());
    SetEq(chunk->ReadFloat());
    // SaveState writes no 3D settings for type 1, so reading on would run past the section;
    // version 3 has them for every type.
    if (version == 2 && GetType() == 1) return QZ_OK;
    Read3DSettings(chunk);
    return QZ_OK;
}
