// OggClip: encodes short Ogg Vorbis test clips in memory (a sine tone, or silence).
#pragma once

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace vsm::test {

// Encodes seconds of a sine tone of the given amplitude (0 gives silence) as Ogg Vorbis, or of white
// noise of that amplitude (the most bytes an encoder writes for a second).
// quality is the encoder's, from -0.1 (smallest) to 1 (largest).
inline std::vector<uint8_t> EncodeOggTone(double seconds, int rate = 22050, int channels = 1,
                                          double frequency = 440, double amplitude = 0.5,
                                          float quality = 0.4f, bool noise = false) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // The encoder refuses a rate, channel count or quality it has no mode for; only vi is set up
    // by then, so it alone is cleared and the caller gets an empty vector.
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    auto append = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, comments, codes;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codes);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codes);
    ogg_page page;
    // Flushing, unlike pageout, ends the page even when it is not full, so the first audio packet
    // starts on a page of its own, as Vorbis in Ogg requires.
    while (ogg_stream_flush(&os, &page))
        append(page);

    const long total = static_cast<long>(seconds * rate);
    uint32_t seed = 12345;
    auto random = [&] { // -1..1, the same every run
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, 0 to 16777215; divided by 8388608 and less 1, that runs from
        // -1 to just under 1.
        return static_cast<double>(seed >> 8) / double(1u << 23) - 1.0;
    };
    const long chunk = 1024;
    bool eos = false;
    for (long done = 0; !eos;) {
        // With 2500 samples in all, the passes take 1024, 1024 and 452, then 0, which ends the
        // input.
        long n = std::min(chunk, total - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (long i = 0; i < n; i++) {
                // Counted from the start of the clip, so the sine runs on unbroken from one chunk
                // to the next.
                double t = static_cast<double>(done + i) / rate;
                auto v = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * t));
                for (int c = 0; c < channels; c++)
                    buffer[c][i] = noise ? static_cast<float>(amplitude * random()) : v;
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            // Writing zero samples tells the encoder that the input is over, so that it marks its
            // last packet as the end of the stream.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here, since the bitrate manager hands the packets out below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (!eos && ogg_stream_pageout(&os, &page)) {
                    append(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // Whatever is still waiting for a full page goes out now, and setting eos ends the loop
        // even if no page carried the mark.
        if (n <= 0 && !eos) {
            while (ogg_stream_flush(&os, &page))
                append(page);
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    // The block and the dsp state go before vi, which the dsp state points to.
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// Writes the bytes to path; false on failure.
inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    // If the file did not open, the stream has already failed, so this writes nothing and the
    // result is false.
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

} // namespace vsm::test
