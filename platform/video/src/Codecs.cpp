#include "Codecs.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <new>
#include <string>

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
    std::string url;             // the one file the demuxer may open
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

// Demuxers whose files name other files to read (playlists, lists of
// files, manifests): a movie is one file, and the name that led to it is
// the only one that was checked.
constexpr const char* kReadersOfOtherFiles[] = {"hls", "concat", "dash", "imf", "webm_dash_manifest"};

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

// Whatever a demuxer opens comes through here: the movie's own file only.
int OpenOnlyTheMovie(AVFormatContext* s, AVIOContext** pb, const char* url, int flags, AVDictionary** options) {
    const auto* m = static_cast<const Movie*>(s->opaque);
    if (!m || !url || m->url != url || (flags & AVIO_FLAG_WRITE)) return AVERROR(EPERM);
    return avio_open2(pb, url, flags, &s->interrupt_callback, options);
}

// Open gives a movie it could not finish back through Close.
void Close(Movie* m);

Movie* Open(const char* path) {
    if (!path || !*path) return nullptr;
    auto* m = new (std::nothrow) Movie;
    if (!m) return nullptr;
    // The name is a file's, whatever it looks like: "file:" keeps a name
    // such as "concat:a|b" or "http:..." from choosing another protocol.
    m->url = std::string("file:") + path;
    m->format = avformat_alloc_context();
    if (!m->format) {
        Close(m);
        return nullptr;
    }
    m->format->opaque = m;
    m->format->io_open = OpenOnlyTheMovie;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", OneFileFormats().c_str(), 0);
    const int opened = avformat_open_input(&m->format, m->url.c_str(), nullptr, &options);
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
    avformat_close_input(&m->format);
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
