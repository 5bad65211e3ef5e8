// Audio: sounds, channels and driver selection over the installed backend's audio device.
#include "../Audio.h"

#include "../Backend.h"
#include "../Files.h"
#include "../System.h"
#include "DeviceSeeker.h"
#include "SoundDecoder.h"
#include "TSound.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace vsm {

namespace {

struct AudioGlobals {
    std::unique_ptr<AudioDevice> device;
    std::string driver;
    uint64_t serial = 0; // serial of the open device; 0 while none is open
    uint64_t lastSerial = 0;
    // The open device may wait on another process as it closes (OpenAL's, of a backend whose sound
    // does not answer at once): it is closed on the seeker's thread, never on the frame loop.
    bool closesAway = false;
    // No OpenAL device plays though one is wanted (none opened at the start, or the one open went
    // away): each song's start looks for the default one again, on the seeker's thread.
    bool reopen = false;
    // That it went away was told: not again for a device opened anew that goes away too, until one
    // has played on to a song's start.
    bool toldLost = false;
    // That no device opened was told: once, however many looks find none.
    bool toldNone = false;
    // A look the frame loop waited for outside a song's start (the start-up's) ran past its wait:
    // whether a device is there is not known yet. Told once it has ended finding none.
    bool lookUntold = false;
    // The last driver asked for was OpenAL, and it did not open: the silent driver asked for next,
    // with no device opened between, is the fallback to it and not the player's choice.
    bool fallbackDue = false;
    std::vector<int> orphans; // voices of dropped channels that were still playing
    // Channels given a looping sound: a device found while the silent one stands in for it starts
    // their songs anew (CarryTo).
    std::vector<std::weak_ptr<TChannel>> songChannels;
    // Channels to resume when the frame being drawn is shown, in the order asked.
    std::vector<std::weak_ptr<TChannel>> atFrameEnd;
    // Looks for the default device beside the frame loop once start-up is over, and closes a lost one.
    DeviceSeeker seeker;
    ~AudioGlobals();
};

// Set once the globals are gone, so channels destroyed later at exit leave them alone.
constinit bool gAudioGone = false;

AudioGlobals::~AudioGlobals() {
    atFrameEnd.clear();
    orphans.clear();
    songChannels.clear();
    device.reset();
    gAudioGone = true;
}

AudioGlobals& G() {
    static AudioGlobals g;
    return g;
}

// Takes the open device away, leaving every channel of it inert: closed here, unless it must be
// closed on the seeker's thread; that one is returned (else null).
std::unique_ptr<AudioDevice> TakeDevice() {
    AudioGlobals& g = G();
    g.atFrameEnd.clear();
    g.orphans.clear();
    std::unique_ptr<AudioDevice> device = std::move(g.device);
    if (!g.closesAway) device.reset();
    g.closesAway = false;
    g.driver.clear();
    g.serial = 0;
    return device;
}

// Closes the open device, leaving every channel of it inert; one that may wait on another process as
// it closes is handed to the seeker's thread, and not waited for.
void CloseDevice() {
    if (std::unique_ptr<AudioDevice> device = TakeDevice()) G().seeker.Close(std::move(device));
}

// Makes the device, opened for the driver named, the open one.
void Install(std::unique_ptr<AudioDevice> device, const std::string& name) {
    AudioGlobals& g = G();
    g.device = std::move(device);
    g.driver = name;
    g.serial = ++g.lastSerial;
    g.closesAway = name == "OpenAL" && !CurrentBackend().AudioAnswersAtOnce();
}

// Gives the channel a voice on the open device; false when the device has no voice left.
bool Bind(TChannel& channel);

// A looping sound the silent driver plays on a channel while a device is looked for, as it stands
// when a device is found.
struct Carried {
    ChannelPtr channel;
    SoundPtr song;
    bool paused;
    float gain;
};

// The songs the open device plays that a device taking over from it is to play: the looping sounds
// still started on live channels, paused or not.
std::vector<Carried> SongsToCarry() {
    AudioGlobals& g = G();
    std::vector<Carried> songs;
    for (const std::weak_ptr<TChannel>& w : g.songChannels) {
        const ChannelPtr channel = w.lock();
        if (!channel || !channel->song || !channel->song->Playable() || channel->device != g.serial ||
            channel->voice < 0)
            continue;
        songs.push_back({channel, channel->song, !g.device->Playing(channel->voice), channel->gain});
    }
    return songs;
}

// Starts each song on the open device, on its channel, from its beginning (the silent driver's time
// in it is not carried: a voice starts a sound at its start), paused as it was and at its gain.
void CarryTo(const std::vector<Carried>& songs) {
    AudioGlobals& g = G();
    for (const Carried& c : songs) {
        if (!Bind(*c.channel)) continue;
        g.device->Start(c.channel->voice, c.song, c.paused);
        g.device->SetVolume(c.channel->voice, c.gain);
        c.channel->gain = c.gain;
    }
}

// Installs the device the last look found, if it found one; true when it did. While the silent
// driver stood in for a device wanted, the songs it played go on on the device found, and the
// channels waiting for the frame's end still wait.
bool InstallFound() {
    AudioGlobals& g = G();
    std::unique_ptr<AudioDevice> found = g.seeker.Take();
    if (!found) return false;
    // The silent driver standing in: not one the player chose, nor a device lost (none of its
    // voices plays any more).
    const bool standIn = g.reopen && g.device && g.driver != "OpenAL";
    std::vector<Carried> songs;
    std::vector<std::weak_ptr<TChannel>> waiting;
    if (standIn) {
        songs = SongsToCarry();
        waiting = g.atFrameEnd;
    }
    CloseDevice(); // the silent one: the lost one was closed before the look
    Install(std::move(found), "OpenAL");
    g.reopen = false;
    CarryTo(songs);
    g.atFrameEnd = std::move(waiting);
    return true;
}

// What the frame loop waits for an OpenAL device it asks for outside a song's start (the start-up's,
// a driver chosen): an open that a server answers takes 7-160 ms, the process's first 14-17 ms more,
// and a start held a second by a server that never answers shows its title a second late at most.
std::chrono::milliseconds gOpenWait{1000};

// Has the seeker's thread open the default OpenAL device, the open device closed there first (two
// OpenAL contexts must not overlap: closing one would leave none current), and waits for it up to
// gOpenWait in all, a look already running waited for within it. True once a device opened and is
// installed; else none is open, and a look still running then goes on beside the game (lookUntold):
// what it finds is installed at the next frame, and that it found none is told then.
bool OpenOnTheSeeker(Backend& backend) {
    AudioGlobals& g = G();
    const auto until = std::chrono::steady_clock::now() + gOpenWait;
    const auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(until -
                                                                     std::chrono::steady_clock::now());
    };
    const auto pastTheWait = [&] {
        g.lookUntold = true;
        return false;
    };
    if (!g.seeker.WaitFor(left())) return pastTheWait();
    if (InstallFound()) return true;
    std::unique_ptr<AudioDevice> open = TakeDevice();
    if (!g.seeker.Ask(open, [&backend] { return backend.OpenAudio("OpenAL"); })) {
        g.seeker.Close(std::move(open));
        return pastTheWait();
    }
    if (!g.seeker.WaitFor(left())) return pastTheWait();
    return InstallFound();
}

