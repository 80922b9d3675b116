// MIDI streams: each one plays its queued buffers on a thread of its own,
// timing events by the stream's tempo and division, and returns every
// buffer to the owner's callback when its last event has been sent.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "sound/midisink.h"
#include "sound/mmsystem.h"

namespace {

using Clock = std::chrono::steady_clock;

// Plays queued MIDI buffers, each stream on its own thread. Calls from the owner look the handle
// up in a shared set, change the Stream's state under its mutex and wake the thread. Run walks the
// front buffer event by event, sleeps until each is due, passes it to the sink and hands finished
// buffers back through the callback. A stream opens paused, so queued buffers wait until
// midiStreamRestart, and it closes only once its queue is empty. Callbacks run without the
// stream's mutex, so they may call back into these functions.
struct Stream {
    std::mutex m;
    std::condition_variable cv;
    MIDICALLBACK callback = nullptr;
    DWORD_PTR instance = 0;
    zsnd::MidiSink* sink = nullptr;
    // The buffers belong to the caller and are not copied, so they must stay valid until handed
    // back with MHDR_DONE.
    std::deque<MIDIHDR*> queue;
    DWORD division = 96;
    DWORD tempo = 500000;
    bool running = false;
    bool closing = false;
    bool stopRequest = false;
    bool deleteSelf = false;
    // Kept apart from runStart so that a pause stops the stream's time: Now adds the current run
    // only while running is true.
    std::int64_t accumulated = 0;  // stream microseconds run before runStart
    Clock::time_point runStart;
    std::int64_t lastEventTime = 0;  // stream microseconds
    DWORD lastEventTick = 0;
    // The delta of the event being waited for, zero when there is none; midiStreamPosition uses it
    // as a ceiling.
    DWORD waitingDelta = 0;
    // Notes switched on through Send and not yet off, by channel and note, so that Silence can end
    // exactly these.
    bool sounding[16][128]{};
    std::thread thread;

