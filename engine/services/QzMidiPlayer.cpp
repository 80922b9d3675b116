// The MIDI player: file parsing, tempo map, buffer filling and the stream's
// completion callback.
#include "sys/files.h"
#include "Qz2/QzMidiPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "Qz2/QzEngine.h"
#include "sound/mmsystem.h"
#include "win/winuser.h"

namespace {

// Rounded a * b / c, as the system's MulDiv; 0 for a zero divisor.
std::int64_t MulDiv64(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0) return 0;
    std::int64_t n = a * b;
    bool negative = (n < 0) != (c < 0);
    // Rounding is done on the magnitudes, so halves go away from zero: 7 / 2 gives (7 + 1) / 2 =
    // 4, and -7 / 2 gives -4. The product a * b itself must fit 64 bits.
    std::int64_t an = n < 0 ? -n : n, ac = c < 0 ? -c : c;
    std::int64_t q = (an + ac / 2) / ac;
    return negative ? -q : q;
}

// Internal results of the converter.
enum : int {
    CONV_OK = 0,
    CONV_BADDATA = 1,
    CONV_NOMEM = 2,
    CONV_CANTOPEN = 3,
    CONV_ERROR = 4,
    CONV_END = 11,      // every track has finished
    CONV_REACHED = 12,  // the next event lies past the end tick
};

// CONV_END and CONV_REACHED are ways for a loop to end, not errors. Callers sort them out before
// they come here; otherwise they would become QZMIDI_BADSTATE.
int MapResult(int r) {
    if (r == CONV_OK) return QZMIDI_OK;
    if (r == CONV_NOMEM) return QZMIDI_NOMEM;
    if (r == CONV_BADDATA || r == CONV_CANTOPEN || r == CONV_ERROR) return QZMIDI_BADFILE;
    return QZMIDI_BADSTATE;
}

// The length counts the status byte. Next calls this for statuses 0x80 to 0xEF, so there the
// result is 2 or 3 and n - 1 is the number of data bytes.
int MessageLength(std::uint8_t status) {
    switch (status >> 4) {
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB:
    case 0xE:
        return 3;
    case 0xC:
    case 0xD:
        return 2;
    default:
        return 0;
    }
}

// MIDI files store numbers with the high byte first, while the RIFF wrapper read with Le32 has the
// low byte first. The top byte is widened before the shift, as it could otherwise reach the sign
// bit of an int.
std::uint32_t Be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t Le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// One stretch of constant tempo: it starts at tick, which is ms milliseconds into the song, and
// lasts tempo microseconds per quarter note.
struct Tempo {
    std::uint32_t tick;
    std::uint32_t ms;
    std::uint32_t tempo;
};

// start and length stay fixed after parsing; the other fields are the reading position, which
// Song::Reset sets back. start is an offset into the song's data, not a pointer.
struct Track {
    std::size_t start = 0;
    std::uint32_t tick = 0;
    std::uint32_t remaining = 0;
    const std::uint8_t* read = nullptr;
    std::uint8_t running = 0;
    int flags = 0;  // bit 0 finished
    std::uint32_t length = 0;
};

// delta counts from the previous event of the whole song, not of the track. data points into
// Song::data, so an event must not outlive its song.
struct Event {
    std::uint32_t delta = 0;
    std::uint8_t status = 0;  // 0xF0, 0xF7, 0xFF or a channel status
    std::uint8_t data1 = 0, data2 = 0;
    std::uint8_t metaType = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
};

// A variable-length quantity of at most 4 bytes within the remaining bytes.
bool ReadVlq(const std::uint8_t*& p, std::uint32_t& remaining, std::uint32_t& value) {
    // Each byte gives 7 bits, and a set high bit means that another follows: 0x81 0x48 gives 1 *
    // 128 + 72 = 200. The caller's pointer and count move along even when the read fails.
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (remaining == 0) return false;
        std::uint8_t b = *p++;
        --remaining;
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

}  // namespace

// The file's MIDI data together with the reading position in it. Parsing runs through it once for
// the tempo map and the length; Prepare then resets it and playback reads it buffer by buffer.
struct QzMidiPlayer::Song {
    std::vector<std::uint8_t> data;
    std::uint16_t format = 0, trackCount = 0, division = 0;
    std::uint32_t currentTick = 0;
    std::uint32_t length = 0;
    int flags = 0;  // bit 0 all tracks finished, bit 1 an F0 byte leads the pending data
    std::vector<Tempo> tempoMap;
    // The pending long event.
    std::uint32_t pendingType = 0;
    // While bit 1 of flags is set, this count includes the leading F0 byte, which is not in
    // pendingData.
    std::uint32_t pendingRemaining = 0;
    const std::uint8_t* pendingData = nullptr;
    std::uint32_t pendingDelta = 0;
    // Delta ticks of skipped events, added to the next event written.
    std::uint32_t carriedDelta = 0;
    std::vector<Track> tracks;

