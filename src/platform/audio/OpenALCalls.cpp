// OpenALCalls: the one file that calls OpenAL, each call under the device's lock and its error its own.
#include "OpenALCalls.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <type_traits>

// Every OpenAL call this file makes on a device or context that others may use at the same time
// needs the OpenAL lock: redeclared so, Clang's analysis stops the build where one is made without it,
// as it does for OpenALContext's methods. A function first called here is added to the list. Only
// the opening's calls, on a device no one else has seen yet, are left out.
#define VSM_UNDER_LOCK(f) decltype(::f) f REQUIRES(vsm::gOpenAL)
VSM_UNDER_LOCK(alcMakeContextCurrent);
VSM_UNDER_LOCK(alcDestroyContext);
VSM_UNDER_LOCK(alcCloseDevice);
VSM_UNDER_LOCK(alcGetError);
VSM_UNDER_LOCK(alcGetIntegerv);
VSM_UNDER_LOCK(alGetError);
VSM_UNDER_LOCK(alGenSources);
VSM_UNDER_LOCK(alDeleteSources);
VSM_UNDER_LOCK(alSourcei);
VSM_UNDER_LOCK(alSourcef);
VSM_UNDER_LOCK(alSource3f);
VSM_UNDER_LOCK(alGetSourcei);
VSM_UNDER_LOCK(alGenBuffers);
VSM_UNDER_LOCK(alDeleteBuffers);
VSM_UNDER_LOCK(alBufferData);
VSM_UNDER_LOCK(alSourceQueueBuffers);
VSM_UNDER_LOCK(alSourceUnqueueBuffers);
VSM_UNDER_LOCK(alSourceRewind);
VSM_UNDER_LOCK(alSourcePlay);
VSM_UNDER_LOCK(alSourcePause);
#undef VSM_UNDER_LOCK

namespace vsm {

static_assert(std::is_same_v<ALName, ALuint> && std::is_same_v<ALError, ALenum>);
static_assert(std::is_trivially_destructible_v<std::mutex>);

constinit OpenALMutex gOpenAL;

struct OpenALContext::Handles {
    ALCdevice* device = nullptr; // null once closed
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr; // on a loopback device
};

OpenALContext::OpenALContext(std::unique_ptr<Handles> handles)
    : handles_(std::move(handles)), loopback_(handles_->render != nullptr) {}

namespace {

// Lets go of a device that did not open whole, and of the context made on it if one was: no one else
// has seen either, so no call of another's can meet them, and the lock is not held through the
// backend's close.
void DropUnseen(ALCdevice* device, ALCcontext* context) NO_THREAD_SAFETY_ANALYSIS {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
}

// Makes a context on the device, current, with the attributes given and no effect sends; null (the
// device closed) when it cannot.
ALCcontext* MakeContext(ALCdevice* device, std::vector<ALCint> attributes) EXCLUDES(gOpenAL) {
    // No effect sends: the game mixes plain sounds, and OpenAL Soft makes its 256 voices at once
    // with room for every send (0.75 MB for the default two). The sources cannot be fewer: the
    // voices are made whatever ALC_MONO_SOURCES or the "sources" setting ask.
    attributes.insert(attributes.end(), {ALC_MAX_AUXILIARY_SENDS, 0, 0});
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (context) {
        // The current context is the process's: every call is made on it, another device's too.
        const OpenALHold hold(gOpenAL);
        if (alcMakeContextCurrent(context)) return context;
    }
    DropUnseen(device, context);
    return nullptr;
}

} // namespace

const char* ALErrorText(ALError error) {
    switch (error) {
    case AL_INVALID_NAME:
        return "invalid name";
    case AL_INVALID_VALUE:
        return "invalid value";
    case AL_INVALID_ENUM:
        return "invalid enum";
    case AL_INVALID_OPERATION:
        return "invalid operation";
    case AL_OUT_OF_MEMORY:
        return "out of memory";
    }
    return "unknown error";
}

// Opening makes no call on a context another device may hold, so it needs no lock until the
// context it made is made current.
std::unique_ptr<OpenALContext> OpenALContext::Open() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return nullptr;
    ALCcontext* context = MakeContext(device, {});
    if (!context) return nullptr;
    return std::unique_ptr<OpenALContext>(
        new OpenALContext(std::make_unique<Handles>(Handles{device, context, nullptr})));
}

