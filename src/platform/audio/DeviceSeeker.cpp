// DeviceSeeker: the look for a sound device, on a thread of its own, one look at a time.
#include "DeviceSeeker.h"

#include "../Backend.h"

#include <system_error>
#include <thread>
#include <utility>

namespace vsm {

DeviceSeeker::DeviceSeeker() : state_(std::make_shared<State>()) {}

DeviceSeeker::~DeviceSeeker() = default;

bool DeviceSeeker::Ask(std::unique_ptr<AudioDevice>& lost, Opener open) {
    std::vector<std::unique_ptr<AudioDevice>> close;
    {
        std::lock_guard<std::mutex> lock(state_->mu);
        if (state_->running) return false;
        close = std::move(state_->toClose);
        state_->toClose.clear();
        if (state_->found) close.push_back(std::move(state_->found));
        if (lost) close.push_back(std::move(lost));
        state_->running = true;
    }
    // The thread holds the state: a look outlives the seeker (the program's end) without harm.
    auto closing = std::make_shared<std::vector<std::unique_ptr<AudioDevice>>>(std::move(close));
    try {
        std::thread([state = state_, closing, open = std::move(open)] {
            Run(state, std::move(*closing), open);
        }).detach();
        return true;
    } catch (const std::system_error&) {
        // No thread now (the process at its limit): the next song's start asks again.
    }
    std::lock_guard<std::mutex> lock(state_->mu);
    for (std::unique_ptr<AudioDevice>& device : *closing)
        state_->toClose.push_back(std::move(device));
    state_->running = false;
    return true;
}

void DeviceSeeker::Run(const std::shared_ptr<State>& state, std::vector<std::unique_ptr<AudioDevice>> close,
                       const Opener& open) {
    // Closed before the open: a context of the old device would otherwise be closed after the new
    // one's was made current, leaving none current.
    close.clear();
    std::unique_ptr<AudioDevice> found;
    if (open) {
        try {
            found = open();
        } catch (...) {
            // Whatever the opener threw (memory it could not get), the look found nothing, and the
            // thread ends as it should: an exception out of it would end the program.
            found.reset();
        }
    }
    std::lock_guard<std::mutex> lock(state->mu);
    state->found = std::move(found);
    state->running = false;
    state->ended.notify_all();
}

std::unique_ptr<AudioDevice> DeviceSeeker::Take() {
    std::lock_guard<std::mutex> lock(state_->mu);
    if (state_->running) return nullptr;
    return std::move(state_->found);
}

bool DeviceSeeker::Busy() const {
    std::lock_guard<std::mutex> lock(state_->mu);
    return state_->running;
}

void DeviceSeeker::Wait() {
    std::unique_lock<std::mutex> lock(state_->mu);
    state_->ended.wait(lock, [&] { return !state_->running; });
}

bool DeviceSeeker::WaitFor(std::chrono::milliseconds most) {
    std::unique_lock<std::mutex> lock(state_->mu);
    return state_->ended.wait_for(lock, most, [&] { return !state_->running; });
}

} // namespace vsm
