/*
 * Plays small generated MIDI songs through the player into a recording sink and checks what
 * arrives there and when. A test builds tracks, writes them to a temporary file, loads it with
 * SetFileName and, where playback matters, calls Play and waits for the Closed state before it
 * reads the sink. Playback goes on while the test thread sleeps or polls, so the checks on time
 * use lower limits with some slack. The other tests cover parsing, the tempo map and the state
 * rules, for which nothing has to be played.
 */
#include <gtest/gtest.h>

#include <map>

#include "Qz2/QzMidiPlayer.h"
#include "media_fixtures.h"
#include "sound/midisink.h"
#include "sys/clock.h"

using mediatest::MidiFile;
using mediatest::TrackBuilder;

namespace {

// The sink is installed for the whole test and removed before it is destroyed. Players are local
// to the test bodies, so they are gone before TearDown takes the sink away.
struct MidiPlayer : ::testing::Test {
    zelktest::TempDir dir;
    zsnd::RecordingMidiSink sink;
    void SetUp() override { zsnd::SetMidiSink(&sink); }
    void TearDown() override { zsnd::SetMidiSink(nullptr); }
    // Calls with the default name share one path, so a test that needs two songs at once has to
    // name them.
    std::string Write(const std::string& bytes, const char* name = "song.mid") {
        auto p = dir / name;
        zelktest::WriteFile(p, bytes);
        return p.string();
    }
    static bool WaitState(QzMidiPlayer& p, int state, DWORD ms = 5000) {
        DWORD start = timeGetTime();
        while (p.GetState() != state) {
            // The unsigned difference stays right when the millisecond clock wraps around. The
            // limit turns a song that hangs into a failed check instead of an endless loop.
            if (timeGetTime() - start > ms) return false;
            Sleep(2);
        }
        return true;
    }
    // Note-ons without their note-off, by channel and key.
    static int Unmatched(const std::vector<zsnd::RecordingMidiSink::Entry>& entries, int* noteOns = nullptr) {
        std::map<int, int> open;
        int ons = 0;
        for (const auto& e : entries) {
            // A short message holds the status in its low byte, then the key, then the velocity.
            // Channel and key are packed into one map key, so key 40 on channel 1 becomes 256 + 40
            // = 296 and cannot meet key 40 on channel 0.
            int status = e.message & 0xF0, key = (e.message & 0x0F) << 8 | ((e.message >> 8) & 0x7F);
            int velocity = (e.message >> 16) & 0x7F;
            // A note-on with velocity 0 is a note-off by the MIDI standard, so it falls to the
            // branch below.
            if (status == 0x90 && velocity) {
                ++open[key];
                ++ons;
            } else if (status == 0x80 || status == 0x90) {
                --open[key];
            }
        }
        if (noteOns) *noteOns = ons;
        int unmatched = 0;
        // A surplus note-off takes its count below zero. Such counts are left out so that they
        // cannot hide a note that still sounds elsewhere.
        for (auto& [k, n] : open) unmatched += n > 0 ? n : 0;
        return unmatched;
    }
};

TEST_F(MidiPlayer, MalformedFilesAreRefusedAndLeaveNoSong) {
    TrackBuilder good;
    good.Msg(0, {0x90, 60, 100}).Msg(10, {0x80, 60, 0}).End();
    std::string file = MidiFile(0, 96, {good});
    std::string shortHeader = file;
    // Offset 7 is the low byte of the header length, which drops from 6 to 5.
    shortHeader[7] = 5;
    std::string wrongTrack = file;
    wrongTrack[14] = 'X';
    std::string longTrack = file;
    // The track really has 12 bytes. This makes its length 0x7F0C, far more than the file holds.
    longTrack[20] = 0x7F;
    std::string hugeTrack = file;  // only the top byte of its length is wrong
    // The length becomes 0x8000000C, a value that would turn negative in a signed comparison or
    // overflow when added to an offset.
    hugeTrack[18] = static_cast<char>(0x80);
    TrackBuilder badTempo, badStatus, noRunning, cutShort;
    badTempo.Delta(0).Bytes({0xFF, 0x51, 0x02, 0x07, 0xA1}).End();
    badStatus.Msg(0, {0xF4}).End();
    noRunning.Msg(0, {60, 100}).End();
    // The track stops after a delta time, with neither an event nor an end of track behind it.
    cutShort.Msg(0, {0x90, 60, 100}).Delta(0x7F);
    // The cut at 22 bytes in the last case keeps the RIFF header, the form name and the small
    // leading chunk, and ends exactly where the data chunk would begin.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a MIDI file", "RIFF0000WAVEfmt "},
        {"too short", "MThd"},
        {"header length below 6", shortHeader},
        {"track magic", wrongTrack},
        {"track longer than the file", longTrack},
        {"track longer than the file by its top byte", hugeTrack},
        {"tempo of 2 bytes", MidiFile(0, 96, {badTempo})},
        {"undefined status", MidiFile(0, 96, {badStatus})},
        {"running status without a status", MidiFile(0, 96, {noRunning})},
        {"track without its end", MidiFile(0, 96, {cutShort})},
        {"RMID form without data", mediatest::RmidFile(file).substr(0, 22)},
    };
    for (const Case& c : cases) {
        // Each case gets a new player, so a refused file cannot influence the next one.
        QzMidiPlayer p;
        ASSERT_TRUE(p.Ok());
        EXPECT_EQ(p.SetFileName(Write(c.bytes).c_str()), QZMIDI_BADFILE) << c.what;
        EXPECT_EQ(p.GetState(), QzMidiPlayer::NoFile) << c.what;
        EXPECT_EQ(p.Play(), QZMIDI_BADSTATE) << c.what;
    }
    QzMidiPlayer p;
    EXPECT_EQ(p.SetFileName(nullptr), QZMIDI_BADFILE);
    EXPECT_EQ(p.SetFileName((dir / "missing.mid").c_str()), QZMIDI_BADFILE);
    // The name is kept even though the file could not be loaded, so it does not prove that there
    // is a song.
    EXPECT_STREQ(p.GetFileName(), (dir / "missing.mid").c_str());
}