    // Sets the read pointers from data, so it has to run again if data is ever replaced or
    // resized.
    void Reset() {
        for (Track& t : tracks) {
            t.tick = 0;
            t.read = data.data() + t.start;
            t.remaining = t.length;
            t.running = 0;
            t.flags = 0;
        }
        currentTick = 0;
        flags = 0;
        pendingRemaining = 0;
        pendingData = nullptr;
        carriedDelta = 0;
    }

    // The next event of all tracks in time order. With hasEnd, an event lying
    // past endTick is left unread (CONV_REACHED).
    int Next(Event& ev, bool hasEnd, std::uint32_t endTick, bool endInclusive) {
        if (flags & 1) return CONV_END;
        int best = -1;
        std::uint64_t bestCandidate = 0;
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            Track& t = tracks[i];
            if (t.flags & 1) continue;
            // Works on copies of the position, so looking at a track does not consume its next
            // delta.
            const std::uint8_t* p = t.read;
            std::uint32_t rem = t.remaining, delta;
            if (!ReadVlq(p, rem, delta)) return CONV_BADDATA;
            // Distance from the song's current tick to the track's next event: at tick 100, a
            // track last read at 90 with a delta of 30 gives 20. The 64-bit sum cannot wrap.
            std::uint64_t candidate = static_cast<std::uint64_t>(t.tick) + delta - currentTick;
            // The strict comparison lets the lower track win when two events fall on the same
            // tick, which keeps their order stable.
            if (best < 0 || candidate < bestCandidate) {
                best = static_cast<int>(i);
                bestCandidate = candidate;
            }
        }
        if (best < 0) {
            flags |= 1;
            return CONV_END;
        }
        std::uint64_t at = bestCandidate + currentTick;
        // FillBuffer includes the end tick, so that events on the song's last tick are sent.
        // Prepare excludes its start tick, leaving the events there to the ordinary buffers.
        if (hasEnd && (endInclusive ? at > endTick : at >= endTick)) return CONV_REACHED;
        Track& t = tracks[static_cast<std::size_t>(best)];
        std::uint32_t delta;
        // Now the delta is really consumed. It needs no check, as the same bytes were read
        // successfully in the loop above.
        ReadVlq(t.read, t.remaining, delta);
        // A track ends with the three bytes FF 2F 00, so at least that many must follow the delta
        // of an event.
        if (t.remaining < 3) return CONV_BADDATA;
        t.tick += delta;
        ev = Event{};
        ev.delta = t.tick - currentTick;
        currentTick = t.tick;
        std::uint8_t b = *t.read;
        // A byte without the high bit is already data: the event repeats the track's last channel
        // status. Nothing is skipped, so the first data byte is still at t.read.
        if (b < 0x80) {
            if (!t.running) return CONV_BADDATA;
            ev.status = t.running;
            int n = MessageLength(t.running);
            if (t.remaining < static_cast<std::uint32_t>(n - 1)) return CONV_BADDATA;
            ev.data1 = t.read[0];
            if (n == 3) ev.data2 = t.read[1];
            t.read += n - 1;
            t.remaining -= static_cast<std::uint32_t>(n - 1);
            return CONV_OK;
        }
        ++t.read;
        --t.remaining;
        if (b <= 0xEF) {
            t.running = b;
            ev.status = b;
            int n = MessageLength(b);
            if (t.remaining < static_cast<std::uint32_t>(n - 1)) return CONV_BADDATA;
            ev.data1 = t.read[0];
            if (n == 3) ev.data2 = t.read[1];
            t.read += n - 1;
            t.remaining -= static_cast<std::uint32_t>(n - 1);
            return CONV_OK;
        }
        if (b == 0xF0 || b == 0xF7 || b == 0xFF) {
            // System exclusive and meta events cancel the running status, so the next channel
            // event has to name its own.
            t.running = 0;
            ev.status = b;
            if (b == 0xFF) {
                if (t.remaining < 1) return CONV_BADDATA;
                ev.metaType = *t.read++;
                --t.remaining;
                // Marks the track as finished, but this end event is still returned, so its ticks
                // count towards the song's length.
                if (ev.metaType == 0x2F) t.flags |= 1;
            }
            std::uint32_t size;
            if (!ReadVlq(t.read, t.remaining, size)) return CONV_BADDATA;
            // Checked before the pointer is handed out, so data and length of an event stay within
            // its track.
            if (size > t.remaining) return CONV_BADDATA;
            ev.data = t.read;
            ev.length = size;
            t.read += size;
            t.remaining -= size;
            return CONV_OK;
        }
        return CONV_BADDATA;
    }
};

