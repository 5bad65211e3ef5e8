// DecodeAgain: the set-up, a packet, a walk of the page search and a conversion done again, as the
// decoder did them, into memory of their own.
#include "DecodeAgain.h"

#include "SoundBytes.h"
#include "TSound.h"
#include "VorbisState.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vsm {

namespace {

// Decodes one packet a second time for its CPU time alone: what comes out stays in a block local
// to Run and is thrown away.
class Packet final : public CostRedo {
  public:
    Packet(std::shared_ptr<VorbisState> state, const ogg_packet& packet)
        : state_(std::move(state)), packet_(packet),
          bytes_(packet.packet, packet.packet + std::max<long>(packet.bytes, 0)) {
        // The copied ogg_packet still points at the caller's bytes, which the decoder may reuse
        // while a redo that was cut off runs on, so it is turned to this object's own copy. The
        // vector is filled by then, as members are initialised before the body runs.
        packet_.packet = bytes_.data();
    }
    void Run() override {
        vorbis_block block{};
        if (vorbis_block_init(&state_->Dsp(), &block) != 0) return;
        // Decodes into the local block only. Without a vorbis_synthesis_blockin after it, the
        // result is not overlapped into the shared decoding state.
        vorbis_synthesis(&block, &packet_);
        vorbis_block_clear(&block);
    }

  private:
    std::shared_ptr<VorbisState> state_;
    ogg_packet packet_;
    std::vector<unsigned char> bytes_;
};

class Walk final : public CostRedo {
  public:
    Walk(std::shared_ptr<const SoundContent> content, std::shared_ptr<const ByteSource> source, uint64_t from,
         uint64_t to)
        : content_(std::move(content)), source_(std::move(source)), from_(from), to_(to) {}
    void Run() override {
        const ByteSource& source = *source_;
        const uint8_t* data = source.Data();
        std::vector<uint8_t> block(data ? 0 : SOUND_BLOCK_BYTES);
        ogg_sync_state walk{};
        ogg_sync_init(&walk);
        // An end past the source is brought back to its size, so that `to - at` below cannot wrap;
        // a start at or past the end walks nothing.
        const uint64_t to = std::min(to_, source.Size());
        for (uint64_t at = from_; at < to;) {
            const uint8_t* bytes = data ? data + at : nullptr;
            size_t n = static_cast<size_t>(std::min<uint64_t>(SOUND_FEED_BYTES, to - at));
            if (!data) {
                const uint64_t index = at / SOUND_BLOCK_BYTES, begins = index * SOUND_BLOCK_BYTES;
                // The whole block is read even when the walk starts inside it, because its
                // fingerprint covers all of it. With blocks of B bytes, at = B + 100 and to = 3B,
                // index is 1, the bytes begin 100 into the block, n is B - 100, and the next turn
                // starts at 2B.
                const size_t length =
                    static_cast<size_t>(std::min<uint64_t>(SOUND_BLOCK_BYTES, source.Size() - begins));
                if (index >= content_->blocks.size() ||
                    source.ReadAt(begins, block.data(), length) != length ||
                    Fingerprint(block.data(), length) != content_->blocks[index])
                    break;
                bytes = block.data() + (at - begins);
                n = static_cast<size_t>(std::min<uint64_t>(to, begins + length) - at);
            }
            if (!Feed(walk, bytes, n)) break;
            at += n;
        }
        ogg_sync_clear(&walk);
    }

  private:
    // Gives the page search the bytes a feed at a time, walking what it holds after each; false when
    // it could not take them.
    static bool Feed(ogg_sync_state& walk, const uint8_t* bytes, size_t n) {
        for (size_t fed = 0; fed < n;) {
            const size_t part = std::min(SOUND_FEED_BYTES, n - fed);
            char* buffer = ogg_sync_buffer(&walk, static_cast<long>(part));
            if (!buffer) return false;
            std::memcpy(buffer, bytes + fed, part);
            ogg_sync_wrote(&walk, static_cast<long>(part));
            ogg_page page;
            // A negative result means bytes were skipped and a positive one a page found, so both
            // go on; 0 means more data is needed. Draining after each part lets ogg_sync_buffer
            // reuse the space.
            while (ogg_sync_pageseek(&walk, &page) != 0) {
            }
            fed += part;
        }
        return true;
    }

    std::shared_ptr<const SoundContent> content_;
    std::shared_ptr<const ByteSource> source_;
    uint64_t from_, to_;
};

// Converts the samples where they lie, not from a copy: pcm_ stays valid only through the state
// held beside it.
class Convert final : public CostRedo {
  public:
    Convert(std::shared_ptr<VorbisState> state, float* const* pcm, int channels, int frames)
        : state_(std::move(state)), pcm_(pcm), channels_(channels), frames_(frames) {}
    void Run() override {
        // Each factor is widened before the product, which could overflow an int; 2 channels of
        // 1024 frames make 2048 samples.
        std::vector<int16_t> samples(static_cast<size_t>(channels_) * static_cast<size_t>(frames_));
        ConvertSamples(pcm_, channels_, frames_, samples.data());
    }

  private:
    std::shared_ptr<VorbisState> state_; // holds the samples
    float* const* pcm_;
    int channels_, frames_;
};

} // namespace

std::shared_ptr<CostRedo> PacketAgain(std::shared_ptr<VorbisState> state, const ogg_packet& packet) {
    return std::make_shared<Packet>(std::move(state), packet);
}

std::shared_ptr<CostRedo> WalkAgain(std::shared_ptr<const SoundContent> content,
                                    std::shared_ptr<const ByteSource> source, uint64_t from, uint64_t to) {
    return std::make_shared<Walk>(std::move(content), std::move(source), from, to);
}

std::shared_ptr<CostRedo> ConvertAgain(std::shared_ptr<VorbisState> state, float* const* pcm, int channels,
                                       int frames) {
    return std::make_shared<Convert>(std::move(state), pcm, channels, frames);
}

// Opens a fresh state from the stream and keeps it only if that succeeds. After a cut-off, Run may
// still be writing made_ on its own thread, so made_ can be read only once the redo is done.
void SetUpAgain::Run() {
    auto made = std::make_shared<VorbisState>(stream_);
    if (made->Open()) made_ = std::move(made);
}

} // namespace vsm