TEST_F(MidiPlayer, TempoMapPlacesTicksInMilliseconds) {
    TrackBuilder t;
    t.Msg(0, {0x90, 60, 100}).Tempo(480, 250000).Msg(480, {0x80, 60, 0}).End();
    QzMidiPlayer p;
    ASSERT_EQ(p.SetFileName(Write(MidiFile(0, 480, {t})).c_str()), QZMIDI_OK);
    // Closed means that a song is loaded but no stream is running. It is also the state a song
    // returns to at its end.
    EXPECT_EQ(p.GetState(), QzMidiPlayer::Closed);
    EXPECT_EQ(p.GetLength(), 960u);
    EXPECT_EQ(p.GetTimeDivision(), 480);
    EXPECT_EQ(p.TicksToMilliseconds(0), 0u);
    EXPECT_EQ(p.TicksToMilliseconds(240), 250u);
    EXPECT_EQ(p.TicksToMilliseconds(480), 500u);
    // The first 480 ticks run at the default 500000 us per quarter and take 500 ms. The next 480
    // run at 250000 us and add 250 ms, so a single factor for the whole song would be wrong.
    EXPECT_EQ(p.TicksToMilliseconds(960), 750u);
    EXPECT_EQ(p.TicksToMilliseconds(5000), 750u) << "limited to the song's length";

    TrackBuilder plain;
    plain.Msg(0, {0x90, 60, 100}).Msg(192, {0x80, 60, 0}).End();
    QzMidiPlayer q;
    ASSERT_EQ(q.SetFileName(Write(MidiFile(0, 96, {plain}), "plain.mid").c_str()), QZMIDI_OK);
    EXPECT_EQ(q.TicksToMilliseconds(96), 500u) << "500000 us per quarter without a tempo event";
}

