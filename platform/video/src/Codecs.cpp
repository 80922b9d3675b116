#include "Codecs.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "sys/regularfile.h"

namespace zvideo {

struct Movie {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scale = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    MovieInfo info{};
    int64_t startPts = 0;
    double ticksPerFrame = 1.0;  // stream time-base ticks between frames
    int nextFrame = -1;          // the frame the decoder gives next, -1 unknown
    int fd = -1;                 // the movie's file, the only one read
    AVIOContext* io = nullptr;   // the demuxer's reads of that file
};

namespace {

int DepthOf(AVPixelFormat f) {
    switch (f) {
    case AV_PIX_FMT_BGR24:
    case AV_PIX_FMT_RGB24:
        return 24;
    case AV_PIX_FMT_BGRA:
    case AV_PIX_FMT_RGBA:
    case AV_PIX_FMT_ARGB:
    case AV_PIX_FMT_ABGR:
    case AV_PIX_FMT_BGR0:
    case AV_PIX_FMT_RGB0:
        return 32;
    case AV_PIX_FMT_RGB555LE:
    case AV_PIX_FMT_BGR555LE:
        return 15;
    case AV_PIX_FMT_RGB565LE:
    case AV_PIX_FMT_BGR565LE:
        return 16;
    case AV_PIX_FMT_PAL8:
    case AV_PIX_FMT_GRAY8:
        return 8;
    default:
        return 24;  // compressed streams decode to true colour
    }
}

// Decodes packets until a frame comes out; false at the end or on error.
bool NextDecoded(Movie* m) {
    for (;;) {
        int r = avcodec_receive_frame(m->codec, m->frame);
        if (r == 0) return true;
        if (r != AVERROR(EAGAIN)) return false;
        for (;;) {
            r = av_read_frame(m->format, m->packet);
            if (r < 0) {
                avcodec_send_packet(m->codec, nullptr);  // drain
                break;
            }
            if (m->packet->stream_index == m->stream) {
                r = avcodec_send_packet(m->codec, m->packet);
                av_packet_unref(m->packet);
                if (r < 0 && r != AVERROR(EAGAIN)) return false;
                break;
            }
            av_packet_unref(m->packet);
        }
    }
}

int FrameNumber(const Movie* m, const AVFrame* f) {
    int64_t pts = f->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = f->pts;
    if (pts == AV_NOPTS_VALUE) return -1;
    return static_cast<int>(std::llround(static_cast<double>(pts - m->startPts) / m->ticksPerFrame));
}

// Demuxers that read files other than the one they are given: playlists,
// lists of files, manifests, a subtitle index (its ".sub" beside it) and
// numbered picture sequences. A movie is one file, and the name that led
// to it is the only one that was checked. The reads below reach no other
// file anyway; these are refused so that no such format even tries.
constexpr const char* kReadersOfOtherFiles[] = {"hls",    "concat", "dash", "imf", "webm_dash_manifest",
                                                "vobsub", "image2"};

// Every demuxer but those, as the demuxer option lists them.
const std::string& OneFileFormats() {
    static const std::string list = [] {
        std::string names;
        void* at = nullptr;
        while (const AVInputFormat* f = av_demuxer_iterate(&at)) {
            bool refused = false;
            for (const char* other : kReadersOfOtherFiles) refused = refused || av_match_name(other, f->name);
            if (refused) continue;
            if (!names.empty()) names += ',';
            names += f->name;
        }
        return names;
    }();
    return list;
}

// A demuxer that asks for a file by name (a segment, a reference, a
// neighbour) gets none: the movie's own file is already open.
int OpenNoOtherFile(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

int ReadMovie(void* opaque, uint8_t* buffer, int size) {
    const int fd = static_cast<Movie*>(opaque)->fd;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, static_cast<size_t>(size));
        if (n > 0) return static_cast<int>(n);
        if (n == 0) return AVERROR_EOF;
        if (errno != EINTR) return AVERROR(errno);
    }
}

int64_t SeekMovie(void* opaque, int64_t offset, int whence) {
    const int fd = static_cast<Movie*>(opaque)->fd;
    if (whence == AVSEEK_SIZE) {
        struct stat st {};
        return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

constexpr int kReadBlock = 64 * 1024;

// The demuxer's reads of the movie's file.
bool AttachFile(Movie* m, const char* path) {
    // A regular file only, never waited for: a FIFO without a writer
    // would hold the render thread for good, a device may never end.
    m->fd = zsys::OpenRegularFile(path);
    if (m->fd < 0) return false;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kReadBlock));
    if (!buffer) return false;
    m->io = avio_alloc_context(buffer, kReadBlock, 0, m, &ReadMovie, nullptr, &SeekMovie);
    if (!m->io) {
        av_free(buffer);
        return false;
    }
    return true;
}

// Open gives a movie it could not finish back through Close.
void Close(Movie* m);

Movie* Open(const char* path) {
    if (!path || !*path) return nullptr;
    auto* m = new (std::nothrow) Movie;
    if (!m) return nullptr;
    // The name is a file's, whatever it looks like ("concat:a|b",
    // "http:..."): it is opened here, and the demuxer reads that file only,
    // through `io`. It names no protocol (none is allowed), a nested reader
    // inherits that, and a file asked for by name is refused.
    m->format = avformat_alloc_context();
    if (!m->format || !AttachFile(m, path)) {
        Close(m);
        return nullptr;
    }
    m->format->pb = m->io;
    m->format->io_open = OpenNoOtherFile;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "", 0);
    av_dict_set(&options, "format_whitelist", OneFileFormats().c_str(), 0);
    // The name still tells the probe the file's extension.
    const int opened = avformat_open_input(&m->format, path, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0 || avformat_find_stream_info(m->format, nullptr) < 0) {
        Close(m);
        return nullptr;
    }
    m->stream = av_find_best_stream(m->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m->stream < 0) {
        Close(m);
        return nullptr;
    }
    AVStream* st = m->format->streams[m->stream];
    const AVCodecParameters* par = st->codecpar;
    m->info.width = par->width;
    m->info.height = par->height;
    AVRational rate = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
    m->info.frameRate = rate.num && rate.den ? av_q2d(rate) : 25.0;
    m->ticksPerFrame = 1.0 / (m->info.frameRate * av_q2d(st->time_base));
    m->startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    int64_t frames = st->nb_frames;
    if (frames <= 0 && st->duration != AV_NOPTS_VALUE)
        frames = std::llround(static_cast<double>(st->duration) / m->ticksPerFrame);
    m->info.frameCount = static_cast<int32_t>(frames);
    m->info.bitsPerPixel = DepthOf(static_cast<AVPixelFormat>(par->format));
    const int bits = m->info.bitsPerPixel == 15 ? 16 : m->info.bitsPerPixel;
    m->info.bytesPerLine = ((m->info.width * bits + 31) / 32) * 4;
    if (const AVCodec* dec = avcodec_find_decoder(par->codec_id)) {
        m->codec = avcodec_alloc_context3(dec);
        if (m->codec && (avcodec_parameters_to_context(m->codec, par) < 0 || avcodec_open2(m->codec, dec, nullptr) < 0))
            avcodec_free_context(&m->codec);
    }
    m->packet = av_packet_alloc();
    m->frame = av_frame_alloc();
    if (!m->packet || !m->frame) {
        Close(m);
        return nullptr;
    }
    m->nextFrame = 0;
    return m;
}

