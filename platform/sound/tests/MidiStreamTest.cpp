/*
 * Tests the MIDI stream functions against a sink that records each message with its time, and the
 * FluidSynth sink with a real sound font. A test packs events into a Buffer, prepares and queues
 * its header, restarts the stream and waits for the MOM_DONE callback before reading the record.
 * The sink is set process-wide before a stream is opened and removed after it is closed. Times are
 * checked with some slack, as they come from the real clock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <vector>

#include "sound/midisink.h"
#include "sound/mmsystem.h"
#include "sys/clock.h"

namespace {

// A stream buffer with its header. The header points into the vector and the stream keeps the
// header's address until it hands the buffer back, so a Buffer must stay in place, uncopied, while
// queued. The vector is sized once, which keeps lpData valid.
struct Buffer {
    std::vector<char> bytes = std::vector<char>(1024);
    MIDIHDR header{};
    DWORD used = 0;
    Buffer() {
        header.lpData = bytes.data();
        header.dwBufferLength = static_cast<DWORD>(bytes.size());
    }
    // Appends one short event: delta time, a stream id of 0, and the event word. delta counts
    // ticks since the event before, and dwBytesRecorded is kept in step so that the header can be
    // queued at any point.
    void Event(DWORD delta, DWORD event) {
        MIDIEVENT e{delta, 0, event};
        std::memcpy(bytes.data() + used, &e, sizeof e);
        used += sizeof e;
        header.dwBytesRecorded = used;
    }
    void Long(DWORD delta, const std::vector<std::uint8_t>& data) {
        // The event word carries the length in its low bits, and the data follows it directly.
        Event(delta, MEVT_F_LONG | (MEVT_LONGMSG << 24) | static_cast<DWORD>(data.size()));
        std::memcpy(bytes.data() + used, data.data(), data.size());
        // Events start on 4-byte boundaries: 6 data bytes advance used by 8. The length in the
        // event stays 6, so the padding isn't part of the message.
        used += static_cast<DWORD>((data.size() + 3) & ~std::size_t{3});
        header.dwBytesRecorded = used;
    }
};

// Written by the callback while the test polls, hence the atomics.
struct Done {
    std::atomic<int> count{0};
    std::atomic<MIDIHDR*> last{nullptr};
};

void Callback(HMIDIOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    if (message != MOM_DONE) return;
    auto* d = reinterpret_cast<Done*>(instance);
    // Stored before the count goes up, so a test that sees the new count also sees the matching
    // header.
    d->last = reinterpret_cast<MIDIHDR*>(param1);
    ++d->count;
}

struct MidiStream : ::testing::Test {
    zsnd::RecordingMidiSink sink;
    Done done;
    HMIDISTRM stream = nullptr;
    void SetUp() override {
        // Before opening, so that the stream finds the recorder and not a real output.
        zsnd::SetMidiSink(&sink);
        UINT device = MIDI_MAPPER;
        ASSERT_EQ(midiStreamOpen(&stream, &device, 1, reinterpret_cast<DWORD_PTR>(&Callback),
                                 reinterpret_cast<DWORD_PTR>(&done), CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
        // 96 ticks per quarter at 100000 us: one tick is about a millisecond.
        MIDIPROPTIMEDIV div{sizeof(MIDIPROPTIMEDIV), 96};
        ASSERT_EQ(midiStreamProperty(stream, reinterpret_cast<LPBYTE>(&div), MIDIPROP_SET | MIDIPROP_TIMEDIV),
                  MMSYSERR_NOERROR);
    }
    void TearDown() override {
        if (stream) {
            // Closing is refused while buffers are queued, so this also checks that each test got
            // its buffers back.
            EXPECT_EQ(midiStreamClose(stream), MMSYSERR_NOERROR);
        }
        zsnd::SetMidiSink(nullptr);
    }
    // Polls until n buffers have come back or the time is up. It reports nothing on a timeout, so
    // the caller must check the count or the record.
    void WaitDone(int n, DWORD ms = 3000) {
        DWORD start = timeGetTime();
        while (done.count < n && timeGetTime() - start < ms) Sleep(2);
    }
};

TEST_F(MidiStream, EventsPlayInOrderAtTheirTimesAndTheBufferComesBack) {
    Buffer b;
    // The tempo event steers the stream and isn't sent on, so five events give four entries in the
    // sink.
    b.Event(0, (MEVT_TEMPO << 24) | 100000);
    b.Event(0, 0x007F3C90);   // note on 60
    b.Event(96, 0x00003C80);  // note off after a quarter: 100 ms
    b.Event(96, 0x00204090);  // note on 64
    b.Event(0, 0x00004080);
    // Refused until the header is prepared, and the refusal must leave the header usable for the
    // next try.
    ASSERT_EQ(midiStreamOut(stream, &b.header, sizeof b.header), MIDIERR_UNPREPARED);
    ASSERT_EQ(midiOutPrepareHeader(reinterpret_cast<HMIDIOUT>(stream), &b.header, sizeof b.header), MMSYSERR_NOERROR);
    ASSERT_EQ(midiStreamOut(stream, &b.header, sizeof b.header), MMSYSERR_NOERROR);
    Sleep(50);
    EXPECT_TRUE(sink.Entries().empty()) << "a new stream is paused";
    DWORD start = timeGetTime();
    ASSERT_EQ(midiStreamRestart(stream), MMSYSERR_NOERROR);
    WaitDone(1);
    ASSERT_EQ(done.count, 1);
    EXPECT_EQ(done.last, &b.header);
    EXPECT_TRUE(b.header.dwFlags & MHDR_DONE);
    EXPECT_FALSE(b.header.dwFlags & MHDR_INQUEUE);
    auto e = sink.Entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].message, 0x007F3C90u);
    EXPECT_EQ(e[1].message, 0x00003C80u);
    EXPECT_EQ(e[3].message, 0x00004080u);
    // 96 ticks are 100 ms and 192 are 200 ms. The lower bounds allow 5 ms, the upper one a slow
    // machine.
    EXPECT_GE(e[1].time - start, 95u);
    EXPECT_GE(e[2].time - start, 195u);
    EXPECT_LT(e[2].time - start, 400u);
    MMTIME t{TIME_TICKS, {}};
    ASSERT_EQ(midiStreamPosition(stream, &t, sizeof t), MMSYSERR_NOERROR);
    // The sum of the deltas, 96 + 96.
    EXPECT_EQ(t.u.ticks, 192u);
    EXPECT_EQ(midiOutUnprepareHeader(reinterpret_cast<HMIDIOUT>(stream), &b.header, sizeof b.header), MMSYSERR_NOERROR);
}

TEST_F(MidiStream, PauseHoldsTheClock) {
    Buffer b;
    b.Event(0, (MEVT_TEMPO << 24) | 100000);
    b.Event(200, 0x007F3C90);  // 200 ms in
    midiOutPrepareHeader(reinterpret_cast<HMIDIOUT>(stream), &b.header, sizeof b.header);
    midiStreamOut(stream, &b.header, sizeof b.header);
    DWORD start = timeGetTime();
    midiStreamRestart(stream);
    Sleep(100);
    midiStreamPause(stream);
    Sleep(200);
    EXPECT_TRUE(sink.Entries().empty());
    midiStreamRestart(stream);
    WaitDone(1);
    auto e = sink.Entries();
    ASSERT_EQ(e.size(), 1u);
    // 200 ticks at this tempo are about 208 ms, so with the pause the note is due near 408 ms. Had
    // the clock run on during the pause, it would have come as soon as the stream restarted.
    EXPECT_GE(e[0].time - start, 390u) << "100 ms run + 200 ms paused + 100 ms run";
}

TEST_F(MidiStream, StopSilencesReturnsBuffersAndRewinds) {
    Buffer a, b;
    a.Event(0, 0x007F3C90);
    // Over 10 seconds away even at 100000 us a quarter, so a note off seen soon after Stop can't
    // be this event.
    a.Event(10000, 0x00003C80);  // far away
    b.Event(0, 0x007F4090);
    for (Buffer* x : {&a, &b}) {
        midiOutPrepareHeader(reinterpret_cast<HMIDIOUT>(stream), &x->header, sizeof x->header);
        ASSERT_EQ(midiStreamOut(stream, &x->header, sizeof x->header), MMSYSERR_NOERROR);
    }
    // Queued buffers belong to the stream even while it is paused: neither unpreparing nor closing
    // may succeed.
    EXPECT_EQ(midiOutUnprepareHeader(reinterpret_cast<HMIDIOUT>(stream), &a.header, sizeof a.header),
              MIDIERR_STILLPLAYING);
    EXPECT_EQ(midiStreamClose(stream), MIDIERR_STILLPLAYING);
    midiStreamRestart(stream);
    Sleep(50);
    ASSERT_EQ(midiStreamStop(stream), MMSYSERR_NOERROR);
    // Both buffers must come back, the half-played one and the one never started.
    WaitDone(2);
    EXPECT_EQ(done.count, 2);
    auto e = sink.Entries();
    // The note on in b isn't among them, as Stop drops what hadn't been reached.
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].message, 0x007F3C90u);
    EXPECT_EQ(e[1].message, 0x00003C80u) << "the sounding note is turned off";
    MMTIME t{TIME_TICKS, {}};
    midiStreamPosition(stream, &t, sizeof t);
    EXPECT_EQ(t.u.ticks, 0u);
}

TEST_F(MidiStream, LongMessagesReachTheSink) {
    Buffer b;
    b.Long(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    // Follows the padded long message, so it is read correctly only if the stream steps over 8
    // bytes of data and not 6.
    b.Event(0, 0x00000000 | 0x7B00B0);
    midiOutPrepareHeader(reinterpret_cast<HMIDIOUT>(stream), &b.header, sizeof b.header);
    midiStreamOut(stream, &b.header, sizeof b.header);
    midiStreamRestart(stream);
    WaitDone(1);
    auto e = sink.Entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].bytes, (std::vector<std::uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_EQ(e[1].message, 0x7B00B0u);
}

struct Closer {
    HMIDISTRM stream = nullptr;
    std::atomic<int> closed{0};
};

// Closes the stream from within the callback that reports its buffer done. Other messages are
// passed over, and closed counts only a close that succeeded.
void CloseFromCallback(HMIDIOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    auto* c = reinterpret_cast<Closer*>(instance);
    if (message == MOM_DONE && midiStreamClose(c->stream) == MMSYSERR_NOERROR) ++c->closed;
}

TEST(MidiStreamClose, FromItsOwnCallback) {
    zsnd::RecordingMidiSink sink;
    zsnd::SetMidiSink(&sink);
    Closer c;
    ASSERT_EQ(midiStreamOpen(&c.stream, nullptr, 1, reinterpret_cast<DWORD_PTR>(&CloseFromCallback),
                             reinterpret_cast<DWORD_PTR>(&c), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    Buffer b;
    b.Event(0, 0x007F3C90);
    midiOutPrepareHeader(reinterpret_cast<HMIDIOUT>(c.stream), &b.header, sizeof b.header);
    midiStreamOut(c.stream, &b.header, sizeof b.header);
    midiStreamRestart(c.stream);
    // Waits at most about a second.
    for (int i = 0; i < 500 && !c.closed; ++i) Sleep(2);
    EXPECT_EQ(c.closed, 1);
    // Leaves the callback time to return before the handle is tried again.
    Sleep(20);
    EXPECT_EQ(midiStreamRestart(c.stream), MMSYSERR_INVALHANDLE);
    auto e = sink.Entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].message, 0x00003C80u) << "closing silences the note";
    zsnd::SetMidiSink(nullptr);
}

TEST(MidiStreamArguments, BadHandlesAndProperties) {
    EXPECT_EQ(midiStreamRestart(nullptr), MMSYSERR_INVALHANDLE);
    // An address that was never a stream. It must be refused without being followed, as reading
    // there would crash.
    EXPECT_EQ(midiStreamClose(reinterpret_cast<HMIDISTRM>(0x1234)), MMSYSERR_INVALHANDLE);
    HMIDISTRM s = nullptr;
    UINT bad = 7;
    EXPECT_EQ(midiStreamOpen(&s, &bad, 1, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    zsnd::RecordingMidiSink sink;
    zsnd::SetMidiSink(&sink);
    ASSERT_EQ(midiStreamOpen(&s, nullptr, 1, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    // A division of 0 is refused, and the 96 read back below shows that it didn't replace the
    // value in force.
    MIDIPROPTIMEDIV div{sizeof div, 0};
    EXPECT_EQ(midiStreamProperty(s, reinterpret_cast<LPBYTE>(&div), MIDIPROP_SET | MIDIPROP_TIMEDIV),
              MMSYSERR_INVALPARAM);
    EXPECT_EQ(midiStreamProperty(s, reinterpret_cast<LPBYTE>(&div), MIDIPROP_GET | MIDIPROP_TIMEDIV), MMSYSERR_NOERROR);
    EXPECT_EQ(div.dwTimeDiv, 96u);
    // Neither get nor set was asked for.
    EXPECT_EQ(midiStreamProperty(s, reinterpret_cast<LPBYTE>(&div), MIDIPROP_TIMEDIV), MMSYSERR_INVALFLAG);
    // A message sent directly reaches the sink at once, though the stream was never restarted.
    EXPECT_EQ(midiOutShortMsg(reinterpret_cast<HMIDIOUT>(s), 0x00403C90), MMSYSERR_NOERROR);
    EXPECT_EQ(sink.Entries().size(), 1u);
    EXPECT_EQ(midiStreamClose(s), MMSYSERR_NOERROR);
    zsnd::SetMidiSink(nullptr);
}

TEST(MidiSynth, GeneralMidiFontSoundsANote) {
    if (!std::filesystem::exists("/usr/share/sounds/sf2/FluidR3_GM.sf2")) GTEST_SKIP() << "no General MIDI font";
    // Null picks the default font. Without an audio driver nothing else pulls sound, so the test
    // renders each block itself.
    zsnd::FluidSynthSink synth(nullptr, false);
    ASSERT_TRUE(synth.Ok());
    // 4410 stereo frames, 100 ms at 44100 Hz.
    std::vector<std::int16_t> out(4410 * 2);
    synth.Render(out.data(), 4410);
    int quiet = 0;
    for (auto v : out) quiet = std::max(quiet, std::abs(static_cast<int>(v)));
    EXPECT_LE(quiet, 4) << "only dither";
    synth.ShortMessage(0x007F3C90);
    // The same buffer is overwritten, so the peak below belongs to the note alone: key 60 at
    // velocity 127.
    synth.Render(out.data(), 4410);
    int peak = 0;
    for (auto v : out) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 500);
    // A font that can't be loaded still gives an object, which answers false and can be destroyed.
    EXPECT_FALSE(zsnd::FluidSynthSink("/nonexistent.sf2", false).Ok());
}

}  // namespace