TEST_F(MidiPlayer, SmpteDivisions) {
    struct Case {
        std::uint16_t division;
        // A division with the top bit set holds the negated frame rate in its high byte and the
        // ticks per frame in its low byte. 0xE728 is 25 * 40 = 1000 ticks a second, and 0xE250 is
        // 30 * 80 = 2400. 0xE3 stands for 29, but the drop-frame rate is counted as 30 frames: 30
        // * 40 = 1200 ticks make exactly 1000 ms.
        std::uint32_t ticks, ms;
    } cases[] = {{0xE728, 1000, 1000}, {0xE328, 1200, 1000}, {0xE250, 1200, 500}};
    for (const Case& c : cases) {
        TrackBuilder t;
        t.Msg(0, {0x90, 60, 100}).Msg(c.ticks, {0x80, 60, 0}).End();
        QzMidiPlayer p;
        ASSERT_EQ(p.SetFileName(Write(MidiFile(0, c.division, {t})).c_str()), QZMIDI_OK);
        EXPECT_EQ(p.TicksToMilliseconds(c.ticks), c.ms) << std::hex << c.division;
    }
}

TEST_F(MidiPlayer, RmidFormIsUnwrapped) {
    TrackBuilder t;
    t.Msg(0, {0x90, 60, 100}).Msg(96, {0x80, 60, 0}).End();
    QzMidiPlayer p;
    ASSERT_EQ(p.SetFileName(Write(mediatest::RmidFile(MidiFile(0, 96, {t})), "song.rmi").c_str()), QZMIDI_OK);
    EXPECT_EQ(p.GetLength(), 96u);
}

TEST_F(MidiPlayer, StateErrors) {
    QzMidiPlayer p;
    // The odd start value shows later that a successful GetPosition really writes the 0.
    std::uint32_t ticks = 99;
    EXPECT_EQ(p.GetPosition(&ticks), QZMIDI_BADSTATE);
    EXPECT_EQ(p.Pause(), QZMIDI_BADSTATE);
    EXPECT_EQ(p.Resume(), QZMIDI_BADSTATE);
    // Stop is the exception among the state errors: with nothing to stop it still succeeds, so
    // callers need not check first.
    EXPECT_EQ(p.Stop(), QZMIDI_OK);
    TrackBuilder t;
    t.Msg(0, {0x90, 60, 100}).Msg(96, {0x80, 60, 0}).End();
    ASSERT_EQ(p.SetFileName(Write(MidiFile(0, 96, {t})).c_str()), QZMIDI_OK);
    EXPECT_EQ(p.GetPosition(&ticks), QZMIDI_OK);
    EXPECT_EQ(ticks, 0u);
    EXPECT_EQ(p.Pause(), QZMIDI_BADSTATE) << "not playing";
    EXPECT_FALSE(p.IsPlaying());
}

