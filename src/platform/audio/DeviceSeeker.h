// DeviceSeeker: a thread beside the frame loop that closes sound devices and opens the default one,
// so that a sound server that accepts a connection and never answers holds up that thread alone.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vsm {

class AudioDevice;

// One look at a time: the thread first closes the devices it was handed (two OpenAL contexts must
// never overlap, as closing one leaves none current), then calls the opener once, and keeps what it
// found until the frame loop takes it. The frame loop's calls take only the seeker's own lock, never
// held across a close or an open, so none of them waits for the thread unless it says so.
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
    // Hands `device` (null for none) to the thread to close, with the device the last look found and
    // not taken and whatever a look running now finds; never waits. A look running closes them
    // before it ends; else a thread is started for them alone, when there is anything to close. When
    // no thread starts, they are kept for the next look.
    void Close(std::unique_ptr<AudioDevice> device);
    // The device the last look found, once; null while a look runs, or when it found none.
    std::unique_ptr<AudioDevice> Take();
    // True from an ask until the thread has closed and opened what it was asked to.
    bool Busy() const;
    // Waits until no look runs, then closes on the calling thread whatever no thread could be
    // started to close: for whoever must outlive the opener's call and every device handed over (a
    // backend about to go).
    void Wait();
    // Waits until no look runs, for at most `most`; false when one still runs then.
    bool WaitFor(std::chrono::milliseconds most);
    // True while a device handed over is kept unclosed, as no thread could be started for it.
    bool Keeps() const;

  private:
    struct State {
        mutable std::mutex mu;
        std::condition_variable ended;
        bool running = false;
        // What the running look finds is closed instead of kept (Close was called meanwhile).
        bool dropFound = false;
        std::unique_ptr<AudioDevice> found;
        // Handed over to be closed: by the running look before it ends, else by the next one.
        std::vector<std::unique_ptr<AudioDevice>> toClose;
    };
    // Starts the thread for a look that opens with `open` (none when empty); when none starts,
    // `running` is set back and what was handed over kept. Called with the lock held, `running` set.
    void Start(Opener open);
    static void Run(const std::shared_ptr<State>& state, const Opener& open);
    // Closes what is handed over, with the lock let go meanwhile, until nothing more is.
    static void CloseHanded(State& state, std::unique_lock<std::mutex>& lock);

    std::shared_ptr<State> state_;
};

} // namespace vsm
