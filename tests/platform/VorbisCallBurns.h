// VorbisCallBurns: libvorbis's synthesis calls and libogg's page search as this test executable sees
// them, counted, with the calling thread's CPU time burnt inside the calls a test chooses: a host's
// stall charged to the decoding thread at exactly that call, or, burnt in a call and in the one that
// does it again, work that costs as much each time. And the decoder states made over a stream and
// not yet cleared, counted.
#pragma once

#include <vorbis/codec.h>

#include <optional>
#include <vector>

namespace vsm::test {

// The calls this executable defines in libvorbis's place, each passing on to libvorbis's own
// (libvorbis is a shared library: the decoder's calls bind to the executable's definitions first).
enum class VorbisCall { Init, Synthesis, Pcmout, Read };
// The call's name, e.g. "vorbis_synthesis_read".
const char* VorbisCallName(VorbisCall call);

// A call to burn in, by its number among the calls counted (the first is 1), and for how long. A
// held call then waits, once burnt, until LetHeldCallGo, before libvorbis is called; a held
// vorbis_synthesis reads its packet's bytes then, as libvorbis will.
struct CallBurn {
    long number;
    double seconds;
    bool held = false;
};

// Counts the calls of `call` from here on, on any thread, and burns the calling thread's CPU time
// inside those `burns` name, before libvorbis is called; until the next BurnInVorbisCalls or
// StopBurning.
void BurnInVorbisCalls(VorbisCall call, std::vector<CallBurn> burns);
// Burns nothing more, and counts nothing more; lets a held call go.
void StopBurning();
// The calls of the call last given to BurnInVorbisCalls made since, and how many of them burnt.
long VorbisCallsMade();
long VorbisCallsBurnt();
// Whether a held call has burnt and waits; LetHeldCallGo lets it go on.
bool HeldCallWaits();
void LetHeldCallGo();

// What a burn of the given number did once it ended: the thread it burnt on, and how long that
// thread had waited for a core when it ended (in seconds, since the thread began); none before.
struct BurnEnded {
    int thread = 0;
    double waitedForACore = 0;
};
std::optional<BurnEnded> BurnOf(long number);

// Burns `seconds` of the calling thread's CPU time inside each ogg_sync_pageseek, on any thread, that
// returns the page of sequence number `page`, until StopBurning; counts them.
void BurnAtPage(long page, double seconds);
long PagesBurnt();

// Counts from here on the decoder states over `info` made (vorbis_synthesis_init) and not yet cleared
// (vorbis_dsp_clear), on any thread, and the most at once.
void CountVorbisStates(const vorbis_info* info);
int VorbisStatesMost();

} // namespace vsm::test