TEST_F(MidiPlayer, SongPlaysToItsEndNotifiesTheHostOnceAndPlaysAgain) {
    // The engine has to run before the player is made, because the player takes the engine's
    // window as its notification window without being told.
    mediatest::RunningEngine engine;
    ASSERT_TRUE(engine.Ok());
    TrackBuilder conductor, a, b;
    // The tracks end at ticks 200, 150 and 200. The song's length is that of the longest, and the
    // tempo in the first track applies to the notes in the other two.
    conductor.Tempo(0, 50000).Meta(0, 0x03, "conductor").End(200);
    a.Msg(0, {0xC0, 5})
        .Msg(0, {0x90, 60, 100})
        .Msg(50, {0x80, 60, 0})
        .Msg(0, {0x90, 62, 90})
        .Msg(100, {0x80, 62, 0})
        .End();
    // The song's last tick carries the final note-offs.
    b.Msg(10, {0x91, 40, 80}).Msg(0, {0x91, 43, 80}).Msg(190, {0x81, 40, 0}).Msg(0, {0x81, 43, 0}).End();
    QzMidiPlayer p;
    EXPECT_EQ(p.GetNotificationWindow(), static_cast<void*>(engine.Window()));
    ASSERT_EQ(p.SetFileName(Write(MidiFile(1, 96, {conductor, a, b})).c_str()), QZMIDI_OK);
    EXPECT_EQ(p.GetLength(), 200u);
    // The stream keeps its own clock: a first event sent late under load is
    // followed by the rest on time, so the span is measured from the play.
    DWORD started = timeGetTime();
    ASSERT_EQ(p.Play(), QZMIDI_OK);
    EXPECT_TRUE(p.IsPlaying());
    ASSERT_TRUE(WaitState(p, QzMidiPlayer::Closed));
    EXPECT_FALSE(p.IsPlaying());
    auto entries = sink.Entries();
    int ons = 0;
    EXPECT_EQ(Unmatched(entries, &ons), 0);
    EXPECT_EQ(ons, 4);
    ASSERT_FALSE(entries.empty());
    // The program change comes first as status C0 with data 5 above it. The tempo and name events
    // before it are not sent to the sink.
    EXPECT_EQ(entries.front().message, 0x05C0u);
    EXPECT_EQ(entries.back().message & 0xF0, 0x80u);
    // 200 ticks at 50000 us per 96 ticks: about 104 ms from the play to the last.
    EXPECT_GE(entries.back().time - started, 95u);
    // Gives the end message, and a wrong second one, time to reach the queue before it is read.
    Sleep(20);
    auto posted = engine.TakeMessages();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, QZ_MIDI_SONG_END);
    // The message carries the player's address, so a host with several players can tell which song
    // ended.
    EXPECT_EQ(posted[0].wParam, reinterpret_cast<std::uintptr_t>(&p));
    EXPECT_EQ(posted[0].lParam, 1);

    // Without this the counts of the second play would include the first.
    sink.Clear();
    ASSERT_EQ(p.Play(), QZMIDI_OK);
    ASSERT_TRUE(WaitState(p, QzMidiPlayer::Closed));
    entries = sink.Entries();
    EXPECT_EQ(Unmatched(entries, &ons), 0);
    EXPECT_EQ(ons, 4) << "a new play starts from the beginning";
}

TEST_F(MidiPlayer, SystemExclusiveLargerThanABufferSpansBuffers) {
    std::vector<std::uint8_t> body(3000);
    // The values stay between 0 and 126, since a byte of 0x80 or more inside the body would read
    // as a status. The last one is replaced by F7, which closes the message.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i % 0x7F);
    body.back() = 0xF7;
    TrackBuilder t;
    t.SysEx(0, body).Msg(5, {0x90, 60, 100}).Msg(5, {0x80, 60, 0}).End();
    QzMidiPlayer p;
    ASSERT_EQ(p.SetFileName(Write(MidiFile(0, 96, {t})).c_str()), QZMIDI_OK);
    ASSERT_EQ(p.Play(), QZMIDI_OK);
    ASSERT_TRUE(WaitState(p, QzMidiPlayer::Closed));
    std::vector<std::uint8_t> joined;
    std::vector<std::size_t> parts;
    for (const auto& e : sink.Entries())
        if (!e.bytes.empty()) {
            // Only long messages carry bytes, so the two notes are passed over here.
            joined.insert(joined.end(), e.bytes.begin(), e.bytes.end());
            parts.push_back(e.bytes.size());
        }
    // Each buffer of 1024 bytes takes what its 12-byte event header leaves;
    // the F0 byte written in front counts in the first part.
    EXPECT_EQ(parts, (std::vector<std::size_t>{1012, 1012, 977}));
    // The sink must receive 3001 bytes, the body and its F0, which is 1012 + 1012 + 977. A byte
    // lost or doubled where two buffers meet would show in the comparison below.
    ASSERT_EQ(joined.size(), body.size() + 1);
    EXPECT_EQ(joined[0], 0xF0);
    EXPECT_TRUE(std::equal(body.begin(), body.end(), joined.begin() + 1));
    EXPECT_EQ(Unmatched(sink.Entries()), 0);
}