// Closes the open device first: two OpenAL contexts must not overlap (closing one would leave
// no context current). For OpenAL, a device the seeker found is the one opened, and none opens while
// it still looks: that look's device would overlap this one. An OpenAL device that may wait on a
// sound server is opened on the seeker's thread, and waited for a bounded time.
bool OpenDriver(const std::string& name) {
    AudioGlobals& g = G();
    Backend& backend = CurrentBackend();
    if (name == "OpenAL") {
        if (!backend.AudioAnswersAtOnce()) return OpenOnTheSeeker(backend);
        if (g.seeker.Busy()) return false;
        if (InstallFound()) return true;
    }
    CloseDevice();
    std::unique_ptr<AudioDevice> device = backend.OpenAudio(name);
    if (!device) return false;
    Install(std::move(device), name);
    return true;
}

// No OpenAL device opened where the game asked for one: the silent driver plays, each song's start
// looks again, and the player is told once, when no look runs past its wait that may still find one.
void NoDevice() {
    AudioGlobals& g = G();
    g.reopen = true;
    if (g.toldNone || g.lookUntold) return;
    g.toldNone = true;
    Print("no sound device");
}

// The open device, opening the default driver (OpenAL, else the silent one) when none is. While no
// OpenAL device opened where one was wanted, the silent one opens at once: the songs' starts look.
AudioDevice* Device() {
    AudioGlobals& g = G();
    if (!g.device && (g.reopen || !OpenDriver("OpenAL"))) {
        NoDevice();
        OpenDriver("FreeAudio");
    }
    return g.device.get();
}

