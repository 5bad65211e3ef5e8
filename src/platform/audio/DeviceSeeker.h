// DeviceSeeker: a thread beside the frame loop that closes a lost sound device and opens the
// default one, so that a sound server that accepts a connection and never answers holds up that
// thread alone.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vsm {

class AudioDevice;

// One look at a time: the thread first closes the device it was handed (the lost one: two OpenAL
// contexts must never overlap, as closing one leaves none current), then calls the opener once, and
// keeps what it found until the frame loop takes it. The frame loop's calls take only the seeker's
// own lock, never held across a close or an open, so none of them waits for the thread.
class DeviceSeeker {
  public:
    using Opener = std::function<std::unique_ptr<AudioDevice>()>;

    DeviceSeeker();
    // Never waits: a look still running ends by itself, and what it finds is closed with the state
    // it shares with the thread.
    ~DeviceSeeker();
    DeviceSeeker(const DeviceSeeker&) = delete;
    DeviceSeeker& operator=(const DeviceSeeker&) = delete;

    // Takes `lost` (null for none) for the thread to close, and has it open a device with `open`
    // (none when empty) once that is closed, as is a device found and not taken. While a look runs,
    // nothing is asked: false, and `lost` stays the caller's. When no thread starts, what was to be
    // closed is kept for the next look, and nothing is opened.
    bool Ask(std::unique_ptr<AudioDevice>& lost, Opener open);
    // The device the last look found, once; null while a look runs, or when it found none.
    std::unique_ptr<AudioDevice> Take();
    // True from an ask until the thread has closed and opened what it was asked to.
    bool Busy() const;
    // Waits until no look runs: for whoever must outlive the opener's call (a backend about to go).
    void Wait();
    // Waits until no look runs, for at most `most`; false when one still runs then.
    bool WaitFor(std::chrono::milliseconds most);

  private:
    struct State {
        mutable std::mutex mu;
        std::condition_variable ended;
        bool running = false;
        std::unique_ptr<AudioDevice> found;
        // Kept from an ask whose thread did not start.
        std::vector<std::unique_ptr<AudioDevice>> toClose;
    };
    static void Run(const std::shared_ptr<State>& state, std::vector<std::unique_ptr<AudioDevice>> close,
                    const Opener& open);

    std::shared_ptr<State> state_;
};

} // namespace vsm
