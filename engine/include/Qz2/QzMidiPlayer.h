// The MIDI player of a MIDI sound: reads a standard MIDI file (plain or in a
// RIFF "RMID" form), builds its tempo map and plays it through a MIDI
// stream, refilling the stream's buffers from the stream's completion
// callback. At the end of the song the stream is closed and message 1044
// (player, 1) is posted to the engine's main window.
//
// The completion callback runs on the stream's thread: every field it
// touches is guarded by the player's lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

struct MIDIHDR;
struct HMIDISTRM__;

// Results: multimedia error numbers.
enum : int {
    QZMIDI_OK = 0,
    QZMIDI_NOMEM = 264,
    QZMIDI_BADSTATE = 274,
    QZMIDI_DEVICE = 276,
    QZMIDI_BADFILE = 296,
};

// Window message posted to the main window when a song has ended.
constexpr unsigned QZ_MIDI_SONG_END = 1044;

class QzMidiPlayer {
public:
    enum State : int {
        NoFile = 0,
        Closed = 1,  // file open, stream closed
        Preparing = 2,
        Prepared = 3,
        Playing = 4,
        Paused = 5,
        Stopping = 6,
        Resetting = 7,
    };

    QzMidiPlayer();
    ~QzMidiPlayer();
    QzMidiPlayer(const QzMidiPlayer&) = delete;
    QzMidiPlayer& operator=(const QzMidiPlayer&) = delete;

    // False when the stream buffers could not be allocated.
    bool Ok() const { return block_ != nullptr; }

    // Stores the name and opens the file. A player that has a song already
    // stops and closes it first.
    int SetFileName(const char* name);
    const char* GetFileName() const { return fileName_; }

    int Play();
    int Pause();
    int Resume();
    int Stop();
    // Current position in ticks.
    int GetPosition(std::uint32_t* ticks);
    // Milliseconds of a tick of the song (limited to its length).
    std::uint32_t TicksToMilliseconds(std::uint32_t ticks);

    int GetState();
    bool IsPlaying() { return GetState() == Playing; }
    std::uint32_t GetLength() const { return length_; }
    std::uint16_t GetFormat() const { return format_; }
    std::uint16_t GetTimeDivision() const { return division_; }
    int GetLastStopError() const { return lastStopError_; }

    // The window receiving the end message: the engine's main window at
    // construction.
    void* GetNotificationWindow() const { return window_; }

    struct Song;
    // Called by the stream when it hands a buffer back.
    void OnBufferDone(MIDIHDR* header);

private:
    int Open();
    int Prepare(std::unique_lock<std::mutex>& lock);
    void WaitForBuffers(std::unique_lock<std::mutex>& lock);
    void CloseSong(std::unique_lock<std::mutex>& lock);
    int QueueLocked(MIDIHDR* header);

    static constexpr int kBufferCount = 4;
    static constexpr int kBufferSize = 1024;

    std::mutex lock_;
    std::condition_variable idle_;
    char* fileName_ = nullptr;
    void* window_ = nullptr;
    int state_ = NoFile;
    std::uint32_t length_ = 0;
    std::uint16_t format_ = 0;
    std::uint16_t division_ = 0;
    int lastStopError_ = 0;
    Song* song_ = nullptr;
    HMIDISTRM__* stream_ = nullptr;
    unsigned char* block_ = nullptr;
    MIDIHDR* free_ = nullptr;
    MIDIHDR* first_ = nullptr;
    std::uint32_t firstSize_ = 0;
    int queued_ = 0;
    std::uint32_t startTick_ = 0;
    std::uint32_t endTick_ = 0;
    std::uint32_t flags_ = 0;  // 1 end of data reached, 4 stop requested
};
