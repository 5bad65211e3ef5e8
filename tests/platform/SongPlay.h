// SongPlay: sounds made as LoadSound makes them, from bytes or any source, read as a playing voice
// reads them, one buffer of 8192 frames a read, with what the reads gave and what they cost; and a
// song read as a file is whose reads cost the decoding thread what a test asks.
#pragma once

#include "platform/ByteSource.h"
#include "platform/Files.h"
#include "platform/audio/CostMeter.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"
#include "support/TestSupport.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vsm {

// A stop as a failing check names it: why the sound was stopped, as the game tells it.
inline void PrintTo(SoundStop stop, std::ostream* os) {
    *os << (stop == SoundStop::None ? "not stopped" : SoundStopText(stop));
}

} // namespace vsm

namespace vsm::test {

// The ids of the process's threads (the entries of /proc/self/task), with or without the threads of
// second measures (CostMeter), which a measure cut off leaves running at the least priority after the
// piece, the voice and the test that began it: no count of a test's is theirs.
inline std::set<int> AllProcessThreads() {
    std::set<int> ids;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error))
        ids.insert(std::atoi(it->path().filename().c_str()));
    return ids;
}
inline bool IsSecondMeasure(int id) {
    std::ifstream comm("/proc/self/task/" + std::to_string(id) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name == kSecondMeasureThread;
}
inline std::set<int> ProcessThreads() {
    std::set<int> ids = AllProcessThreads();
    std::erase_if(ids, IsSecondMeasure);
    return ids;
}
// How many threads the process runs, second measures left out.
inline int ThreadCount() {
    return static_cast<int>(ProcessThreads().size());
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

// The calling thread's CPU time, in seconds, as the decoder counts it.
inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The calling thread's scheduling policy and nice value.
inline std::pair<int, int> OwnPriority() {
    return {sched_getscheduler(0), getpriority(PRIO_PROCESS, 0)};
}

// Spends `seconds` of the calling thread's CPU time, as its own clock counts it: a machine that
// charges the thread twice what it did ends the burn sooner, and the decoder is charged the same. A
// burn stands for costly work a test puts somewhere: on a thread dropped to a lower priority while it
// burns (a second measure cut off), what it has left would cost only time nobody waits for, however
// long a busy machine makes it, and the burn ends there.
inline void BurnThreadCpu(double seconds) {
    const double until = ThreadCpuSeconds() + seconds;
    const std::pair<int, int> priority = OwnPriority();
    volatile uint64_t x = 1;
    for (double next = 0; ThreadCpuSeconds() < until;) {
        for (int i = 0; i < 10000; i++)
            x = x * 6364136223846793005ull + 1442695040888963407ull;
        if (ThreadCpuSeconds() >= next) {
            if (OwnPriority() != priority) return;
            next = ThreadCpuSeconds() + 0.001;
        }
    }
}

// A song read as a file is, a block at a time and not held in memory, whose reads cost the thread
// that makes them (the decoding thread) what `cost` says for the offset read, in seconds of its CPU
// time: a host's stall charged to it, or a song costlier than its packets are. Set `cost` before
// the song is decoded, once it has been looked at (the look's reads cost nothing).
class CostlyReads final : public ByteSource {
  public:
    explicit CostlyReads(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t offset, void* out, size_t n) const override {
        if (cost) {
            const double seconds = cost(offset);
            if (seconds > 0) BurnThreadCpu(seconds);
        }
        return MemoryBytes(bytes_.data(), bytes_.size()).ReadAt(offset, out, n);
    }
    std::function<double(uint64_t offset)> cost;

  private:
    std::vector<uint8_t> bytes_;
};

struct SongPlayed {
    int64_t bytes = 0; // of sound given
    int reads = 0;
    SoundStop stop = SoundStop::None;
    bool ended = false;
    double cpuSeconds = 0, soundSeconds = 0; // as the decoder counted them
};

// Up to `reads` reads, fewer when the decoder ends first.
inline SongPlayed PlayAsVoice(const std::shared_ptr<const TSound>& sound, int reads, bool loop = true) {
    SongPlayed played;
    SoundDecoder decoder(sound);
    if (!decoder.Ok()) {
        played.ended = true;
        return played;
    }
    std::vector<char> pcm(static_cast<size_t>(8192 * 2 * decoder.Channels()));
    for (; played.reads < reads && !decoder.Ended(); played.reads++)
        played.bytes += decoder.Read(pcm.data(), static_cast<int>(pcm.size()), loop);
    played.stop = decoder.Stopped();
    played.ended = decoder.Ended();
    played.cpuSeconds = decoder.CpuSeconds();
    played.soundSeconds = decoder.SoundSeconds();
    return played;
}

// One whole pass as the decoder gives it to a sound played once, read by buffers of `frames`.
inline std::vector<char> DecodedPass(const std::shared_ptr<const TSound>& sound, int frames = 8192) {
    std::vector<char> out;
    SoundDecoder decoder(sound);
    if (!decoder.Ok()) return out;
    std::vector<char> pcm(static_cast<size_t>(frames * 2 * decoder.Channels()));
    for (int n; (n = decoder.Read(pcm.data(), static_cast<int>(pcm.size()), false)) > 0 || !decoder.Ended();)
        out.insert(out.end(), pcm.begin(), pcm.begin() + n);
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
    SoundDecoder decoder(sound);
    std::vector<char> pcm(8192 * 4);
    while (static_cast<double>(looped.played.size()) < static_cast<double>(passBytes) * passes &&
           !decoder.Ended()) {
        const int n = decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
        looped.played.insert(looped.played.end(), pcm.begin(), pcm.begin() + n);
    }
    looped.stop = decoder.Stopped();
    return looped;
}

} // namespace vsm::test
