// DecodeAgain: the pieces of a sound's decoding done again for their second measure (CostMeter), each
// holding what it touches, so that it can run on a thread of its own and outlive its decoder.
#pragma once

#include "CostMeter.h"

#include <ogg/ogg.h>

#include <cstdint>
#include <memory>

namespace vsm {

class ByteSource;
class VorbisState;
struct VorbisStream;
struct SoundContent;

// The packet synthesized again into a block made for it and cleared after it, on the decoder's
// state. Synthesis writes the block it is given and reads the state, but for one thing: a floor of
// type 0 builds its map of a block's frames into the state the first time a block of that size is
// synthesized (taking a block in and reading samples change the rest). The redo repeats the
// synthesis the decoder has just made of the same packet, which built any such map before the
// redo's thread began, and the decoder waits for it or stops the sound: either way it changes
// nothing the decoder holds. What a floor of type 0 would break is the measure: its map's building
// is work the redo does not repeat, so the first packet of each block size would be charged less,
// and the maps are memory the state's count leaves out. The look refuses such a floor in every
// sound (ScanOgg), and a setup header it could not read to its end (OpenStream), so no decoder
// meets one. Its bytes are copied here, as libogg's hold only until the stream layer's next call.
std::shared_ptr<CostRedo> PacketAgain(std::shared_ptr<VorbisState> state, const ogg_packet& packet);

// The page search's walk over the bytes [from, to) of the content again: a file's blocks read again
// from its source into a block of the redo's own and fingerprinted, as the decoder reads them, and
// the bytes walked by a page search of its own, given them as the decoder's is. Holds the source the
// decoder reads (a song's file opened for it) until it is done.
std::shared_ptr<CostRedo> WalkAgain(std::shared_ptr<const SoundContent> content,
                                    std::shared_ptr<const ByteSource> source, uint64_t from, uint64_t to);

// The samples converted again into a buffer of the redo's own. libvorbis's samples hold until they
// are read (vorbis_synthesis_read), in the state it holds.
std::shared_ptr<CostRedo> ConvertAgain(std::shared_ptr<VorbisState> state, float* const* pcm, int channels,
                                       int frames);

// The decoder's state made anew from the stream. The decoder lets its own go first, so that no two
// are held at once, and takes this one back once the redo is done (Made).
class SetUpAgain final : public CostRedo {
  public:
    explicit SetUpAgain(std::shared_ptr<VorbisStream> stream) : stream_(std::move(stream)) {}
    void Run() override;
    // The state made and set up; null when libvorbis could not set it up. Asked only once the redo
    // is done.
    std::shared_ptr<VorbisState> Made() const { return made_; }

  private:
    std::shared_ptr<VorbisStream> stream_;
    std::shared_ptr<VorbisState> made_;
};

} // namespace vsm
