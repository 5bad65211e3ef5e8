// VorbisState: libvorbis's stream and a decoder's state over it, set up through libvorbis's own
// calls, and its samples converted to 16-bit.
#include "VorbisState.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <cmath>

namespace vsm {

namespace {

bool PlayableLayout(const vorbis_info& vi) {
    return vi.channels >= 1 && vi.channels <= 2 && vi.rate > 0 && vi.rate <= MAX_SONG_RATE;
}

// Reads the headers into the stream.
OpenResult OpenHeaders(VorbisStream& stream, const OggLayout& layout) {
    static const uint8_t kEmptyComments[] = {3, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    auto header = [&](const uint8_t* bytes, size_t size, int number) {
        ogg_packet packet{};
        packet.packet = const_cast<unsigned char*>(bytes);
        packet.bytes = static_cast<long>(size);
        packet.b_o_s = number == 0;
        packet.packetno = number;
        return vorbis_synthesis_headerin(&stream.info, &stream.comment, &packet) == 0;
    };
    if (layout.id.empty() || !header(layout.id.data(), layout.id.size(), 0)) return OpenResult::NotVorbis;
    if (!PlayableLayout(stream.info)) return OpenResult::Unplayable;
    if (!header(kEmptyComments, sizeof kEmptyComments, 1) ||
        !header(layout.setup.data(), layout.setup.size(), 2))
        return OpenResult::NotVorbis;
    return OpenResult::Ok;
}

// Samples as 16-bit integers, rounded to the nearest (ties to even, as the FPU rounds) and clamped.
inline int16_t ToSample(float v) {
    v *= 32768.f;
    if (!(v > -32768.f)) return v != v ? 0 : -32768; // also NaN, as silence
    if (v >= 32767.f) return 32767;
#if defined(__SSE__)
    return static_cast<int16_t>(_mm_cvtss_si32(_mm_set_ss(v)));
#else
    return static_cast<int16_t>(std::lrintf(v));
#endif
}

} // namespace

VorbisStream::VorbisStream() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
}

VorbisStream::~VorbisStream() {
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
}

std::shared_ptr<VorbisStream> OpenStream(const OggLayout& layout, OpenResult& result) {
    auto stream = std::make_shared<VorbisStream>();
    result = OpenHeaders(*stream, layout);
    if (result != OpenResult::Ok) return stream;
    // A state the look could not count is memory no voice can bound.
    if (layout.stateBytes == 0) {
        result = OpenResult::NotVorbis;
        return stream;
    }
    if (!VorbisState(stream).Open()) result = OpenResult::NotVorbis;
    return stream;
}

VorbisState::~VorbisState() {
    if (block_) vorbis_block_clear(&blockState_);
    if (dsp_) vorbis_dsp_clear(&dspState_);
}

bool VorbisState::Open() {
    if (vorbis_synthesis_init(&dspState_, &stream_->info) != 0) return false;
    dsp_ = true;
    if (vorbis_block_init(&dspState_, &blockState_) != 0) return false;
    block_ = true;
    return true;
}

void ConvertSamples(float* const* pcm, int channels, int frames, int16_t* out) {
    for (int c = 0; c < channels; c++) {
        const float* from = pcm[c];
        int16_t* to = out + c;
        for (int i = 0; i < frames; i++, to += channels)
            *to = ToSample(from[i]);
    }
}

} // namespace vsm