// What a song's start waits for the look it asked for: a device that answers opens in 7-160 ms
// through a sound server, and a level's screen change takes longer than this wait itself.
std::chrono::milliseconds gSongStartWait{200};

// What the program's end waits for the device's close on the seeker's thread, the saves written: a
// close that a server answers takes 10-690 ms, and one that does not would hold the window and the
// user folder's lock for libpulse's 30 s; past this, the process ends without it.
std::chrono::milliseconds gEndWait{500};

// Once the last look has ended: installs the device it found when one is wanted (true), and tells
// that a look that ran past the wait of an open asked outside a song's start found none. Never waits.
bool TakeEndedLook() {
    AudioGlobals& g = G();
    if (g.seeker.Busy()) return false;
    const bool untold = std::exchange(g.lookUntold, false);
    if (g.reopen && InstallFound()) return true;
    if (untold) NoDevice();
    return false;
}

// A device that went away (a headset pulled, the sound server restarted), or none at the start, is
// looked for again from the next song's start, so that sound comes with the device once one is
// there. The look runs on the seeker's thread, which may wait half a minute on a sound server that
// never answers, and the frame loop never waits on it for longer than a screen change takes: a
// song's start asks for one look when none runs and gives it gSongStartWait, so that a server that
// answers plays that very song; a look that takes longer goes on beside the game, and the device it
// found is taken at the next frame, the songs the silent driver played meanwhile going on on it.
// The silent driver keeps the time of what it plays; a lost device is handed to the thread to
// close, as closing it may wait on the server too. Only a song's start looks: an effect does not.
void ReopenLostDevice() {
    AudioGlobals& g = G();
    if (g.device && g.device->Lost()) g.reopen = true;
    if (!g.reopen) {
        g.toldLost = false; // sound came back, or never went
        return;
    }
    if (TakeEndedLook() || g.seeker.Busy()) return;
    std::unique_ptr<AudioDevice> lost;
    if (g.device && g.driver == "OpenAL") {
        lost = std::move(g.device);
        CloseDevice();
    }
    if (!g.device) OpenDriver("FreeAudio");
    Backend& backend = CurrentBackend();
    if (g.seeker.Ask(lost, [&backend] { return backend.OpenAudio("OpenAL"); }) &&
        g.seeker.WaitFor(gSongStartWait))
        InstallFound();
}

// Gives the channel a voice on the open device; false when the device has no voice left.
bool Bind(TChannel& channel) {
    AudioDevice* device = Device();
    if (!device) return false;
    if (channel.device == G().serial && channel.voice >= 0) return true;
    channel.voice = device->CreateVoice();
    channel.device = channel.voice >= 0 ? G().serial : 0;
    channel.gain = 1; // a new voice's
    return channel.voice >= 0;
}