namespace {

// Reads the file, unwraps it if needed, locates the tracks and then plays through them once
// without sound. A broken event anywhere up to the tracks' ends therefore fails here and not
// during playback.
int ParseSong(const char* fileName, QzMidiPlayer::Song& song) {
    std::FILE* f = zsys::FileOpen(fileName, "rb");
    if (!f) return CONV_CANTOPEN;
    std::vector<std::uint8_t> file;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // MIDI files are small; anything past 64 MB is not one.
    if (size < 0 || size > (64L << 20) || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return CONV_CANTOPEN;
    }
    try {
        file.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        return CONV_NOMEM;
    }
    std::size_t got = std::fread(file.data(), 1, file.size(), f);
    std::fclose(f);
    if (got != file.size()) return CONV_BADDATA;

    std::size_t begin = 0, count = file.size();
    if (file.size() >= 12 && std::memcmp(file.data(), "RIFF", 4) == 0 && std::memcmp(file.data() + 8, "RMID", 4) == 0) {
        // The wrapper's own length limits the search, but not beyond the real end of the file.
        std::size_t end = std::min<std::size_t>(file.size(), 8 + static_cast<std::size_t>(Le32(file.data() + 4)));
        std::size_t pos = 12;
        bool found = false;
        while (pos + 8 <= end) {
            std::size_t len = Le32(file.data() + pos + 4);
            if (std::memcmp(file.data() + pos, "data", 4) == 0) {
                if (len > end - pos - 8) return CONV_BADDATA;  // the chunk is cut short
                begin = pos + 8;
                count = len;
                found = true;
                break;
            }
            if (len > end - pos - 8) break;
            // RIFF chunks are padded to an even length: one of 5 bytes moves the position by 8 + 5
            // + 1 = 14.
            pos += 8 + len + (len & 1);
        }
        if (!found) return CONV_BADDATA;
    }
    // Keeps just the MIDI part, so that positions count from its MThd header with or without a
    // wrapper.
    song.data.assign(file.begin() + static_cast<long>(begin), file.begin() + static_cast<long>(begin + count));
    const std::vector<std::uint8_t>& d = song.data;
    if (d.size() < 8 || std::memcmp(d.data(), "MThd", 4) != 0) return CONV_BADDATA;
    std::uint32_t headerLength = Be32(d.data() + 4);
    // The three fields below take 6 bytes. A longer header is accepted, and its extra bytes are
    // skipped when pos is set.
    if (headerLength < 6 || headerLength > d.size() - 8) return CONV_BADDATA;
    song.format = Be16(d.data() + 8);
    song.trackCount = Be16(d.data() + 10);
    song.division = Be16(d.data() + 12);
    if (song.division == 0) return CONV_BADDATA;  // no time base: no tick has a length
    std::size_t pos = 8 + headerLength;
    song.tracks.clear();
    for (int i = 0; i < song.trackCount; ++i) {
        // The subtraction cannot wrap, because the length checks keep pos at or below the data's
        // size.
        if (d.size() - pos < 8 || std::memcmp(d.data() + pos, "MTrk", 4) != 0) return CONV_BADDATA;
        std::uint32_t len = Be32(d.data() + pos + 4);
        pos += 8;
        if (len > d.size() - pos) return CONV_BADDATA;
        Track t;
        t.start = pos;
        t.length = len;
        song.tracks.push_back(t);
        pos += len;
    }
    song.Reset();

    // Tempo map.
    song.tempoMap.clear();
    Event ev;
    int r;
    while ((r = song.Next(ev, false, 0, false)) == CONV_OK) {
        if (ev.status != 0xFF || ev.metaType != 0x51) continue;
        if (ev.length != 3) return CONV_BADDATA;
        std::uint32_t tick = song.currentTick;
        // Until the first tempo event, MIDI assumes 500000 microseconds per quarter note. The
        // added entry makes the map start at tick 0, which TicksToMilliseconds relies on.
        if (song.tempoMap.empty() && tick != 0) song.tempoMap.push_back({0, 0, 500000});
        std::uint32_t ms = 0;
        if (!song.tempoMap.empty()) {
            const Tempo& prev = song.tempoMap.back();
            // Ticks times microseconds per quarter, divided by ticks per quarter and by 1000. With
            // a division of 480, 960 ticks at 500000 take 480000000 / 480000 = 1000 ms.
            ms = prev.ms + static_cast<std::uint32_t>(MulDiv64(tick - prev.tick, prev.tempo, song.division * 1000LL));
        }
        std::uint32_t tempo = (static_cast<std::uint32_t>(ev.data[0]) << 16) | (ev.data[1] << 8) | ev.data[2];
        if (song.tempoMap.size() == song.tempoMap.capacity()) song.tempoMap.reserve(song.tempoMap.size() + 16);
        song.tempoMap.push_back({tick, ms, tempo});
    }
    if (song.tempoMap.empty()) song.tempoMap.push_back({0, 0, 500000});
    if (r != CONV_END) return r;
    // The last event read is the latest of the whole song, so its tick is the length.
    song.length = song.currentTick;
    return CONV_OK;
}

// Appends one event of three words. There is no check for room, so the callers have to make it.
void PutEvent(MIDIHDR* h, std::uint32_t delta, std::uint32_t word) {
    MIDIEVENT e{delta, 0, word};
    std::memcpy(h->lpData + h->dwBytesRecorded, &e, sizeof e);
    h->dwBytesRecorded += sizeof e;
}

// Writes as much of the pending long event as fits.
void WriteLong(QzMidiPlayer::Song& song, MIDIHDR* h) {
    // A piece needs 12 bytes for the event header and at least one aligned group of 4 data bytes.
    // With less room the rest waits for the next buffer.
    std::uint32_t free = h->dwBufferLength - h->dwBytesRecorded;
    if (free < 16 || song.pendingRemaining == 0) return;
    std::uint32_t chunk = std::min(free - 12, song.pendingRemaining);
    PutEvent(h, song.pendingDelta, (song.pendingType << 24) | chunk);
    // The waiting time belongs to the first piece; the others follow at once.
    song.pendingDelta = 0;
    char* out = h->lpData + h->dwBytesRecorded;
    std::uint32_t n = chunk;
    // The file keeps the F0 status apart from the event's data, so it is put in front here. It is
    // part of chunk, hence one byte less is copied.
    if (song.flags & 2) {
        *out++ = static_cast<char>(0xF0);
        song.flags &= ~2;
        --n;
    }
    std::memcpy(out, song.pendingData, n);
    song.pendingData += n;
    song.pendingRemaining -= chunk;
    // The stream expects events on 4-byte boundaries, so the size is rounded up: a piece of 5
    // bytes takes 8.
    h->dwBytesRecorded += (chunk + 3) & ~3u;
}

// Fills a buffer with the events up to the end tick (inclusive).
int FillBuffer(QzMidiPlayer::Song& song, MIDIHDR* h, std::uint32_t endTick) {
    h->dwBytesRecorded = 0;
    // The rest of a long event from the last buffer goes first. If it fills this one too, nothing
    // more is read.
    WriteLong(song, h);
    if (song.pendingRemaining) return CONV_OK;
    if (song.flags & 1) return CONV_END;
    int r = CONV_OK;
    // Leaves room for a short event of 12 bytes or the smallest long piece of 16, so PutEvent
    // cannot overrun.
    while (h->dwBufferLength - h->dwBytesRecorded > 15) {
        Event ev;
        r = song.Next(ev, true, endTick, true);
        if (r == CONV_REACHED) {
            // Marks the song and its tracks as finished, so later calls return CONV_END without
            // reading on.
            song.flags |= 1;
            for (Track& t : song.tracks) t.flags |= 1;
        }
        if (r != CONV_OK) break;
        // Adds the ticks of skipped events: a skipped meta event with delta 20 before a note with
        // delta 10 makes the note wait 30. Otherwise the song would run ahead.
        std::uint32_t delta = ev.delta + song.carriedDelta;
        song.carriedDelta = 0;
        if (ev.status < 0xF0) {
            // The status goes in the lowest byte and the data above it: 0x90, 60, 100 becomes
            // 0x643C90.
            PutEvent(h, delta, ev.status | (ev.data1 << 8) | (ev.data2 << 16));
        } else if (ev.status == 0xFF) {
            if (ev.metaType == 0x51) {
                if (ev.length != 3) return CONV_BADDATA;
                std::uint32_t tempo = (static_cast<std::uint32_t>(ev.data[0]) << 16) | (ev.data[1] << 8) | ev.data[2];
                PutEvent(h, delta, (MEVT_TEMPO << 24) | tempo);
            } else {
                // Nothing is written; the time still passes before the next event.
                song.carriedDelta = delta;
            }
        } else {
            song.pendingType = MEVT_LONGMSG;
            song.pendingData = ev.data;
            // One more than the data for an F0 event, whose status byte is sent as well. F7 data
            // is sent as it stands.
            song.pendingRemaining = ev.length + (ev.status == 0xF0 ? 1 : 0);
            song.pendingDelta = delta;
            if (ev.status == 0xF0)
                song.flags |= 2;
            else
                song.flags &= ~2;
            WriteLong(song, h);
            if (song.pendingRemaining) return CONV_OK;
        }
    }
    if (r != CONV_OK && r != CONV_END && r != CONV_REACHED) return r;
    // CONV_END says that no further buffer is needed. This one may still hold events, so the
    // caller has to queue it all the same.
    return (song.flags & 1) ? CONV_END : CONV_OK;
}

// Handles finished buffers and ignores the stream's other messages. instance is the player given
// to midiStreamOpen, and param1 the header of the returned buffer.
void StreamCallback(HMIDIOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    if (message != MOM_DONE || !instance) return;
    reinterpret_cast<QzMidiPlayer*>(instance)->OnBufferDone(reinterpret_cast<MIDIHDR*>(param1));
}

HMIDISTRM AsStream(HMIDISTRM__* s) { return s; }
HMIDIOUT AsOut(HMIDISTRM__* s) { return reinterpret_cast<HMIDIOUT>(s); }

}  // namespace

