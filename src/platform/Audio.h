// Audio: sounds, channels and the output driver. Silent when no device opens.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vsm {

class TSound;
class TChannel;
using SoundPtr = std::shared_ptr<TSound>;
using ChannelPtr = std::shared_ptr<TChannel>;

constexpr int SOUND_LOOP = 1;

// Names of the drivers offered: "OpenAL" and "FreeAudio" (the silent software fallback).
std::vector<std::string> AudioDrivers();
// Selects the driver; "OpenAL" fails (false) when no device opens; the fallback always works.
// An OpenAL device is opened beside the game and waited for a second at most: one that takes longer
// fails here as one that does not open does, and plays from the frame after it opens. That no device
// opened is told once ("no sound device"), when the open has ended finding none, and each song's
// start looks for one again, through the fallback asked for right after too; the silent driver
// chosen otherwise stands.
bool SetAudioDriver(const std::string& name);
std::string CurrentAudioDriver();

// Loads an Ogg Vorbis file (kept compressed, decoded while it plays); null on failure. A file that
// is there but not loaded is told in one printed line: anything but a regular file of at most
// MAX_SOUND_BYTES, no playable Ogg Vorbis stream, or one over the limits of ScanOgg. A missing file
// is not: its caller knows whether that is a fault.
// flags: SOUND_LOOP to loop.
SoundPtr LoadSound(const std::string& path, int flags = 0);
ChannelPtr AllocChannel();
// Puts the sound on the channel (a new one when null) paused; returns the channel.
ChannelPtr CueSound(const SoundPtr& sound, const ChannelPtr& channel = nullptr);
// Starts the sound on the channel (a new one when null); returns the channel. Null sound: null.
ChannelPtr PlaySound(const SoundPtr& sound, const ChannelPtr& channel = nullptr);
void PauseChannel(const ChannelPtr& channel);
void ResumeChannel(const ChannelPtr& channel);
// Resumes the paused or cued channel when the frame being drawn is shown (at the next Flip), not
// now: a song asked for while its screen still loads begins with the screen's first frame, its
// queue full, however long the loading after the ask takes. Pausing, resuming, stopping or
// starting a sound on the channel before then takes the request back.
void ResumeChannelAtFrameEnd(const ChannelPtr& channel);
void StopChannel(const ChannelPtr& channel);
// Linear gain, clamped to 0..1 at the device.
void SetChannelVolume(const ChannelPtr& channel, float volume);
// 1 while the channel plays (not paused, not finished).
int ChannelPlaying(const ChannelPtr& channel);

} // namespace vsm