TEST_F(MidiPlayer, SkippedMetaEventsKeepTheirTime) {
    TrackBuilder t;
    // 100 ms quarter notes; a marker half a second in, then the note-off.
    t.Tempo(0, 100000).Msg(0, {0x90, 60, 100}).Meta(480, 0x06, "marker").Msg(0, {0x80, 60, 0}).End();
    QzMidiPlayer p;
    ASSERT_EQ(p.SetFileName(Write(MidiFile(0, 96, {t})).c_str()), QZMIDI_OK);
    DWORD started = timeGetTime();
    ASSERT_EQ(p.Play(), QZMIDI_OK);
    ASSERT_TRUE(WaitState(p, QzMidiPlayer::Closed));
    auto e = sink.Entries();
    // The marker is not sent, so only the two notes arrive. Its delta of 480 ticks, 500 ms at this
    // tempo, has to be added to the note-off, which would otherwise follow at once. The limit of
    // 480 ms leaves some slack.
    ASSERT_EQ(e.size(), 2u);
    EXPECT_GE(e[1].time - started, 480u);
}

TEST_F(MidiPlayer, RunningStatusRepeatsTheLastStatusWithItsDataBytes) {
    TrackBuilder t;
    // Leaving out the status repeats the last one together with its number of data bytes. After
    // C1, which takes a single byte, the lone 9 is a complete message, whereas after 90 and 80 two
    // bytes belong together.
    t.Msg(0, {0x90, 60, 100})
        .Msg(0, {64, 90})
        .Msg(5, {0xC1, 7})
        .Msg(0, {9})
        .Msg(5, {0x80, 60, 0})
        .Msg(0, {64, 0})
        .End();
    QzMidiPlayer p;
    ASSERT_EQ(p.SetFileName(Write(MidiFile(0, 96, {t})).c_str()), QZMIDI_OK);
    ASSERT_EQ(p.Play(), QZMIDI_OK);
    ASSERT_TRUE(WaitState(p, QzMidiPlayer::Closed));
    std::vector<std::uint32_t> messages;
    for (const auto& e : sink.Entries()) messages.push_back(e.message);
    // Status is lowest in each value: 0x5A4090 is 90 with key 64 and velocity 90, although the
    // file never repeated the 90 for it.
    EXPECT_EQ(messages, (std::vector<std::uint32_t>{0x643C90, 0x5A4090, 0x07C1, 0x09C1, 0x3C80, 0x4080}));
}

// Paused at once and resumed, the stream starts again and the song plays on
// to its end. The notes come a second in, so that the pause finds the song
// still playing on a loaded machine.
TEST_F(MidiPlayer, AResumedSongPlaysToItsEnd) {
    TrackBuilder t;
    // At 100 ms for 96 ticks, the 960 ticks before the first note take 1000 ms.
    t.Tempo(0, 100000)
        .Msg(960, {0x90, 60, 100})
        .Msg(10, {0x80, 60, 0})
        .Msg(0, {0x90, 61, 100})
        .Msg(10, {0x80, 61, 0})
        .End();
    QzMidiPlayer p;
    ASSERT_EQ(p.SetFileName(Write(MidiFile(0, 96, {t})).c_str()), QZMIDI_OK);
    ASSERT_EQ(p.Play(), QZMIDI_OK);
    ASSERT_EQ(p.Pause(), QZMIDI_OK);
    ASSERT_EQ(p.Resume(), QZMIDI_OK);
    ASSERT_TRUE(WaitState(p, QzMidiPlayer::Closed));
    int ons = 0;
    // Both notes must arrive complete, so nothing queued before the pause may be lost.
    EXPECT_EQ(Unmatched(sink.Entries(), &ons), 0);
    EXPECT_EQ(ons, 2);
}

