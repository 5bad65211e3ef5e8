// Sounds and channels over the headless backend's logging device, the silent FreeAudio device
// and the in-memory Ogg decoder.
#include "DeviceLook.h"
#include "FakeCard.h"
#include "LoopbackAudio.h"
#include "OggClip.h"
#include "SongPlay.h"
#include "platform/Headless.h"
#include "platform/Platform.h"
#include "platform/audio/SilentAudioDevice.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>

namespace vsm {
namespace {

// A clip written to a scratch folder, loaded through LoadSound.
std::string ClipFile(const std::string& name, double seconds) {
    static const std::string dir = test::ScratchDir("audio");
    std::string path = dir + "/" + name;
    EXPECT_TRUE(test::WriteBytes(path, test::EncodeOggTone(seconds)));
    return path;
}

std::vector<std::string> Ops(const HeadlessBackendControl& hb) {
    std::vector<std::string> ops;
    for (const SoundEvent& e : hb.SoundLog())
        ops.push_back(e.op);
    return ops;
}

TEST(AudioChannels, LoadKeepsTheCompressedFileAndItsFacts) {
    auto& hb = UseHeadlessBackend();
    std::string path = ClipFile("half.ogg", 0.5);
    SoundPtr s = LoadSound(path, SOUND_LOOP);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->path, path);
    EXPECT_TRUE(s->Loops());
    EXPECT_EQ(s->channels, 1);
    EXPECT_EQ(s->rate, 22050);
    EXPECT_NEAR(s->durationMs, 500, 1);
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    ASSERT_NE(s->content, nullptr);
    EXPECT_NE(s->content->source->Data(), nullptr); // held: a small file
    EXPECT_EQ(s->content->source->Size(), static_cast<uint64_t>(f.tellg()));
    ASSERT_FALSE(hb.SoundLog().empty());
    EXPECT_EQ(hb.SoundLog().back().op, "load");
    EXPECT_EQ(hb.SoundLog().back().path, path);
}

TEST(AudioChannels, LoadRefusesMissingAndNonOggFiles) {
    UseHeadlessBackend();
    std::string dir = test::ScratchDir("audio-bad");
    std::ofstream(dir + "/text.ogg") << "not an ogg file at all";
    std::vector<uint8_t> clip = test::EncodeOggTone(0.2); // cut inside its headers below
    ASSERT_TRUE(test::WriteBytes(dir + "/cut.ogg", std::vector<uint8_t>(clip.begin(), clip.begin() + 20)));
    for (const std::string& p : {dir + "/missing.ogg", dir + "/text.ogg", dir + "/cut.ogg", dir}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(LoadSound(p), nullptr);
    }
}

TEST(AudioChannels, BackslashesInTheSoundPathBecomeSlashes) {
    UseHeadlessBackend();
    std::string path = ClipFile("slashes.ogg", 0.1);
    std::string windows = path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    EXPECT_NE(LoadSound(windows), nullptr);
}

TEST(AudioChannels, CuedChannelWaitsUntilResumedAndPlaysForTheSoundsLength) {
    auto& hb = UseHeadlessBackend();
    SoundPtr s = LoadSound(ClipFile("one.ogg", 0.5));
    ASSERT_TRUE(s);
    ChannelPtr ch = CueSound(s);
    ASSERT_TRUE(ch);
    EXPECT_EQ(ChannelPlaying(ch), 0);
    hb.AdvanceClock(1000); // time while cued does not count
    ResumeChannel(ch);
    EXPECT_EQ(ChannelPlaying(ch), 1);
    hb.AdvanceClock(300);
    PauseChannel(ch);
    EXPECT_EQ(ChannelPlaying(ch), 0);
    hb.AdvanceClock(5000);
    ResumeChannel(ch);
    hb.AdvanceClock(150);
    EXPECT_EQ(ChannelPlaying(ch), 1);
    hb.AdvanceClock(100);
    EXPECT_EQ(ChannelPlaying(ch), 0);
    EXPECT_EQ(Ops(hb), (std::vector<std::string>{"load", "cue", "resume", "pause", "resume"}));
}

TEST(AudioChannels, StoppedChannelStaysSilentAndCanTakeAnotherSound) {
    auto& hb = UseHeadlessBackend();
    SoundPtr a = LoadSound(ClipFile("a.ogg", 0.5));
    SoundPtr b = LoadSound(ClipFile("b.ogg", 0.5), SOUND_LOOP);
    ChannelPtr ch = AllocChannel();
    ASSERT_TRUE(ch);
    EXPECT_EQ(PlaySound(a, ch), ch);
    StopChannel(ch);
    ResumeChannel(ch);
    EXPECT_EQ(ChannelPlaying(ch), 0);
    EXPECT_EQ(PlaySound(b, ch), ch);
    hb.AdvanceClock(10000);
    EXPECT_EQ(ChannelPlaying(ch), 1); // b loops
    ASSERT_FALSE(hb.SoundLog().empty());
    EXPECT_EQ(hb.SoundLog().back().op, "play");
    EXPECT_EQ(hb.SoundLog().back().path, b->path);
    EXPECT_EQ(hb.SoundLog().back().channel, hb.SoundLog()[2].channel);
}

TEST(AudioChannels, NullSoundsAndChannelsDoNothing) {
    auto& hb = UseHeadlessBackend();
    EXPECT_EQ(PlaySound(nullptr), nullptr);
    EXPECT_EQ(CueSound(nullptr), nullptr);
    PauseChannel(nullptr);
    ResumeChannel(nullptr);
    StopChannel(nullptr);
    SetChannelVolume(nullptr, 1);
    EXPECT_EQ(ChannelPlaying(nullptr), 0);
    EXPECT_TRUE(hb.SoundLog().empty());
}

TEST(AudioChannels, VolumeIsClampedAtTheDevice) {
    auto& hb = UseHeadlessBackend();
    ChannelPtr ch = AllocChannel();
    const std::pair<float, float> cases[] = {{0.7f, 0.7f}, {1.7f, 1.0f}, {-0.2f, 0.0f}, {0.0f, 0.0f}};
    for (auto [asked, given] : cases) {
        SCOPED_TRACE(asked);
        SetChannelVolume(ch, asked);
        ASSERT_FALSE(hb.SoundLog().empty());
        EXPECT_EQ(hb.SoundLog().back().op, "volume");
        EXPECT_FLOAT_EQ(hb.SoundLog().back().volume, given);
    }
}

TEST(AudioChannels, DriversAreChosenByName) {
    UseHeadlessBackend();
    EXPECT_EQ(AudioDrivers(), (std::vector<std::string>{"OpenAL", "FreeAudio"}));
    EXPECT_FALSE(SetAudioDriver("DirectSound"));
    EXPECT_TRUE(SetAudioDriver("FreeAudio"));
    EXPECT_EQ(CurrentAudioDriver(), "FreeAudio");
    EXPECT_TRUE(SetAudioDriver("openal"));
    EXPECT_EQ(CurrentAudioDriver(), "OpenAL");
}

TEST(AudioChannels, ChannelsOfAClosedDeviceAreInertUntilGivenANewSound) {
    auto& hb = UseHeadlessBackend();
    SoundPtr s = LoadSound(ClipFile("inert.ogg", 0.5), SOUND_LOOP);
    ChannelPtr ch = PlaySound(s);
    ASSERT_EQ(ChannelPlaying(ch), 1);
    ASSERT_TRUE(SetAudioDriver("FreeAudio")); // closes the device the channel belonged to
    EXPECT_EQ(ChannelPlaying(ch), 0);
    StopChannel(ch);
    hb.ClearSoundLog();
    EXPECT_EQ(PlaySound(s, ch), ch);
    EXPECT_EQ(ChannelPlaying(ch), 1);
    EXPECT_EQ(Ops(hb), (std::vector<std::string>{"play"}));
}

// A channel asked to resume at the frame's end is resumed by the next Flip, after the frame is shown,
// and by nothing else (a poll of the system is no frame's end); whatever is done to it before then
// comes after the request and takes it back.
TEST(AudioChannels, AResumeAtTheFramesEndWaitsForTheNextFlipAndIsTakenBackByWhatComesFirst) {
    auto& hb = UseHeadlessBackend();
    SoundPtr song = LoadSound(ClipFile("song.ogg", 0.5), SOUND_LOOP);
    SoundPtr other = LoadSound(ClipFile("other.ogg", 0.5), SOUND_LOOP);
    ASSERT_TRUE(song && other);
    struct Case {
        const char* before; // what is done to the channel between the request and the flip
        std::function<void(ChannelPtr&)> act;
        int playingBefore; // just before the flip
        int playingAfter;
    };
    const Case cases[] = {
        {"nothing", [](ChannelPtr&) { PollSystem(); }, 0, 1},
        {"a pause", [](ChannelPtr& c) { PauseChannel(c); }, 0, 0},
        {"a stop", [](ChannelPtr& c) { StopChannel(c); }, 0, 0},
        {"another sound cued on it", [&](ChannelPtr& c) { CueSound(other, c); }, 0, 0},
        {"a resume now", [](ChannelPtr& c) { ResumeChannel(c); }, 1, 1},
        {"a second request", [](ChannelPtr& c) { ResumeChannelAtFrameEnd(c); }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        ChannelPtr ch = CueSound(song);
        ASSERT_TRUE(ch);
        ResumeChannelAtFrameEnd(ch);
        c.act(ch);
        EXPECT_EQ(ChannelPlaying(ch), c.playingBefore);
        hb.ClearSoundLog();
        Flip(-1);
        EXPECT_EQ(ChannelPlaying(ch), c.playingAfter);
        // Resumed once at the most, and only after the frame was shown.
        const std::vector<std::string> resumed = c.playingAfter && !c.playingBefore
                                                     ? std::vector<std::string>{"resume"}
                                                     : std::vector<std::string>{};
        EXPECT_EQ(Ops(hb), resumed);
        StopChannel(ch);
    }

    // A channel dropped while it waits is gone, and one of a device closed since stays inert.
    ChannelPtr dropped = CueSound(song);
    ResumeChannelAtFrameEnd(dropped);
    dropped.reset();
    ChannelPtr closed = CueSound(song);
    ResumeChannelAtFrameEnd(closed);
    ASSERT_TRUE(SetAudioDriver("FreeAudio"));
    hb.ClearSoundLog();
    Flip(-1);
    EXPECT_EQ(ChannelPlaying(closed), 0);
    EXPECT_TRUE(Ops(hb).empty());
}

// A fake clock for the silent device.
struct FakeClock {
    int64_t now = 0;
    std::function<int64_t()> Fn() {
        return [this] { return now; };
    }
};

std::shared_ptr<TSound> FakeSound(double ms, bool loop) {
    auto s = std::make_shared<TSound>();
    s->durationMs = ms;
    s->flags = loop ? SOUND_LOOP : 0;
    return s;
}

// The device a song's look found plays that song: none is opened on the game's thread, and none
// closed there, the first open's and the player's choice of the silent driver included.
TEST(AudioChannels, ALostDeviceIsToldOnceAndTheNextSongOpensOneAnew) {
    const test::LooksWaitedFor waited;
    const std::shared_ptr<test::FakeCard> owner = test::UseFakeCard();
    test::FakeCard& card = *owner;
    const SoundPtr song = LoadSound(ClipFile("song.ogg", 0.5), SOUND_LOOP);
    const SoundPtr effect = LoadSound(ClipFile("effect.ogg", 0.2));
    ASSERT_TRUE(song && effect);
    ChannelPtr music = PlaySound(song);
    ASSERT_EQ(card.opened, 1);
    EXPECT_TRUE(ChannelPlaying(music));
    auto frame = [] { return test::Printed([] { UpdateAudio(); }); };
    EXPECT_TRUE(frame().empty());

    // The card goes away: told once, however many frames see it.
    card.lost = true;
    EXPECT_EQ(frame(), std::vector<std::string>{"sound device lost"});
    EXPECT_TRUE(frame().empty());
    // An effect does not look for a device; the next song does, on the same channel, and plays on
    // silent meanwhile.
    PlaySound(effect);
    EXPECT_FALSE(LookingForSoundDevice());
    card.cardThere = false;
    music = PlaySound(song, music);
    EXPECT_EQ(CurrentAudioDriver(), "FreeAudio") << "no card: the game plays on silent";
    EXPECT_TRUE(ChannelPlaying(music));
    ASSERT_TRUE(test::LookEnded());
    EXPECT_EQ(card.tries, 2);
    card.cardThere = true;
    music = PlaySound(song, music);
    EXPECT_EQ(card.opened, 2);
    EXPECT_EQ(CurrentAudioDriver(), "OpenAL");
    EXPECT_TRUE(ChannelPlaying(music)) << "the song whose start found the device plays on it";
    // The new device goes away before the next song starts: nothing more is told, as a device that
    // opens and goes away at once would be at every song.
    card.lost = true;
    EXPECT_TRUE(frame().empty());
    music = PlaySound(song, music);
    EXPECT_EQ(card.opened, 3);
    EXPECT_EQ(CurrentAudioDriver(), "OpenAL");
    // One that played on to a song's start and then went away is told again.
    music = PlaySound(song, music);
    EXPECT_FALSE(LookingForSoundDevice());
    EXPECT_EQ(card.tries, 4);
    card.lost = true;
    EXPECT_EQ(frame(), std::vector<std::string>{"sound device lost"});
    // A driver the player chooses stands: no song opens another. The device it leaves is closed
    // beside the game too.
    ASSERT_TRUE(SetAudioDriver("FreeAudio"));
    ASSERT_TRUE(test::LookEnded());
    EXPECT_EQ(card.live, 0);
    PlaySound(song, music);
    ASSERT_TRUE(test::LookEnded());
    EXPECT_EQ(card.tries, 4);
    EXPECT_EQ(CurrentAudioDriver(), "FreeAudio");
    EXPECT_EQ(card.triedByTheGame, 0) << "a device was opened on the game's thread";
    EXPECT_EQ(card.closedByTheGame, 0) << "a device was closed on the game's thread";
    CloseAudio();
}

// The sound server is down as the game starts and comes up later: the game says so once, plays on
// silent, and each song's start (never an effect's) asks for one look for the device, until one
// opens; that song plays on it.
TEST(AudioChannels, AGameStartedWithoutADeviceSaysSoOnceAndEachSongsStartLooksForOne) {
    const test::LooksWaitedFor waited;
    const std::shared_ptr<test::FakeCard> owner = test::UseFakeCard();
    test::FakeCard& card = *owner;
    card.cardThere = false;
    EXPECT_EQ(test::Printed(test::StartUpAudio), std::vector<std::string>{"no sound device"});
    EXPECT_EQ(card.tries, 1);
    EXPECT_EQ(CurrentAudioDriver(), "FreeAudio");
    const SoundPtr song = LoadSound(ClipFile("song.ogg", 0.5), SOUND_LOOP);
    const SoundPtr effect = LoadSound(ClipFile("effect.ogg", 0.2));
    ASSERT_TRUE(song && effect);

    // No device yet: a look at each song's start, none at an effect or a frame, nothing told again.
    ChannelPtr music;
    ChannelPtr silentEffect;
    const std::vector<std::string> told = test::Printed([&] {
        for (int i = 0; i < 3; i++) {
            UpdateAudio();
            silentEffect = PlaySound(effect);
        }
        EXPECT_FALSE(LookingForSoundDevice()) << "an effect or a frame looked for a device";
        music = CueSound(song);
        ASSERT_TRUE(test::LookEnded());
        EXPECT_EQ(card.tries, 2);
        music = PlaySound(song, music);
        ASSERT_TRUE(test::LookEnded());
        EXPECT_EQ(card.tries, 3);
        UpdateAudio();
    });
    EXPECT_EQ(told, std::vector<std::string>{});
    EXPECT_EQ(CurrentAudioDriver(), "FreeAudio");
    EXPECT_TRUE(ChannelPlaying(music)) << "the song plays on the silent driver meanwhile";
    EXPECT_TRUE(ChannelPlaying(silentEffect)) << "a look that found nothing cut what the silent driver plays";

    // The server comes up: effects do not look for it; a song's look opens it, and that song plays
    // on it, and so do the effects after it.
    card.cardThere = true;
    PlaySound(effect);
    EXPECT_FALSE(LookingForSoundDevice());
    music = PlaySound(song, music);
    EXPECT_EQ(card.opened, 1);
    EXPECT_EQ(CurrentAudioDriver(), "OpenAL");
    EXPECT_TRUE(ChannelPlaying(music)) << "the song whose start found the device plays on it";
    const ChannelPtr heard = PlaySound(effect);
    EXPECT_TRUE(ChannelPlaying(heard));
    music = PlaySound(song, music);
    EXPECT_FALSE(LookingForSoundDevice()) << "a song's start looked again with a device that plays";
    EXPECT_EQ(card.tries, 4);

    // Found and then lost, it is told as any lost device is; no line tells of the looks after.
    card.lost = true;
    EXPECT_EQ(test::Printed([] { UpdateAudio(); }), std::vector<std::string>{"sound device lost"});
    card.cardThere = false;
    EXPECT_TRUE(test::Printed([&] {
                    music = PlaySound(song, music);
                    ASSERT_TRUE(test::LookEnded());
                    UpdateAudio();
                }).empty());
    EXPECT_EQ(card.tries, 5);
    EXPECT_EQ(card.triedByTheGame, 0) << "a device was opened on the game's thread";
    EXPECT_EQ(card.closedByTheGame, 0) << "a device was closed on the game's thread";
    CloseAudio();
}

// A look that does not come back (a sound server that accepts and never answers) holds up nothing
// of the game's: songs, effects and frames go on, silent, and no song's start asks for a second look
// while it runs. Once it comes back, with a device, the next song plays on it.
TEST(AudioChannels, ALookThatHangsHoldsUpNoSongAndIsAskedOnceAtATime) {
    const std::shared_ptr<test::FakeCard> owner = test::UseFakeCard();
    test::FakeCard& card = *owner;
    card.cardThere = false;
    test::StartUpAudioToItsEnd();
    const SoundPtr song = LoadSound(ClipFile("song.ogg", 0.5), SOUND_LOOP);
    const SoundPtr other = LoadSound(ClipFile("other.ogg", 0.5), SOUND_LOOP);
    const SoundPtr effect = LoadSound(ClipFile("effect.ogg", 0.2));
    ASSERT_TRUE(song && other && effect);
    card.cardThere = true;
    card.Hold();
    const auto start = std::chrono::steady_clock::now();
    ChannelPtr music = PlaySound(song);
    for (int i = 0; i < 5; i++) {
        music = PlaySound(i % 2 ? song : other, music);
        PlaySound(effect);
        UpdateAudio();
    }
    // Far above what these calls take on a busy machine, far below the hold.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << "the game's calls waited for the held open";
    ASSERT_TRUE(card.HeldOpen()) << "the song's start asked for no look";
    EXPECT_TRUE(LookingForSoundDevice());
    EXPECT_EQ(CurrentAudioDriver(), "FreeAudio");
    EXPECT_TRUE(ChannelPlaying(music));
    card.Release();
    ASSERT_TRUE(test::LookEnded());
    EXPECT_EQ(card.tries, 2) << "a song's start asked for a look while one ran";
    music = PlaySound(song, music);
    EXPECT_EQ(CurrentAudioDriver(), "OpenAL");
    EXPECT_TRUE(ChannelPlaying(music));
    CloseAudio();
}

// The silent driver, chosen by the player rather than fallen back to, stands: no song's start tries
// to open a device. Only the silent driver asked for straight after OpenAL did not open, as the
// start-up falls back, leaves the game looking for one.
TEST(AudioChannels, TheSilentDriverThePlayerChoseIsNeverLeftForADevice) {
    struct Case {
        const char* what;
        std::function<void()> start; // with no device there
        bool looks;                  // the next song's start looks for a device
    };
    const Case cases[] = {
        {"the start-up's fallback", test::StartUpAudioToItsEnd, true},
        {"the silent driver chosen after the start-up's fallback",
         [] {
             test::StartUpAudioToItsEnd();
             ASSERT_TRUE(SetAudioDriver("FreeAudio"));
         },
         false},
        {"the silent driver chosen once the game played on without OpenAL",
         [] {
             EXPECT_FALSE(SetAudioDriver("OpenAL"));
             LoadSound(ClipFile("before.ogg", 0.2));
             ASSERT_TRUE(SetAudioDriver("FreeAudio"));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<test::FakeCard> owner = test::UseFakeCard();
        test::FakeCard& card = *owner;
        card.cardThere = false;
        c.start();
        const int tries = card.tries;
        card.cardThere = true;
        const SoundPtr song = LoadSound(ClipFile("chosen.ogg", 0.5), SOUND_LOOP);
        ChannelPtr music = CueSound(song);
        ASSERT_TRUE(test::LookEnded());
        music = PlaySound(song, music);
        UpdateAudio();
        EXPECT_EQ(card.tries, c.looks ? tries + 1 : tries);
        EXPECT_EQ(CurrentAudioDriver(), c.looks ? "OpenAL" : "FreeAudio");
        CloseAudio();
    }
}

TEST(SilentAudio, PlaysForTheSoundsLengthCountingOnlyUnpausedTime) {
    FakeClock clock;
    SilentAudioDevice d(clock.Fn());
    int v = d.CreateVoice();
    d.Start(v, FakeSound(1000, false), false);
    clock.now = 600;
    d.Pause(v);
    EXPECT_FALSE(d.Playing(v));
    clock.now = 10000;
    d.Resume(v);
    clock.now = 10399;
    EXPECT_TRUE(d.Playing(v));
    clock.now = 10400;
    EXPECT_FALSE(d.Playing(v));
    d.Resume(v); // a finished sound does not come back
    EXPECT_FALSE(d.Playing(v));
}

TEST(SilentAudio, ASoundRefusedOrStoppedDoesNotPlay) {
    FakeClock clock;
    SilentAudioDevice d(clock.Fn());
    const int v = d.CreateVoice();
    auto refused = FakeSound(1000, true);
    refused->refused = true;
    d.Start(v, refused, false);
    EXPECT_FALSE(d.Playing(v));
    auto stopped = FakeSound(1000, true);
    stopped->stopped = SoundStop::NoSound;
    d.Start(v, stopped, false);
    EXPECT_FALSE(d.Playing(v));
    d.Start(v, FakeSound(1000, true), false);
    EXPECT_TRUE(d.Playing(v));
}

TEST(SilentAudio, CueLoopStopAndVolume) {
    FakeClock clock;
    SilentAudioDevice d(clock.Fn());
    int v = d.CreateVoice();
    d.Start(v, FakeSound(100, true), true);
    EXPECT_FALSE(d.Playing(v));
    d.Resume(v);
    clock.now = 100000;
    EXPECT_TRUE(d.Playing(v));
    d.Stop(v);
    d.Resume(v);
    EXPECT_FALSE(d.Playing(v));
    d.SetVolume(v, 2.5f);
    EXPECT_FLOAT_EQ(d.Volume(v), 1.0f);
    d.SetVolume(v, -1.0f);
    EXPECT_FLOAT_EQ(d.Volume(v), 0.0f);
    d.DestroyVoice(v);
    EXPECT_FALSE(d.Playing(v));
    EXPECT_FLOAT_EQ(d.Volume(v), -1.0f);
}

TEST(SoundDecoder, DecodesTheWholeClipAndLoopsBackToItsStart) {
    auto sound = test::SoundFrom(test::EncodeOggTone(0.25, 22050, 2));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->channels, 2);
    EXPECT_NEAR(sound->durationMs, 250, 1);
    const int frames = static_cast<int>(0.25 * 22050), frameBytes = 4;

    SoundDecoder once(sound);
    ASSERT_TRUE(once.Ok());
    std::vector<char> pcm(static_cast<size_t>(frames * frameBytes * 3));
    EXPECT_EQ(once.Read(pcm.data(), static_cast<int>(pcm.size()), false), frames * frameBytes);
    EXPECT_EQ(once.Read(pcm.data(), static_cast<int>(pcm.size()), false), 0);

    SoundDecoder looping(sound);
    EXPECT_EQ(looping.Read(pcm.data(), static_cast<int>(pcm.size()), true), static_cast<int>(pcm.size()));
    // The second pass repeats the first sample for sample.
    EXPECT_TRUE(
        std::equal(pcm.begin(), pcm.begin() + frames * frameBytes, pcm.begin() + frames * frameBytes));
}

TEST(SoundDecoder, AnEmptyLoopingStreamEndsInsteadOfSpinning) {
    auto sound = test::SoundFrom(test::EncodeOggTone(0.0));
    if (!sound) GTEST_SKIP() << "the encoder made no playable empty stream";
    SoundDecoder d(sound);
    char pcm[4096];
    EXPECT_EQ(d.Read(pcm, sizeof pcm, true), 0);
}

} // namespace
} // namespace vsm