// The channel's device when the channel belongs to the open one, else null.
AudioDevice* Live(const ChannelPtr& channel) {
    AudioGlobals& g = G();
    if (!channel || !g.device || channel->device != g.serial || channel->voice < 0) return nullptr;
    return g.device.get();
}

// Looks over the file opened at path (FixPath's): what voices decode, with info; null after one
// printed line when it is no song the game plays.
std::shared_ptr<const SoundContent> LoadContent(const std::string& path, std::unique_ptr<ReadOnlyFile> file,
                                                OggInfo& info) {
    std::shared_ptr<const ByteSource> source;
    if (static_cast<int64_t>(file->Size()) <= SOUND_HELD_BYTES) {
        std::vector<uint8_t> bytes(static_cast<size_t>(file->Size()));
        bytes.resize(file->ReadAt(0, bytes.data(), bytes.size()));
        source = std::make_shared<HeldBytes>(std::move(bytes));
    } else {
        source = std::move(file);
    }
    // A song's file is looked over here and then closed: each voice opens it again as it starts.
    std::shared_ptr<const SoundContent> content = LookAtSound(std::move(source), info, path);
    if (!content)
        Print(
            "sound not loaded: " + path + ": " +
            (info.fault != SongFault::None ? SongFaultText(info.fault) : "not a playable Ogg Vorbis stream"));
    return content;
}

void Take(TSound& sound, std::shared_ptr<const SoundContent> content, const OggInfo& info) {
    sound.content = std::move(content);
    sound.channels = info.channels;
    sound.rate = info.rate;
    sound.durationMs = info.durationMs;
    sound.stopped = SoundStop::None;
    sound.refused = false;
}

// A sound's file is looked at again each time the sound starts: one changed since (or whose change
// stopped a voice) is loaded anew and played if it passes, or told once and not played until it
// changes again. A file renamed over it is the new file; a file gone leaves what was loaded, which
// for a song read from its file is nothing a voice can open (told by the voice, once).
void LookAgain(TSound& sound) {
    FileStamp now;
    if (sound.path.empty() || !StampOf(sound.path, now)) return;
    if (now == sound.lookedAt && sound.stopped != SoundStop::FileChanged) {
        // The file a voice could not open is there as it was: this start's voice tries again.
        if (sound.stopped == SoundStop::Unopened) sound.stopped = SoundStop::None;
        return;
    }
    const FileStamp before = sound.lookedAt;
    sound.lookedAt = now;
    std::unique_ptr<ReadOnlyFile> file = ReadOnlyFile::Open(sound.path, MAX_SOUND_BYTES);
    if (!file) {
        sound.refused = true;
        return;
    }
    sound.lookedAt = file->Stamp();
    // The file that was loaded, holding the bytes it held then (touched, saved again unchanged, or
    // put back after a change stopped a voice): what was loaded stands. Its fingerprints are read
    // in one pass, where a look over the file would read it twice.
    if (!sound.refused && sound.content && before.device == sound.lookedAt.device &&
        before.inode == sound.lookedAt.inode && SameBytes(*sound.content, *file) && !file->Changed()) {
        sound.stopped = SoundStop::None;
        return;
    }
    OggInfo info;
    std::shared_ptr<const SoundContent> content = LoadContent(sound.path, std::move(file), info);
    if (content)
        Take(sound, std::move(content), info);
    else
        sound.refused = true;
}

// Takes the channel, and every channel gone, off the list.
void DropFrom(std::vector<std::weak_ptr<TChannel>>& channels, const ChannelPtr& channel) {
    channels.erase(std::remove_if(channels.begin(), channels.end(),
                                  [&](const std::weak_ptr<TChannel>& w) {
                                      const ChannelPtr c = w.lock();
                                      return !c || c == channel;
                                  }),
                   channels.end());
}