// Cuts one allocation into equal buffers, each a MIDIHDR followed by its data. If it fails, block_
// stays null and Prepare reports it.
QzMidiPlayer::QzMidiPlayer() {
    const std::size_t one = sizeof(MIDIHDR) + kBufferSize;
    block_ = new (std::nothrow) unsigned char[one * kBufferCount];
    if (!block_) return;
    std::memset(block_, 0, one * kBufferCount);
    // Counting down puts buffer 0 at the head of the free list.
    for (int i = kBufferCount - 1; i >= 0; --i) {
        auto* h = reinterpret_cast<MIDIHDR*>(block_ + one * static_cast<std::size_t>(i));
        h->lpData = reinterpret_cast<char*>(h + 1);
        h->dwBufferLength = kBufferSize;
        h->dwUser = reinterpret_cast<DWORD_PTR>(this);
        h->lpNext = free_;
        free_ = h;
    }
    window_ = QzGetMainWindow();
}

QzMidiPlayer::~QzMidiPlayer() {
    {
        std::unique_lock<std::mutex> lock(lock_);
        // The stream has to give back its buffers before their memory is freed below. The inner
        // scope unlocks the mutex before it is destroyed.
        CloseSong(lock);
    }
    delete song_;
    delete[] fileName_;
    if (first_) delete[] reinterpret_cast<unsigned char*>(first_);
    delete[] block_;
}