void Close(Movie* m) {
    if (!m) return;
    sws_freeContext(m->scale);
    av_frame_free(&m->frame);
    av_packet_free(&m->packet);
    avcodec_free_context(&m->codec);
    // A demuxer given its reads closes the format only, and a failed open
    // has freed it already: the reads and the file go here.
    avformat_close_input(&m->format);
    if (m->io) av_freep(&m->io->buffer);
    avio_context_free(&m->io);
    if (m->fd >= 0) ::close(m->fd);
    delete m;
}

bool Info(const Movie* m, MovieInfo* info) {
    if (!m || !info) return false;
    *info = m->info;
    return true;
}

bool CanDecode(const Movie* m) { return m && m->codec; }

bool Decode(Movie* m, int n, uint32_t* pixels) {
    if (!m || !m->codec || !pixels || n < 0 || n >= m->info.frameCount) return false;
    if (n != m->nextFrame) {
        const int64_t target = m->startPts + static_cast<int64_t>(std::llround(n * m->ticksPerFrame));
        if (av_seek_frame(m->format, m->stream, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
        avcodec_flush_buffers(m->codec);
    }
    for (;;) {
        if (!NextDecoded(m)) {
            m->nextFrame = -1;
            return false;
        }
        int got = FrameNumber(m, m->frame);
        if (got < 0) got = n;  // no timestamps: frames come in order
        if (got >= n) break;
        av_frame_unref(m->frame);
    }
    const int w = m->info.width, h = m->info.height;
    m->scale =
        sws_getCachedContext(m->scale, m->frame->width, m->frame->height, static_cast<AVPixelFormat>(m->frame->format),
                             w, h, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!m->scale) {
        av_frame_unref(m->frame);
        return false;
    }
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr};
    int dstStride[4] = {w * 4, 0, 0, 0};
    sws_scale(m->scale, m->frame->data, m->frame->linesize, 0, m->frame->height, dst, dstStride);
    av_frame_unref(m->frame);
    for (size_t i = 0, e = static_cast<size_t>(w) * static_cast<size_t>(h); i < e; ++i) pixels[i] |= 0xFF000000u;
    m->nextFrame = n + 1;
    return true;
}

}  // namespace
}  // namespace zvideo

extern "C" __attribute__((visibility("default"))) const zvideo::MovieCodecs* ZelkVideoCodecs() {
    static const zvideo::MovieCodecs codecs{zvideo::Open, zvideo::Close, zvideo::Info, zvideo::CanDecode,
                                            zvideo::Decode};
    return &codecs;
}
