// The multimedia library's wave format record and MIDI streams. A stream
// plays buffers of timed MIDI events on a worker thread and hands each
// message to the process's MIDI sink (sound/midisink.h): a FluidSynth
// synthesizer with the General MIDI sound font by default.
#pragma once

#include <cstdint>

#include "sys/wintypes.h"

using MMRESULT = UINT;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MIDIERR_UNPREPARED = 64;
constexpr MMRESULT MIDIERR_STILLPLAYING = 65;

#pragma pack(push, 1)
// Exchanged with sound readers and stored by sources: 18 bytes.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
constexpr WORD WAVE_FORMAT_PCM = 1;

struct HMIDISTRM__;
using HMIDISTRM = HMIDISTRM__*;
struct HMIDIOUT__;
using HMIDIOUT = HMIDIOUT__*;

// A buffer of stream events. It held 32-bit pointers (64 bytes); the
// pointer fields are 64 bits wide here.
struct MIDIHDR {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    MIDIHDR* lpNext;
    DWORD_PTR reserved;
    DWORD dwOffset;
    DWORD_PTR dwReserved[8];
};
constexpr DWORD MHDR_DONE = 0x1;
constexpr DWORD MHDR_PREPARED = 0x2;
constexpr DWORD MHDR_INQUEUE = 0x4;
constexpr DWORD MHDR_ISSTRM = 0x8;

// Stream events: delta ticks, stream id, event word; a long event's
// parameter bytes follow, padded to 4 bytes.
struct MIDIEVENT {
    DWORD dwDeltaTime;
    DWORD dwStreamID;
    DWORD dwEvent;
};
constexpr DWORD MEVT_SHORTMSG = 0x00;
constexpr DWORD MEVT_TEMPO = 0x01;
constexpr DWORD MEVT_NOP = 0x02;
constexpr DWORD MEVT_LONGMSG = 0x80;
constexpr DWORD MEVT_COMMENT = 0x82;
constexpr DWORD MEVT_VERSION = 0x84;
constexpr DWORD MEVT_F_SHORT = 0x00000000;
constexpr DWORD MEVT_F_LONG = 0x80000000;
constexpr DWORD MEVT_F_CALLBACK = 0x40000000;
inline DWORD MEVT_EVENTTYPE(DWORD e) { return (e >> 24) & 0xFF; }
inline DWORD MEVT_EVENTPARM(DWORD e) { return e & 0x00FFFFFF; }

constexpr UINT MIDI_MAPPER = static_cast<UINT>(-1);
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;
constexpr UINT MOM_OPEN = 0x3C7;
constexpr UINT MOM_CLOSE = 0x3C8;
constexpr UINT MOM_DONE = 0x3C9;
constexpr UINT MOM_POSITIONCB = 0x3CA;
using MIDICALLBACK = void (*)(HMIDIOUT handle, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

constexpr DWORD MIDIPROP_SET = 0x80000000;
constexpr DWORD MIDIPROP_GET = 0x40000000;
constexpr DWORD MIDIPROP_TIMEDIV = 0x00000001;
constexpr DWORD MIDIPROP_TEMPO = 0x00000002;
struct MIDIPROPTIMEDIV {
    DWORD cbStruct;
    DWORD dwTimeDiv;
};
struct MIDIPROPTEMPO {
    DWORD cbStruct;
    DWORD dwTempo;
};

constexpr UINT TIME_MS = 0x0001;
constexpr UINT TIME_TICKS = 0x0020;
struct MMTIME {
    UINT wType;
    union {
        DWORD ms;
        DWORD ticks;
        DWORD sample;
        DWORD cb;
    } u;
};

// The stream opens paused, with division 96 and tempo 500000 us per quarter
// note. Callbacks run on the stream's own thread; a callback may queue,
// stop and close the stream it belongs to.
MMRESULT midiStreamOpen(HMIDISTRM* stream, UINT* deviceId, DWORD cMidi, DWORD_PTR callback, DWORD_PTR instance,
                        DWORD flags);
MMRESULT midiStreamClose(HMIDISTRM stream);
MMRESULT midiStreamOut(HMIDISTRM stream, MIDIHDR* header, UINT headerSize);
MMRESULT midiStreamPause(HMIDISTRM stream);
MMRESULT midiStreamRestart(HMIDISTRM stream);
// Silences every note, returns every queued buffer (MOM_DONE) and rewinds
// the position to 0.
MMRESULT midiStreamStop(HMIDISTRM stream);
MMRESULT midiStreamPosition(HMIDISTRM stream, MMTIME* time, UINT timeSize);
MMRESULT midiStreamProperty(HMIDISTRM stream, LPBYTE property, DWORD flags);
// These accept a stream handle cast to HMIDIOUT.
MMRESULT midiOutPrepareHeader(HMIDIOUT out, MIDIHDR* header, UINT headerSize);
MMRESULT midiOutUnprepareHeader(HMIDIOUT out, MIDIHDR* header, UINT headerSize);
// As midiStreamStop.
MMRESULT midiOutReset(HMIDIOUT out);
MMRESULT midiOutShortMsg(HMIDIOUT out, DWORD message);