// Stops whatever plays or waits in the stream and closes the stream, so
// that no buffer of this player stays with the stream.
void QzMidiPlayer::CloseSong(std::unique_lock<std::mutex>& lock) {
    // Called with the lock held. The state is set before the stream is stopped, so that
    // OnBufferDone retires the returning buffers instead of refilling them.
    if (stream_) {
        if (queued_ > 0) {
            state_ = Stopping;
            flags_ |= 4;
            midiStreamStop(AsStream(stream_));
            WaitForBuffers(lock);
        }
        // Looked at again because OnBufferDone closes the stream itself when the last buffer
        // returns during the wait.
        if (stream_) {
            midiStreamClose(AsStream(stream_));
            stream_ = nullptr;
        }
    }
    flags_ &= ~4u;
    state_ = song_ ? Closed : NoFile;
}

// The wait gives up the lock while it sleeps. OnBufferDone needs that lock to count queued_ down,
// so the caller must not hold it a second time.
void QzMidiPlayer::WaitForBuffers(std::unique_lock<std::mutex>& lock) {
    idle_.wait(lock, [this] { return queued_ <= 0; });
}

int QzMidiPlayer::GetState() {
    std::lock_guard<std::mutex> g(lock_);
    return state_;
}

int QzMidiPlayer::SetFileName(const char* name) {
    if (!name) return QZMIDI_BADFILE;
    std::unique_lock<std::mutex> lock(lock_);
    // The copy is made before anything changes, so running out of memory leaves the old name and
    // song in place.
    char* copy = new (std::nothrow) char[std::strlen(name) + 1];
    if (!copy) return QZMIDI_NOMEM;
    std::strcpy(copy, name);
    delete[] fileName_;
    fileName_ = copy;
    // A new file replaces the song: the old one is stopped and dropped.
    if (state_ != NoFile) {
        CloseSong(lock);
        delete song_;
        song_ = nullptr;
        state_ = NoFile;
    }
    return Open();
}

// Expects the lock to be held and no song to be loaded. The player's fields change only after
// parsing has succeeded, so a bad file leaves the state at NoFile.
int QzMidiPlayer::Open() {
    if (state_ != NoFile) return QZMIDI_BADSTATE;
    auto* song = new (std::nothrow) Song;
    if (!song) return QZMIDI_NOMEM;
    int r = ParseSong(fileName_, *song);
    if (r != CONV_OK) {
        delete song;
        return MapResult(r);
    }
    song_ = song;
    division_ = song->division;
    length_ = song->length;
    format_ = song->format;
    state_ = Closed;
    return QZMIDI_OK;
}

