// SongPlay: sounds made as LoadSound makes them, from bytes or any source, read as a playing voice
// reads them, one buffer of 8192 frames a read, with what the reads gave and the most any one of
// them cost.
#pragma once

#include "platform/ByteSource.h"
#include "platform/Files.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vsm::test {

// The ids of the process's threads: the entries of /proc/self/task.
inline std::set<int> ProcessThreads() {
    std::set<int> ids;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error))
        ids.insert(std::atoi(it->path().filename().c_str()));
    return ids;
}

// A sound looked over as LoadSound looks at a file, from the source given; null when refused.
inline std::shared_ptr<TSound> SoundFrom(std::shared_ptr<const ByteSource> source, int flags = SOUND_LOOP) {
    OggInfo info;
    std::shared_ptr<const SoundContent> content = LookAtSound(std::move(source), info);
    if (!content) return nullptr;
    auto sound = std::make_shared<TSound>();
    sound->content = std::move(content);
    sound->flags = flags;
    sound->channels = info.channels;
    sound->rate = info.rate;
    sound->durationMs = info.durationMs;
    return sound;
}

inline std::shared_ptr<TSound> SoundFrom(std::vector<uint8_t> bytes, int flags = SOUND_LOOP) {
    return SoundFrom(std::make_shared<HeldBytes>(std::move(bytes)), flags);
}

// A song in memory that counts the bytes taken from it.
class CountedBytes final : public ByteSource {
  public:
    explicit CountedBytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t offset, void* out, size_t n) const override {
        const size_t got = MemoryBytes(bytes_.data(), bytes_.size()).ReadAt(offset, out, n);
        taken += got;
        return got;
    }
    const uint8_t* Data() const override { return bytes_.data(); }
    mutable uint64_t taken = 0;

  private:
    std::vector<uint8_t> bytes_;
};

// One of the hand-made songs of tests/platform/songs (README.md there says what each is), as its
// file holds it; empty when it cannot be read.
inline std::vector<uint8_t> HandMadeSong(const std::string& name) {
    return LoadFileBytes(SourceDir() + "/tests/platform/songs/" + name, MAX_SOUND_BYTES)
        .value_or(std::vector<uint8_t>{});
}

// The host of these machines can stop the virtual CPU a thread runs on, and the guest's kernel
// counts the stop as the thread's own CPU time (the steal column of /proc/stat stays 0: it is never
// told). A cheap song being decoded as the host stops the CPU for longer than the decoder's credit
// is then stopped as too costly: seen once in CI, 96 kHz stereo noise that takes half a percent of
// a core here. Where a test checks what a song decodes to, or that a cheap song plays on, a song
// so stopped is decoded once more, and the run says so; a song that costs what it was charged is
// stopped again. `decode` starts from a new decoder each time and returns its stop.
template <typename Decode> void DecodedOnceMoreIfStoppedAsCostly(Decode decode) {
    if (decode() != SoundStop::Costly) return;
    std::printf("stopped as too costly; decoded once more, in case the host stopped the CPU\n");
    decode();
}

struct SongPlayed {
    int64_t bytes = 0; // of sound given
    int reads = 0;
    SoundStop stop = SoundStop::None;
    bool ended = false;
    double cpuSeconds = 0, soundSeconds = 0; // as the decoder counted them
};

// Up to `reads` reads, fewer when the decoder ends first; for a cheap song, which is never stopped
// as too costly for what its host took.
inline SongPlayed PlayAsVoice(const std::shared_ptr<const TSound>& sound, int reads, bool loop = true) {
    SongPlayed played;
    DecodedOnceMoreIfStoppedAsCostly([&] {
        played = {};
        SoundDecoder decoder(sound);
        if (!decoder.Ok()) {
            played.ended = true;
            return SoundStop::None;
        }
        std::vector<char> pcm(static_cast<size_t>(8192 * 2 * decoder.Channels()));
        for (; played.reads < reads && !decoder.Ended(); played.reads++)
            played.bytes += decoder.Read(pcm.data(), static_cast<int>(pcm.size()), loop);
        played.stop = decoder.Stopped();
        played.ended = decoder.Ended();
        played.cpuSeconds = decoder.CpuSeconds();
        played.soundSeconds = decoder.SoundSeconds();
        return played.stop;
    });
    return played;
}

// One whole pass as the decoder gives it to a sound played once, read by buffers of `frames`.
inline std::vector<char> DecodedPass(const std::shared_ptr<const TSound>& sound, int frames = 8192) {
    std::vector<char> out;
    DecodedOnceMoreIfStoppedAsCostly([&] {
        out.clear();
        SoundDecoder decoder(sound);
        if (!decoder.Ok()) return SoundStop::None;
        std::vector<char> pcm(static_cast<size_t>(frames * 2 * decoder.Channels()));
        for (int n;
             (n = decoder.Read(pcm.data(), static_cast<int>(pcm.size()), false)) > 0 || !decoder.Ended();)
            out.insert(out.end(), pcm.begin(), pcm.begin() + n);
        return decoder.Stopped();
    });
    return out;
}

// The song looped for `passes` of `passBytes` each (less when its decoder ends first), read by
// buffers of 32 KB, and why its decoder stopped it, if it did.
struct Looped {
    std::vector<char> played;
    SoundStop stop = SoundStop::None;
};
inline Looped LoopedPasses(const std::shared_ptr<const TSound>& sound, size_t passBytes, double passes) {
    Looped looped;
    DecodedOnceMoreIfStoppedAsCostly([&] {
        looped = {};
        SoundDecoder decoder(sound);
        std::vector<char> pcm(8192 * 4);
        while (static_cast<double>(looped.played.size()) < static_cast<double>(passBytes) * passes &&
               !decoder.Ended()) {
            const int n = decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
            looped.played.insert(looped.played.end(), pcm.begin(), pcm.begin() + n);
        }
        looped.stop = decoder.Stopped();
        return looped.stop;
    });
    return looped;
}

} // namespace vsm::test
