// VorbisCallBurns: libvorbis's synthesis calls as this test executable sees them, counted, with the
// calling thread's CPU time burnt inside the calls a test chooses: a host's stall charged to the
// decoding thread at exactly that call, or, burnt in a call and in the one that does it again, work
// that costs as much each time.
#pragma once

#include <vector>

namespace vsm::test {

// The calls this executable defines in libvorbis's place, each passing on to libvorbis's own
// (libvorbis is a shared library: the decoder's calls bind to the executable's definitions first).
enum class VorbisCall { Init, Synthesis, Pcmout, Read };
// The call's name, e.g. "vorbis_synthesis_read".
const char* VorbisCallName(VorbisCall call);

// A call to burn in, by its number among the calls counted (the first is 1), and for how long.
struct CallBurn {
    long number;
    double seconds;
};

// Counts the calls of `call` from here on, on any thread, and burns the calling thread's CPU time
// inside those `burns` name, before libvorbis is called; until the next BurnInVorbisCalls or
// StopBurning.
void BurnInVorbisCalls(VorbisCall call, std::vector<CallBurn> burns);
// Burns nothing more, and counts nothing more.
void StopBurning();
// The calls of the call last given to BurnInVorbisCalls made since, and how many of them burnt.
long VorbisCallsMade();
long VorbisCallsBurnt();

} // namespace vsm::test