TEST_F(MidiPlayer, PauseResumeAndStop) {
    mediatest::RunningEngine engine;
    ASSERT_TRUE(engine.Ok());
    TrackBuilder t;
    t.Tempo(0, 100000)
        .Msg(0, {0x90, 60, 100})
        .Msg(960, {0x80, 60, 0})
        .Msg(0, {0x90, 61, 100})
        .Msg(960, {0x80, 61, 0})
        .End();
    QzMidiPlayer p;
    ASSERT_EQ(p.SetFileName(Write(MidiFile(0, 96, {t})).c_str()), QZMIDI_OK);
    ASSERT_EQ(p.Play(), QZMIDI_OK);
    // 150 ms are about 144 ticks at this tempo. The check for more than 96 leaves 50 ms for a slow
    // start, and the first note, which ends at tick 960, is still sounding.
    Sleep(150);
    ASSERT_EQ(p.Pause(), QZMIDI_OK);
    EXPECT_EQ(p.GetState(), QzMidiPlayer::Paused);
    std::uint32_t at = 0, later = 0;
    ASSERT_EQ(p.GetPosition(&at), QZMIDI_OK);
    EXPECT_GT(at, 96u);
    Sleep(100);
    ASSERT_EQ(p.GetPosition(&later), QZMIDI_OK);
    EXPECT_EQ(at, later) << "a paused song keeps its place";
    // Pausing is not repeatable: a song that is already paused is in the wrong state for it.
    EXPECT_EQ(p.Pause(), QZMIDI_BADSTATE);
    ASSERT_EQ(p.Resume(), QZMIDI_OK);
    EXPECT_TRUE(p.IsPlaying());
    Sleep(50);
    ASSERT_EQ(p.Stop(), QZMIDI_OK);
    // About a second and a half of the song is left here, so reaching Closed within this shorter
    // limit has to come from the stop and not from the song's own end.
    ASSERT_TRUE(WaitState(p, QzMidiPlayer::Closed, 1000));
    EXPECT_EQ(Unmatched(sink.Entries()), 0) << "stopping silences the sounding note";
    Sleep(20);
    auto posted = engine.TakeMessages();
    // A stopped song notifies the host just as a finished one does, and only once. The pause and
    // the resume post nothing.
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(MidiPlayer, ANewFileReplacesAPlayingSong) {
    TrackBuilder longSong, shortSong;
    // 9600 ticks take 10 seconds at this tempo, so the song is certain to be playing when the
    // second file is loaded.
    longSong.Tempo(0, 100000).Msg(0, {0x90, 60, 100}).Msg(9600, {0x80, 60, 0}).End();
    shortSong.Msg(0, {0x90, 70, 100}).Msg(10, {0x80, 70, 0}).End();
    QzMidiPlayer p;
    ASSERT_EQ(p.SetFileName(Write(MidiFile(0, 96, {longSong}), "long.mid").c_str()), QZMIDI_OK);
    ASSERT_EQ(p.Play(), QZMIDI_OK);
    Sleep(30);
    ASSERT_EQ(p.SetFileName(Write(MidiFile(0, 96, {shortSong}), "short.mid").c_str()), QZMIDI_OK);
    EXPECT_EQ(p.GetLength(), 10u);
    // There is no wait before this check. SetFileName has to finish stopping the old song before
    // it returns, and the old note must be silenced by then too.
    EXPECT_EQ(p.GetState(), QzMidiPlayer::Closed);
    EXPECT_EQ(Unmatched(sink.Entries()), 0);
}

TEST_F(MidiPlayer, DestroyingAPreparedOrPlayingPlayerReleasesTheStream) {
    TrackBuilder t;
    t.Tempo(0, 100000).Msg(0, {0x90, 60, 100}).Msg(9600, {0x80, 60, 0}).End();
    std::string path = Write(MidiFile(0, 96, {t}));
    {
        QzMidiPlayer p;
        ASSERT_EQ(p.SetFileName(path.c_str()), QZMIDI_OK);
        ASSERT_EQ(p.Play(), QZMIDI_OK);
        Sleep(20);
    }
    EXPECT_EQ(Unmatched(sink.Entries()), 0);
}

}  // namespace