// Takes the channel off the list of those waiting for the frame's end: whatever is done to it now
// comes after the resume it asked for.
void NoLongerWaiting(const ChannelPtr& channel) {
    DropFrom(G().atFrameEnd, channel);
}

// Notes the channel as one whose song a device found later plays on (CarryTo).
void NoteSongChannel(const ChannelPtr& channel) {
    DropFrom(G().songChannels, channel);
    G().songChannels.push_back(channel);
}

ChannelPtr StartOn(const SoundPtr& sound, const ChannelPtr& channel, bool paused) {
    if (!sound) return nullptr;
    if (channel) {
        NoLongerWaiting(channel);
        channel->song = nullptr; // a device found by this start plays this sound, not the last
    }
    LookAgain(*sound);
    if (sound->Loops()) ReopenLostDevice();
    ChannelPtr ch = channel ? channel : AllocChannel();
    if (!ch || !Bind(*ch)) return nullptr;
    G().device->Start(ch->voice, sound, paused);
    if (sound->Loops()) {
        ch->song = sound;
        NoteSongChannel(ch);
    }
    return ch;
}

} // namespace

TChannel::~TChannel() {
    if (gAudioGone) return;
    AudioGlobals& g = G();
    if (!g.device || device != g.serial || voice < 0) return;
    if (g.device->Playing(voice))
        g.orphans.push_back(voice);
    else
        g.device->DestroyVoice(voice);
}

void UpdateAudio() {
    AudioGlobals& g = G();
    // A look that ran past its wait has ended: its device plays from this frame on.
    if (g.reopen || g.lookUntold) TakeEndedLook();
    if (!g.device) return;
    g.device->Update();
    if (g.device->Lost() && !g.toldLost) {
        g.toldLost = true;
        Print("sound device lost");
    }
    auto finished = [&](int voice) {
        if (g.device->Playing(voice)) return false;
        g.device->DestroyVoice(voice);
        return true;
    };
    g.orphans.erase(std::remove_if(g.orphans.begin(), g.orphans.end(), finished), g.orphans.end());
}

void ResumeChannelsAtFrameEnd() {
    AudioGlobals& g = G();
    for (const std::weak_ptr<TChannel>& w : g.atFrameEnd)
        if (const ChannelPtr channel = w.lock())
            if (AudioDevice* d = Live(channel)) d->Resume(channel->voice);
    g.atFrameEnd.clear();
}

void CloseAudio() {
    AudioGlobals& g = G();
    // A look calls the backend, which goes after this, and a device of it must not outlive it: the
    // open device, and what a look found or finds, are closed on the seeker's thread, waited for.
    g.seeker.Close(TakeDevice());
    g.seeker.Wait();
    // A new backend is a new machine: its sound is looked for, and told, as at a start.
    g.reopen = false;
    g.toldLost = false;
    g.toldNone = false;
    g.lookUntold = false;
    g.fallbackDue = false;
    g.songChannels.clear();
}

SoundDeviceWaits SetSoundDeviceWaits(SoundDeviceWaits waits) {
    const SoundDeviceWaits before{gSongStartWait, gOpenWait, gEndWait};
    gSongStartWait = waits.songStart;
    gOpenWait = waits.open;
    gEndWait = waits.end;
    return before;
}

bool LookingForSoundDevice() {
    return !gAudioGone && G().seeker.Busy();
}

void EndSound(int code) {
    if (gAudioGone) return;
    AudioGlobals& g = G();
    // A look already inside the sound library is not waited for; else the open device, and what the
    // last look found, are closed on the seeker's thread, which may wait on a sound server too. A
    // device that closes at once is left to the static destructors, as any other global.
    if (!g.seeker.Busy()) {
        g.seeker.Close(g.closesAway ? TakeDevice() : nullptr);
        if (g.seeker.WaitFor(gEndWait) && !g.seeker.Keeps()) return;
    }
    // Not a normal exit: the static destructors and the sound library's own exit handlers would tear
    // down what the thread is using (the library's state, its sound server connection's main loop),
    // which the language leaves undefined and which may crash or hang the end. The player's saves
    // are written by now, and the system frees the rest, the device and the user folder's lock too.
    std::fflush(nullptr);
    std::_Exit(code);
}

