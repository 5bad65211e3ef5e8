// VorbisState: libvorbis's picture of a stream (VorbisStream), shared by a song's voices, one
// decoder's state over it, and the samples it gives as 16-bit integers.
#pragma once

#include "OggScan.h"

#include <vorbis/codec.h>

#include <cstdint>
#include <memory>

namespace vsm {

// libvorbis's picture of a stream, read from its identification and setup headers once, when the
// song is looked at, and shared by the song's voices. The comment header it wants between them is
// given an empty one: a voice has no use for the comments. The first decoder state made from it
// builds the codebooks' decoding tables into it, and every state after that finds them there: a
// voice's start builds none (a song's largest take milliseconds).
struct VorbisStream {
    vorbis_info info;
    vorbis_comment comment;
    VorbisStream();
    ~VorbisStream();
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;
};

enum class OpenResult { Ok, NotVorbis, Unplayable };

// A stream libvorbis decodes, from the layout's headers, its decoding tables built by a first state;
// `result` says why not when it is none (Unplayable: not mono or stereo, or its rate over
// MAX_SONG_RATE or 0), and a layout whose state the look could not count is none.
std::shared_ptr<VorbisStream> OpenStream(const OggLayout& layout, OpenResult& result);

// One decoder's state over a shared stream: its own synthesis and block. Held through a shared
// pointer by its decoder and by a second measure of the decoder's work (CostMeter), which may go on
// after the decoder is gone; the last of them clears it.
class VorbisState {
  public:
    explicit VorbisState(std::shared_ptr<VorbisStream> stream) : stream_(std::move(stream)) {}
    ~VorbisState();
    VorbisState(const VorbisState&) = delete;
    VorbisState& operator=(const VorbisState&) = delete;

    // Sets the state up; false when libvorbis cannot decode the stream's setup.
    bool Open();

    vorbis_info& Info() { return stream_->info; }
    const std::shared_ptr<VorbisStream>& Stream() const { return stream_; }
    vorbis_dsp_state& Dsp() { return dspState_; }
    vorbis_block& Block() { return blockState_; }

  private:
    std::shared_ptr<VorbisStream> stream_;
    vorbis_dsp_state dspState_{};
    vorbis_block blockState_{};
    bool dsp_ = false, block_ = false;
};

// Writes `frames` frames of libvorbis's samples (one array a channel) into out as interleaved 16-bit
// integers, rounded to the nearest (ties to even) and clamped; NaN as silence.
void ConvertSamples(float* const* pcm, int channels, int frames, int16_t* out);

} // namespace vsm