std::unique_ptr<OpenALContext> OpenALContext::OpenLoopback(int rate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !render) return nullptr;
    ALCdevice* device = open(nullptr);
    if (!device) return nullptr;
    if (!supported(device, rate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
        DropUnseen(device, nullptr);
        return nullptr;
    }
    ALCcontext* context = MakeContext(device, {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                               ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, rate});
    if (!context) return nullptr;
    return std::unique_ptr<OpenALContext>(
        new OpenALContext(std::make_unique<Handles>(Handles{device, context, render})));
}

OpenALContext::~OpenALContext() {
    HoldAndClose();
}

void OpenALContext::HoldAndClose() {
    const OpenALHold hold(gOpenAL);
    Close();
}

bool OpenALContext::IsOpen() const {
    return handles_->device != nullptr;
}

void OpenALContext::MakeCurrent() {
    if (handles_->context) alcMakeContextCurrent(handles_->context);
}

void OpenALContext::Close() {
    Handles& h = *handles_;
    if (!h.device) return;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(h.context);
    alcCloseDevice(h.device);
    h.device = nullptr;
    h.context = nullptr;
}

bool OpenALContext::Connected() {
    ALCdevice* device = handles_->device;
    if (!device) return false;
    ALCint connected = ALC_TRUE;
    alcGetError(device);
    alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
    // A library without the query leaves it as it was: connected.
    alcGetError(device);
    return connected != ALC_FALSE;
}

void OpenALContext::Render(int16_t* out, int frames) {
    const Handles& h = *handles_;
    if (h.device && h.render && frames > 0) h.render(h.device, out, frames);
}

ALName OpenALContext::MakeSource() {
    if (!IsOpen()) return 0;
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    alGetError();
    return source;
}

bool OpenALContext::MakeBuffers(int n, std::vector<ALName>& out) {
    if (!IsOpen() || n <= 0) return n == 0;
    std::vector<ALuint> made(static_cast<size_t>(n));
    alGetError();
    alGenBuffers(n, made.data());
    if (alGetError() != AL_NO_ERROR) return false;
    out.insert(out.end(), made.begin(), made.end());
    return true;
}

void OpenALContext::Delete(ALName source, const std::vector<ALName>& buffers) {
    if (!IsOpen()) return;
    alGetError();
    alDeleteSources(1, &source);
    alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
    alGetError();
}

ALError OpenALContext::Queue(ALName source, ALName buffer, int channels, const void* pcm, int bytes,
                             int rate) {
    if (!IsOpen()) return AL_INVALID_OPERATION;
    alGetError();
    alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm, bytes, rate);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) return error;
    alSourceQueueBuffers(source, 1, &buffer);
    return alGetError();
}

ALName OpenALContext::Unqueue(ALName source) {
    if (!IsOpen()) return 0;
    ALuint buffer = 0;
    alGetError();
    alSourceUnqueueBuffers(source, 1, &buffer);
    return alGetError() == AL_NO_ERROR ? buffer : 0;
}

void OpenALContext::Rewind(ALName source) {
    if (!IsOpen()) return;
    alGetError();
    alSourceRewind(source);
    alSourcei(source, AL_BUFFER, 0);
    alGetError();
}

bool OpenALContext::Play(ALName source) {
    if (!IsOpen()) return false;
    alGetError();
    alSourcePlay(source);
    alGetError();
    return State(source) == SourceState::Playing;
}

void OpenALContext::Pause(ALName source) {
    if (!IsOpen()) return;
    alGetError();
    alSourcePause(source);
    alGetError();
}

void OpenALContext::SetGain(ALName source, float gain) {
    if (!IsOpen()) return;
    alGetError();
    alSourcef(source, AL_GAIN, gain);
    alGetError();
}

namespace {

// The source's integer property; `otherwise` when OpenAL refuses the query.
ALint SourceInt(ALuint source, ALenum property, ALint otherwise) REQUIRES(gOpenAL) {
    ALint value = otherwise;
    alGetError();
    alGetSourcei(source, property, &value);
    return alGetError() == AL_NO_ERROR ? value : otherwise;
}

} // namespace

SourceState OpenALContext::State(ALName source) {
    if (!IsOpen()) return SourceState::Stopped;
    switch (SourceInt(source, AL_SOURCE_STATE, AL_STOPPED)) {
    case AL_INITIAL:
        return SourceState::Initial;
    case AL_PLAYING:
        return SourceState::Playing;
    case AL_PAUSED:
        return SourceState::Paused;
    }
    return SourceState::Stopped;
}

int OpenALContext::Queued(ALName source) {
    return IsOpen() ? SourceInt(source, AL_BUFFERS_QUEUED, 0) : 0;
}

int OpenALContext::Processed(ALName source) {
    return IsOpen() ? SourceInt(source, AL_BUFFERS_PROCESSED, 0) : 0;
}

} // namespace vsm
