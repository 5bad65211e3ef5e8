// RecordedSound: what the game played, as OpenAL Soft's wave writer recorded it (16-bit samples,
// interleaved), and the two things the tests look for in it: where a steady noise begins, and the
// runs of near-silence that break it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vsm::test {

struct RecordedSound {
    int rate = 0;
    int channels = 0;
    size_t soundOffset = 0; // where the samples begin in the file
    std::vector<int16_t> samples;

    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    int16_t At(size_t frame, int channel) const {
        return samples[frame * static_cast<size_t>(channels) + channel];
    }
};

// A stretch of frames [from, to).
struct SoundRun {
    size_t from = 0;
    size_t to = 0;
};

// Reads a wav file of 16-bit samples (plain or extensible format). The sound is read to the end of
// the file whatever its header says: the writer fills the sizes in only as it closes. False when
// the file is not such a recording.
inline bool ReadRecording(const std::string& path, RecordedSound& out) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(file[at] | file[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(&file[8], "WAVE", 4) != 0)
        return false;
    bool format = false;
    for (size_t at = 12; at + 8 <= file.size(); at += 8 + u32(at + 4)) {
        if (std::memcmp(&file[at], "fmt ", 4) == 0 && at + 24 <= file.size()) {
            const uint32_t tag = u16(at + 8);
            out.channels = static_cast<int>(u16(at + 10));
            out.rate = static_cast<int>(u32(at + 12));
            format = (tag == 1 || tag == 0xfffe) && u16(at + 22) == 16 && out.channels > 0;
        } else if (std::memcmp(&file[at], "data", 4) == 0) {
            if (!format) return false;
            out.soundOffset = at + 8;
            const size_t frameBytes = 2 * static_cast<size_t>(out.channels);
            const size_t frames = (file.size() - out.soundOffset) / frameBytes;
            out.samples.resize(frames * static_cast<size_t>(out.channels));
            for (size_t i = 0; i < out.samples.size(); i++)
                out.samples[i] = static_cast<int16_t>(u16(out.soundOffset + 2 * i));
            return true;
        }
    }
    return false;
}

// Whether the `window` frames from `frame` sound like broadband noise on every channel: a root mean
// square of at least `loudness`, and a crossing of zero at least every fourth sample. A tune's notes
// cross zero a few times a millisecond.
inline bool NoiseAt(const RecordedSound& s, size_t frame, size_t window, double loudness) {
    if (window < 2 || frame + window > s.Frames()) return false;
    for (int c = 0; c < s.channels; c++) {
        double energy = 0;
        size_t crossings = 0;
        for (size_t i = frame; i < frame + window; i++) {
            energy += double(s.At(i, c)) * s.At(i, c);
            if (i > frame && (s.At(i, c) < 0) != (s.At(i - 1, c) < 0)) crossings++;
        }
        if (energy < loudness * loudness * double(window) || crossings * 4 < window) return false;
    }
    return true;
}

// Where the first stretch of `windows` noisy windows (NoiseAt) of `window` frames each begins, from
// `from` on; Frames() when there is none. A drum's hiss dies within a window or two.
inline size_t FirstNoise(const RecordedSound& s, size_t from, size_t window, double loudness,
                         size_t windows) {
    size_t run = 0;
    for (size_t at = from; at + window <= s.Frames(); at += window) {
        run = NoiseAt(s, at, window, loudness) ? run + 1 : 0;
        if (run == windows) return at - (windows - 1) * window;
    }
    return s.Frames();
}

// The first frame from `from` on at which some channel is at least `below` loud; Frames() when none.
// A noisy window (NoiseAt) can begin a few milliseconds before the noise in it does.
inline size_t FirstSound(const RecordedSound& s, size_t from, int below) {
    for (size_t i = from; i < s.Frames(); i++)
        for (int c = 0; c < s.channels; c++)
            if (std::abs(int(s.At(i, c))) >= below) return i;
    return s.Frames();
}

// The runs of at least `shortest` frames within [from, to) in which every sample of every channel is
// quieter than `below`.
inline std::vector<SoundRun> SilentRuns(const RecordedSound& s, size_t from, size_t to, int below,
                                        size_t shortest) {
    std::vector<SoundRun> runs;
    to = std::min(to, s.Frames());
    size_t start = from;
    for (size_t i = from; i <= to; i++) {
        bool quiet = i < to;
        for (int c = 0; quiet && c < s.channels; c++)
            quiet = std::abs(int(s.At(i, c))) < below;
        if (quiet) continue;
        if (i - start >= shortest) runs.push_back({start, i});
        start = i + 1;
    }
    return runs;
}

} // namespace vsm::test