// The caller holds the lock. The buffer is counted before it is handed over, and taken off again
// if the stream refuses it.
int QzMidiPlayer::QueueLocked(MIDIHDR* h) {
    if (midiOutPrepareHeader(AsOut(stream_), h, sizeof(MIDIHDR)) != MMSYSERR_NOERROR) return QZMIDI_DEVICE;
    ++queued_;
    if (midiStreamOut(AsStream(stream_), h, sizeof(MIDIHDR)) != MMSYSERR_NOERROR) {
        --queued_;
        return QZMIDI_DEVICE;
    }
    return QZMIDI_OK;
}

// Opens the stream if needed and queues the first buffers, but starts no sound; Play does that.
// Works from Closed or Prepared and expects the lock to be held.
int QzMidiPlayer::Prepare(std::unique_lock<std::mutex>& lock) {
    if (state_ != Closed && state_ != Prepared) return QZMIDI_BADSTATE;
    if (!block_ || !song_) return QZMIDI_NOMEM;
    startTick_ = 0;
    endTick_ = length_;
    if (stream_) {
        // In this state OnBufferDone just returns the buffers to the free list. It neither refills
        // them nor closes the stream, which is used again below.
        state_ = Resetting;
        midiOutReset(AsOut(stream_));
        WaitForBuffers(lock);
    }
    queued_ = 0;
    state_ = Preparing;
    auto fail = [this](int code) {
        state_ = Closed;
        flags_ &= ~4u;
        return code;
    };
    if (!stream_) {
        HMIDISTRM s = nullptr;
        UINT device = MIDI_MAPPER;
        MMRESULT r = midiStreamOpen(&s, &device, 1, reinterpret_cast<DWORD_PTR>(&StreamCallback),
                                    reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
        if (r != MMSYSERR_NOERROR) return fail(static_cast<int>(r));
        stream_ = s;
        // The time division tells the stream how long a tick is, so it is set right after opening,
        // before any buffer is queued.
        MIDIPROPTIMEDIV div{sizeof(MIDIPROPTIMEDIV), division_};
        if (midiStreamProperty(s, reinterpret_cast<LPBYTE>(&div), MIDIPROP_SET | MIDIPROP_TIMEDIV) !=
            MMSYSERR_NOERROR) {
            midiStreamClose(s);
            stream_ = nullptr;
            return fail(QZMIDI_DEVICE);
        }
    }
    // The first buffer: the channel state at the start tick.
    if (!first_) firstSize_ = 4096;
    // Runs again with a buffer twice as large when the channel state does not fit: 4096, 8192,
    // 16384 and 32768 bytes, after which it gives up.
    for (;;) {
        if (!first_) {
            auto* mem = new (std::nothrow) unsigned char[firstSize_];
            if (!mem) return fail(QZMIDI_NOMEM);
            std::memset(mem, 0, firstSize_);
            first_ = reinterpret_cast<MIDIHDR*>(mem);
            first_->lpData = reinterpret_cast<char*>(first_ + 1);
            first_->dwBufferLength = firstSize_ - static_cast<std::uint32_t>(sizeof(MIDIHDR));
            first_->dwUser = reinterpret_cast<DWORD_PTR>(this);
        }
        // A retry has to gather the state from the beginning again, as the last pass moved the
        // reading position.
        song_->Reset();
        std::uint32_t tempo = 0;
        int program[16];
        int controller[16][120];
        // -1 means that the song has not set the value; 0 is a valid program or controller value.
        // Controllers from 120 on are channel mode messages and are left out.
        std::fill(std::begin(program), std::end(program), -1);
        for (auto& row : controller) std::fill(std::begin(row), std::end(row), -1);
        Event ev;
        int r;
        while ((r = song_->Next(ev, true, startTick_, false)) == CONV_OK) {
            if (ev.status == 0xFF && ev.metaType == 0x51 && ev.length == 3)
                tempo = (static_cast<std::uint32_t>(ev.data[0]) << 16) | (ev.data[1] << 8) | ev.data[2];
            else if ((ev.status & 0xF0) == 0xC0)
                program[ev.status & 0xF] = ev.data1;
            else if ((ev.status & 0xF0) == 0xB0 && ev.data1 < 120)
                controller[ev.status & 0xF][ev.data1] = ev.data2;
        }
        if (r != CONV_REACHED && r != CONV_END) {
            delete[] reinterpret_cast<unsigned char*>(first_);
            first_ = nullptr;
            return fail(MapResult(r));
        }
        // The size is counted first because PutEvent does not check for room. The conditions must
        // match those of the writing loops below.
        std::size_t needed = sizeof(MIDIEVENT) * (tempo ? 1 : 0);
        for (int ch = 0; ch < 16; ++ch) {
            if (program[ch] >= 0) needed += sizeof(MIDIEVENT);
            for (int c = 0; c < 120; ++c)
                if (controller[ch][c] >= 0) needed += sizeof(MIDIEVENT);
        }
        if (needed > first_->dwBufferLength) {
            if (firstSize_ > 32767) {
                delete[] reinterpret_cast<unsigned char*>(first_);
                first_ = nullptr;
                return fail(QZMIDI_NOMEM);
            }
            firstSize_ *= 2;
            delete[] reinterpret_cast<unsigned char*>(first_);
            first_ = nullptr;
            continue;
        }
        first_->dwBytesRecorded = 0;
        first_->dwFlags = 0;
        if (tempo) PutEvent(first_, 0, (MEVT_TEMPO << 24) | tempo);
        // Program 5 on channel 2 becomes 0xC0 + 2 + 5 * 256 = 0x05C2.
        for (int ch = 0; ch < 16; ++ch)
            if (program[ch] >= 0) PutEvent(first_, 0, static_cast<std::uint32_t>(0xC0 | ch | (program[ch] << 8)));
        for (int ch = 0; ch < 16; ++ch)
            for (int c = 0; c < 120; ++c)
                if (controller[ch][c] >= 0)
                    PutEvent(first_, 0, static_cast<std::uint32_t>(0xB0 | ch | (c << 8) | (controller[ch][c] << 16)));
        for (Track& t : song_->tracks) t.tick = startTick_;
        song_->currentTick = startTick_;
        break;
    }
    // Queued ahead of the others, so tempo, programs and controllers are set before the first
    // note.
    if (QueueLocked(first_) != QZMIDI_OK) return fail(QZMIDI_DEVICE);
    // Bit 0 means that the whole song has been written to buffers. It has to be clear before
    // filling starts, or OnBufferDone would stop refilling.
    flags_ &= ~1u;
    while (free_) {
        MIDIHDR* h = free_;
        free_ = h->lpNext;
        h->lpNext = nullptr;
        h->dwFlags = 0;
        int r = FillBuffer(*song_, h, endTick_);
        if (r != CONV_OK && r != CONV_END) {
            // The buffer goes back on the free list, otherwise it would be lost to later calls.
            h->lpNext = free_;
            free_ = h;
            return fail(MapResult(r));
        }
        if (QueueLocked(h) != QZMIDI_OK) {
            h->lpNext = free_;
            free_ = h;
            return fail(QZMIDI_DEVICE);
        }
        // A short song ends before the buffers run out, and the unused ones stay on the free list.
        if (r == CONV_END) {
            flags_ |= 1;
            break;
        }
    }
    state_ = Prepared;
    return QZMIDI_OK;
}

// Continues from Prepared, or prepares a closed song first. While playing or paused, Prepare
// refuses with QZMIDI_BADSTATE; a paused song goes on through Resume. The last line returns the
// stream's own error code.
int QzMidiPlayer::Play() {
    std::unique_lock<std::mutex> lock(lock_);
    if (state_ != Prepared) {
        int r = Prepare(lock);
        if (r != QZMIDI_OK) return r;
    }
    if (state_ != Prepared) return QZMIDI_BADSTATE;
    state_ = Playing;
    return static_cast<int>(midiStreamRestart(AsStream(stream_)));
}

// The buffers stay queued in the stream, so Resume goes on from the same place.
int QzMidiPlayer::Pause() {
    std::lock_guard<std::mutex> g(lock_);
    if (state_ != Playing) return QZMIDI_BADSTATE;
    state_ = Paused;
    midiStreamPause(AsStream(stream_));
    return QZMIDI_OK;
}

int QzMidiPlayer::Resume() {
    std::lock_guard<std::mutex> g(lock_);
    if (state_ != Paused) return QZMIDI_BADSTATE;
    state_ = Playing;
    midiStreamRestart(AsStream(stream_));
    return QZMIDI_OK;
}

int QzMidiPlayer::Stop() {
    std::unique_lock<std::mutex> lock(lock_);
    // With nothing playing there is nothing to stop, and that counts as success.
    if (state_ != Playing && state_ != Paused) {
        flags_ &= ~4u;
        return QZMIDI_OK;
    }
    // Set before the stream is stopped, because the buffers it gives back must find this state in
    // OnBufferDone. The last of them closes the stream and sets the state to Closed.
    state_ = Stopping;
    flags_ |= 4;
    if (midiStreamStop(AsStream(stream_)) != MMSYSERR_NOERROR) {
        flags_ &= ~4u;
        return QZMIDI_DEVICE;
    }
    WaitForBuffers(lock);
    return QZMIDI_OK;
}

int QzMidiPlayer::GetPosition(std::uint32_t* ticks) {
    std::lock_guard<std::mutex> g(lock_);
    // Compares by order, so the states from Closed to Paused must stay next to each other in the
    // enumeration.
    if (state_ < Closed || state_ > Paused) return QZMIDI_BADSTATE;
    if (!ticks) return QZMIDI_OK;
    if (state_ == Closed) {
        *ticks = 0;
        return QZMIDI_OK;
    }
    std::uint32_t pos = startTick_;
    if (state_ != Prepared) {
        MMTIME t{};
        t.wType = TIME_TICKS;
        // A driver that cannot count in ticks may answer in another format and change wType, so
        // the type is checked as well as the result.
        if (midiStreamPosition(AsStream(stream_), &t, sizeof t) != MMSYSERR_NOERROR || t.wType != TIME_TICKS)
            return QZMIDI_DEVICE;
        pos += t.u.ticks;
    }
    *ticks = pos;
    return QZMIDI_OK;
}

std::uint32_t QzMidiPlayer::TicksToMilliseconds(std::uint32_t ticks) {
    std::lock_guard<std::mutex> g(lock_);
    if (!song_) return 0;
    // Positions past the end count as the end of the song.
    if (ticks > length_) ticks = length_;
    // With the high bit set, the division is in SMPTE form: the high byte is the negative frame
    // rate and the low byte the ticks per frame. 0xE728 means 25 frames of 40 ticks, or 1000 ticks
    // a second. The value 227 stands for -29 and is counted as 30.
    if (division_ & 0x8000) {
        int high = static_cast<std::int8_t>(division_ >> 8);
        int fps = (division_ >> 8) == 227 ? 30 : -high;
        int perFrame = division_ & 0xFF;
        return static_cast<std::uint32_t>(MulDiv64(ticks, 1000, static_cast<std::int64_t>(fps) * perFrame));
    }
    const Tempo* entry = &song_->tempoMap.front();
    // The map is in tick order and starts at tick 0, so the last match is the tempo in force at
    // this tick.
    for (const Tempo& t : song_->tempoMap)
        if (t.tick <= ticks) entry = &t;
    // Time up to the tempo change plus the rest at its tempo. With a division of 480 and an entry
    // at tick 960, 1000 ms and tempo 250000, tick 1440 gives 1000 + 250 = 1250 ms.
    return entry->ms + static_cast<std::uint32_t>(MulDiv64(ticks - entry->tick, entry->tempo, division_ * 1000LL));
}

// Called through StreamCallback when the stream has finished a buffer. It keeps playback going by
// refilling that buffer, or retires it when the song is being reset, stopped or has been written
// out.
void QzMidiPlayer::OnBufferDone(MIDIHDR* h) {
    // Once the lock is released the last buffer is back and the owner may
    // free the player: the message is posted from copies taken under it.
    HWND notifyWindow = nullptr;
    const WPARAM player = reinterpret_cast<WPARAM>(this);
    {
        std::unique_lock<std::mutex> lock(lock_);
        --queued_;
        // first_ is allocated on its own and stays out of the free list, since Prepare builds the
        // channel state in it.
        auto release = [&] {
            if (h != first_) {
                h->lpNext = free_;
                free_ = h;
            }
        };
        // The last buffer to return closes the stream, whether the song ended or was stopped. The
        // window is noted here, and the message follows after the lock is released.
        auto closeIfLast = [&] {
            if (queued_ > 0) return;
            if (stream_) midiStreamClose(AsStream(stream_));
            stream_ = nullptr;
            state_ = Closed;
            lastStopError_ = 0;
            flags_ &= ~4u;
            notifyWindow = static_cast<HWND>(window_);
        };
        if (state_ == Resetting) {
            release();
        } else if (state_ == Stopping || (flags_ & 1)) {
            release();
            // The stream must be done with the header before closeIfLast can close it.
            midiOutUnprepareHeader(AsOut(stream_), h, sizeof(MIDIHDR));
            closeIfLast();
        } else {
            // first_ is refilled here like the others and goes round with them. If filling fails,
            // the buffer is still sent, but the state makes the next returns retire their buffers.
            int r = FillBuffer(*song_, h, endTick_);
            if (r != CONV_OK && r != CONV_END)
                state_ = Stopping;
            else if (r == CONV_END)
                flags_ |= 1;
            // Counts the buffer as queued again. Its header is still prepared from QueueLocked, so
            // it can be sent again directly.
            ++queued_;
            if (midiStreamOut(AsStream(stream_), h, sizeof(MIDIHDR)) != MMSYSERR_NOERROR) {
                state_ = Stopping;
                --queued_;
                release();
                closeIfLast();
            }
        }
        // Wakes WaitForBuffers while the lock is still held, so the waiting thread cannot go on
        // and destroy the player before this call is over.
        idle_.notify_all();
    }
    // Uses just the local copies; the player's address goes along as a number that tells the
    // window which player finished.
    if (notifyWindow) PostMessage(notifyWindow, QZ_MIDI_SONG_END, player, 1);
}