    std::int64_t Now() const {
        std::int64_t t = accumulated;
        if (running) t += std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - runStart).count();
        return t;
    }
    // Tempo is microseconds per quarter note and division is ticks per quarter note: at 500000 and
    // 96, 48 ticks last 250000 microseconds. The product is taken in 64 bits before dividing,
    // which keeps long deltas from overflowing and loses less to rounding. A division whose low 15
    // bits are zero counts as 96, avoiding a division by zero.
    std::int64_t TickMicros(DWORD ticks) const {
        DWORD div = division & 0x7FFF ? division & 0x7FFF : 96;
        return static_cast<std::int64_t>(ticks) * tempo / div;
    }
    void Send(DWORD message) {
        int status = message & 0xF0, ch = message & 0x0F, note = (message >> 8) & 0x7F, vel = (message >> 16) & 0x7F;
        // A note-on with velocity zero is a note-off in MIDI, so it falls through to the branch
        // that clears the note.
        if (status == 0x90 && vel)
            sounding[ch][note] = true;
        else if (status == 0x80 || status == 0x90)
            sounding[ch][note] = false;
        sink->ShortMessage(message);
    }
    void Silence() {
        for (int ch = 0; ch < 16; ++ch)
            for (int n = 0; n < 128; ++n)
                if (sounding[ch][n]) {
                    sounding[ch][n] = false;
                    // Builds a note-off with velocity zero: channel 2, note 60 gives 0x3C82.
                    sink->ShortMessage(static_cast<DWORD>(0x80 | ch | (n << 8)));
                }
    }
    // Call with the lock held and the buffer already off the queue. The flags change before the
    // callback, so the owner can queue the same buffer again from inside it. The lock is released
    // meanwhile, so any stream state may differ on return.
    void Done(std::unique_lock<std::mutex>& lock, MIDIHDR* h) {
        h->dwFlags = (h->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
        h->dwOffset = 0;
        MIDICALLBACK cb = callback;
        DWORD_PTR inst = instance;
        lock.unlock();
        if (cb) cb(reinterpret_cast<HMIDIOUT>(this), MOM_DONE, inst, reinterpret_cast<DWORD_PTR>(h), 0);
        lock.lock();
    }
    void Run();
};

std::mutex gStreamsLock;
std::set<Stream*> gStreams;

// Compares the handle only as an address and never dereferences it, so an unknown or closed handle
// yields null.
Stream* Find(const void* handle) {
    std::lock_guard<std::mutex> g(gStreamsLock);
    auto* s = static_cast<Stream*>(const_cast<void*>(handle));
    return gStreams.count(s) ? s : nullptr;
}

void Stream::Run() {
    std::unique_lock<std::mutex> lock(m);
    while (!closing) {
        if (stopRequest) {
            stopRequest = false;
            Silence();
            accumulated = 0;
            lastEventTime = 0;
            lastEventTick = 0;
            waitingDelta = 0;
            // Done drops the lock, so the queue is tested afresh on each pass; buffers queued by a
            // callback meanwhile are returned as well.
            while (!queue.empty()) {
                MIDIHDR* h = queue.front();
                queue.pop_front();
                Done(lock, h);
            }
            cv.notify_all();
            continue;
        }
        if (!running || queue.empty()) {
            cv.wait(lock);
            continue;
        }
        MIDIHDR* h = queue.front();
        // Also the normal end of a buffer: no room is left for another event. An empty buffer, or
        // one claiming more bytes than it can hold, comes back at once without playing.
        if (h->dwOffset + sizeof(MIDIEVENT) > h->dwBytesRecorded || h->dwBytesRecorded > h->dwBufferLength) {
            queue.pop_front();
            Done(lock, h);
            continue;
        }
        MIDIEVENT ev;
        std::memcpy(&ev, h->lpData + h->dwOffset, sizeof ev);
        // Counted from when the previous event was due, not when it was sent, so late wake-ups
        // don't add up.
        std::int64_t target = lastEventTime + TickMicros(ev.dwDeltaTime);
        std::int64_t now = Now();
        if (now < target) {
            waitingDelta = ev.dwDeltaTime;
            cv.wait_for(lock, std::chrono::microseconds(target - now));
            continue;  // state may have changed; the event is read again
        }
        waitingDelta = 0;
        lastEventTime = target;
        lastEventTick += ev.dwDeltaTime;
        DWORD size = sizeof(MIDIEVENT);
        // The callback flag is masked out so that a flagged event still matches its plain type
        // below.
        DWORD type = MEVT_EVENTTYPE(ev.dwEvent) & ~(MEVT_F_CALLBACK >> 24);
        if (ev.dwEvent & MEVT_F_LONG) {
            DWORD length = MEVT_EVENTPARM(ev.dwEvent);
            // Long data is padded to four bytes, so 5 bytes take up 8. The bounds check uses the
            // unpadded length, so a last event may lack its padding.
            DWORD padded = (length + 3) & ~3u;
            if (h->dwOffset + size + length > h->dwBytesRecorded) {
                h->dwOffset = h->dwBytesRecorded;  // malformed: the rest of the buffer is dropped
                continue;
            }
            if (type == MEVT_LONGMSG && length)
                sink->LongMessage(reinterpret_cast<const std::uint8_t*>(h->lpData + h->dwOffset + size), length);
            size += padded;
        } else if (type == MEVT_SHORTMSG) {
            Send(MEVT_EVENTPARM(ev.dwEvent));
        } else if (type == MEVT_TEMPO) {
            DWORD t = MEVT_EVENTPARM(ev.dwEvent);
            // A zero tempo is ignored; a new one applies from the next event's delta.
            if (t) tempo = t;
        }
        h->dwOffset += size;
    }
    // The mutex is a member of this object, so it must be unlocked before the delete.
    lock.unlock();
    if (deleteSelf) delete this;
}

}  // namespace