std::vector<std::string> AudioDrivers() {
    return {"OpenAL", "FreeAudio"};
}

bool SetAudioDriver(const std::string& name) {
    std::string wanted;
    for (const std::string& d : AudioDrivers()) {
        if (d.size() == name.size() && std::equal(d.begin(), d.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            wanted = d;
    }
    if (wanted.empty()) return false;
    AudioGlobals& g = G();
    // The start-up's fallback after OpenAL did not open leaves the game looking for a device at each
    // song's start; any other choice stands, the silent driver's too.
    const bool fallback = g.fallbackDue && !g.device && wanted == "FreeAudio";
    g.fallbackDue = false;
    if (!fallback) {
        g.reopen = false;
        g.lookUntold = false;
    }
    if (g.device && g.driver == wanted) return true;
    if (OpenDriver(wanted)) return true;
    g.fallbackDue = wanted == "OpenAL";
    NoDevice();
    return false;
}

std::string CurrentAudioDriver() {
    return G().driver;
}

SoundPtr LoadSound(const std::string& path, int flags) {
    std::string fixed = FixPath(path);
    std::unique_ptr<ReadOnlyFile> file = ReadOnlyFile::Open(fixed, MAX_SOUND_BYTES);
    if (!file) return nullptr;
    const FileStamp stamp = file->Stamp();
    OggInfo info;
    std::shared_ptr<const SoundContent> content = LoadContent(fixed, std::move(file), info);
    if (!content) return nullptr;
    auto sound = std::make_shared<TSound>();
    sound->path = fixed;
    sound->flags = flags;
    sound->lookedAt = stamp;
    Take(*sound, std::move(content), info);
    if (AudioDevice* device = Device()) device->SoundLoaded(*sound);
    return sound;
}

ChannelPtr AllocChannel() {
    auto channel = std::make_shared<TChannel>(-1, 0);
    if (!Bind(*channel)) return nullptr;
    return channel;
}

ChannelPtr CueSound(const SoundPtr& sound, const ChannelPtr& channel) {
    return StartOn(sound, channel, true);
}

ChannelPtr PlaySound(const SoundPtr& sound, const ChannelPtr& channel) {
    return StartOn(sound, channel, false);
}

void PauseChannel(const ChannelPtr& channel) {
    if (channel) NoLongerWaiting(channel);
    if (AudioDevice* d = Live(channel)) d->Pause(channel->voice);
}

void ResumeChannel(const ChannelPtr& channel) {
    if (channel) NoLongerWaiting(channel);
    if (AudioDevice* d = Live(channel)) d->Resume(channel->voice);
}

void ResumeChannelAtFrameEnd(const ChannelPtr& channel) {
    if (!Live(channel)) return;
    NoLongerWaiting(channel);
    G().atFrameEnd.push_back(channel);
}

void StopChannel(const ChannelPtr& channel) {
    if (channel) NoLongerWaiting(channel);
    if (AudioDevice* d = Live(channel)) {
        d->Stop(channel->voice);
        channel->song = nullptr;
    }
}

void SetChannelVolume(const ChannelPtr& channel, float volume) {
    if (!(volume >= 0)) volume = 0; // also NaN
    if (AudioDevice* d = Live(channel)) {
        channel->gain = std::min(volume, 1.0f);
        d->SetVolume(channel->voice, channel->gain);
    }
}

int ChannelPlaying(const ChannelPtr& channel) {
    AudioDevice* d = Live(channel);
    return d && d->Playing(channel->voice) ? 1 : 0;
}

} // namespace vsm
