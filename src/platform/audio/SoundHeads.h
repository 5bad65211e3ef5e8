// SoundHeads: the first queue of sound of each sound played once, decoded beside the game as it loads.
#pragma once

#include "OpenALLock.h"
#include "TSound.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <vector>

namespace vsm {

struct OpenALShared;

// A sound's first queue of sound (0.8 s, or all of it).
struct SoundHead {
    std::vector<char> pcm; // interleaved signed 16-bit
    int channels = 0;
    int rate = 0;
    bool whole = false; // the sound ends inside it
};

// Sounds played once and held in memory (the game's effects and voices, which must be heard from the
// frame they are asked in) have their head decoded as they load, by one thread that decodes them one
// after another and ends when none is left. A start then queues the head and plays it at once. A
// song, looped and maybe read from a player's file as it plays, is left to its voice's thread. The
// thread takes its turn on a sound as the voices' threads do (SoundVerdicts), and decodes no sound
// stopped for good.
class SoundHeads {
  public:
    // Whether the sound's head is decoded as it loads.
    static bool For(const TSound& sound);
    // The content's head; null while it is being decoded, when it could not be, or never asked for.
    const SoundHead* Of(const SoundContent* content) const;
    // Whether the content's head was asked for.
    bool Asked(const SoundContent* content) const;
    // Asks for the content's head, once; true when it was not asked for before.
    bool Ask(const std::shared_ptr<const SoundContent>& content);
    // The next content whose head is to be decoded; null when none is left.
    std::shared_ptr<const SoundContent> Next();
    // Keeps what was decoded for the content (null when it could not be).
    void Decoded(const SoundContent* content, std::shared_ptr<const SoundHead> head);
    // Lets go of the heads still to be decoded: the device closes.
    void DropToPrepare() { toPrepare_.clear(); }

    // Whether the thread that decodes heads runs, and told when it ends.
    bool preparing = false;
    std::condition_variable prepared;

  private:
    struct Entry {
        std::weak_ptr<const SoundContent> content;
        std::shared_ptr<const SoundHead> head;
    };
    std::vector<Entry> entries_;
    std::deque<std::shared_ptr<const SoundContent>> toPrepare_;
};

// Hands the content's head to be decoded, once for each content, starting the thread that decodes
// heads when it is not running; when no thread can be started, the sound is played by its voices'
// threads, as a song is.
void AskForHead(const std::shared_ptr<OpenALShared>& s, const std::shared_ptr<const SoundContent>& content)
    REQUIRES(gOpenAL);

} // namespace vsm