MMRESULT midiStreamOpen(HMIDISTRM* handle, UINT* deviceId, DWORD cMidi, DWORD_PTR callback, DWORD_PTR instance,
                        DWORD flags) {
    if (!handle) return MMSYSERR_INVALPARAM;
    *handle = nullptr;
    if (cMidi != 1) return MMSYSERR_INVALPARAM;
    if (deviceId && *deviceId != MIDI_MAPPER && *deviceId != 0) return MMSYSERR_BADDEVICEID;
    if ((flags & 0x00070000) != CALLBACK_FUNCTION && (flags & 0x00070000) != CALLBACK_NULL) return MMSYSERR_INVALFLAG;
    auto* s = new Stream;
    if ((flags & 0x00070000) == CALLBACK_FUNCTION) s->callback = reinterpret_cast<MIDICALLBACK>(callback);
    s->instance = instance;
    s->sink = zsnd::GetMidiSink();
    {
        std::lock_guard<std::mutex> g(gStreamsLock);
        // Registered before the thread starts and before MOM_OPEN, so the handle already works
        // inside the callback.
        gStreams.insert(s);
    }
    s->thread = std::thread([s] { s->Run(); });
    *handle = reinterpret_cast<HMIDISTRM>(s);
    if (s->callback) s->callback(reinterpret_cast<HMIDIOUT>(s), MOM_OPEN, instance, 0, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamClose(HMIDISTRM handle) {
    Stream* s = Find(handle);
    if (!s) return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard<std::mutex> g(s->m);
        if (!s->queue.empty()) return MIDIERR_STILLPLAYING;
    }
    {
        std::lock_guard<std::mutex> g(gStreamsLock);
        // From here on Find rejects the handle, including during the MOM_CLOSE callback.
        gStreams.erase(s);
    }
    if (s->callback) s->callback(reinterpret_cast<HMIDIOUT>(s), MOM_CLOSE, s->instance, 0, 0);
    // A thread cannot join itself, so a close from within a buffer's callback leaves the deletion
    // to Run.
    bool own = std::this_thread::get_id() == s->thread.get_id();
    {
        std::lock_guard<std::mutex> g(s->m);
        s->Silence();
        s->closing = true;
        s->deleteSelf = own;  // closed from its own callback: the thread ends and frees it
        s->cv.notify_all();
    }
    if (own) {
        s->thread.detach();
    } else {
        s->thread.join();
        delete s;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamOut(HMIDISTRM handle, MIDIHDR* h, UINT size) {
    Stream* s = Find(handle);
    if (!s) return MMSYSERR_INVALHANDLE;
    if (!h || size < sizeof(MIDIHDR) || !h->lpData) return MMSYSERR_INVALPARAM;
    if (!(h->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
    std::lock_guard<std::mutex> g(s->m);
    // Tested under the lock because the stream's thread clears this flag in Done.
    if (h->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    h->dwFlags = (h->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE | MHDR_ISSTRM;
    h->dwOffset = 0;
    s->queue.push_back(h);
    s->cv.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamPause(HMIDISTRM handle) {
    Stream* s = Find(handle);
    if (!s) return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> g(s->m);
    if (s->running) {
        // Must come before running is cleared, since Now would otherwise leave out the current
        // run.
        s->accumulated = s->Now();
        s->running = false;
        s->cv.notify_all();
    }
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamRestart(HMIDISTRM handle) {
    Stream* s = Find(handle);
    if (!s) return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> g(s->m);
    if (!s->running) {
        s->runStart = Clock::now();
        s->running = true;
        s->cv.notify_all();
    }
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamStop(HMIDISTRM handle) {
    Stream* s = Find(handle);
    if (!s) return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> g(s->m);
    s->running = false;
    // Only a request: the stream's thread silences the notes, resets the position and returns the
    // buffers, possibly after this call has returned.
    s->stopRequest = true;
    s->cv.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamPosition(HMIDISTRM handle, MMTIME* time, UINT size) {
    Stream* s = Find(handle);
    if (!s) return MMSYSERR_INVALHANDLE;
    if (!time || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> g(s->m);
    std::int64_t now = s->Now();
    if (time->wType == TIME_MS) {
        time->u.ms = static_cast<DWORD>(now / 1000);
        return MMSYSERR_NOERROR;
    }
    // Any format other than milliseconds is answered in ticks, and wType is rewritten to say so.
    time->wType = TIME_TICKS;
    // A very short tempo can round a tick down to zero microseconds; one is used instead to keep
    // the division valid.
    std::int64_t perTick = s->TickMicros(1) ? s->TickMicros(1) : 1;
    std::int64_t extra = (now - s->lastEventTime) / perTick;
    if (extra < 0) extra = 0;
    // Time past the last event counts only up to the event being waited for. With the last event
    // at tick 96, 5208 microseconds per tick and 26040 elapsed, the result is 101 if the pending
    // delta is at least 5.
    if (extra > s->waitingDelta) extra = s->waitingDelta;
    time->u.ticks = s->lastEventTick + static_cast<DWORD>(extra);
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamProperty(HMIDISTRM handle, LPBYTE property, DWORD flags) {
    Stream* s = Find(handle);
    if (!s) return MMSYSERR_INVALHANDLE;
    if (!property) return MMSYSERR_INVALPARAM;
    bool set = flags & MIDIPROP_SET, get = flags & MIDIPROP_GET;
    // Exactly one of set and get must be given; both or neither is refused.
    if (set == get) return MMSYSERR_INVALFLAG;
    std::lock_guard<std::mutex> g(s->m);
    if (flags & MIDIPROP_TIMEDIV) {
        auto* p = reinterpret_cast<MIDIPROPTIMEDIV*>(property);
        if (p->cbStruct < sizeof(MIDIPROPTIMEDIV)) return MMSYSERR_INVALPARAM;
        if (set) {
            if ((p->dwTimeDiv & 0xFFFF) == 0 || p->dwTimeDiv > 0xFFFF) return MMSYSERR_INVALPARAM;
            s->division = p->dwTimeDiv;
        } else {
            p->dwTimeDiv = s->division;
        }
        return MMSYSERR_NOERROR;
    }
    if (flags & MIDIPROP_TEMPO) {
        auto* p = reinterpret_cast<MIDIPROPTEMPO*>(property);
        if (p->cbStruct < sizeof(MIDIPROPTEMPO)) return MMSYSERR_INVALPARAM;
        if (set) {
            if (!p->dwTempo) return MMSYSERR_INVALPARAM;
            s->tempo = p->dwTempo;
        } else {
            p->dwTempo = s->tempo;
        }
        return MMSYSERR_NOERROR;
    }
    return MMSYSERR_INVALPARAM;
}

MMRESULT midiOutPrepareHeader(HMIDIOUT, MIDIHDR* h, UINT size) {
    if (!h || size < sizeof(MIDIHDR) || !h->lpData) return MMSYSERR_INVALPARAM;
    h->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutUnprepareHeader(HMIDIOUT, MIDIHDR* h, UINT size) {
    if (!h || size < sizeof(MIDIHDR)) return MMSYSERR_INVALPARAM;
    // The stream still reads a queued buffer, so it must come back through Done first.
    if (h->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    h->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutReset(HMIDIOUT out) { return midiStreamStop(reinterpret_cast<HMIDISTRM>(out)); }

MMRESULT midiOutShortMsg(HMIDIOUT out, DWORD message) {
    Stream* s = Find(out);
    if (!s) return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> g(s->m);
    // Goes out at once, whether or not the stream is running, and is tracked so that a stop or
    // close ends its note.
    s->Send(message);
    return MMSYSERR_NOERROR;
}
