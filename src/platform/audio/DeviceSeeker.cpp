// DeviceSeeker: the closes and the look for a sound device, on a thread of its own, one at a time.
#include "DeviceSeeker.h"

#include "../Backend.h"

#include <system_error>
#include <thread>
#include <utility>

namespace vsm {

DeviceSeeker::DeviceSeeker() : state_(std::make_shared<State>()) {}

DeviceSeeker::~DeviceSeeker() = default;

bool DeviceSeeker::Ask(std::unique_ptr<AudioDevice>& lost, Opener open) {
    std::lock_guard<std::mutex> lock(state_->mu);
    if (state_->running) return false;
    if (state_->found) state_->toClose.push_back(std::move(state_->found));
    if (lost) state_->toClose.push_back(std::move(lost));
    state_->dropFound = false;
    state_->running = true;
    // No thread now (the process at its limit): the next song's start asks again.
    Start(std::move(open));
    return true;
}

void DeviceSeeker::Close(std::unique_ptr<AudioDevice> device) {
    std::lock_guard<std::mutex> lock(state_->mu);
    if (device) state_->toClose.push_back(std::move(device));
    if (state_->found) state_->toClose.push_back(std::move(state_->found));
    if (state_->running) {
        state_->dropFound = true;
        return;
    }
    if (state_->toClose.empty()) return;
    state_->running = true;
    Start(nullptr);
}

void DeviceSeeker::Start(Opener open) {
    // The thread holds the state: a look outlives the seeker (the program's end) without harm.
    try {
        std::thread([state = state_, open = std::move(open)] { Run(state, open); }).detach();
        return;
    } catch (const std::system_error&) {
        // What was handed over stays in toClose for the next look.
    }
    state_->running = false;
    state_->ended.notify_all();
}

void DeviceSeeker::CloseHanded(State& state, std::unique_lock<std::mutex>& lock) {
    while (!state.toClose.empty()) {
        std::vector<std::unique_ptr<AudioDevice>> closing = std::move(state.toClose);
        state.toClose.clear();
        lock.unlock();
        closing.clear();
        lock.lock();
    }
}

void DeviceSeeker::Run(const std::shared_ptr<State>& state, const Opener& open) {
    std::unique_lock<std::mutex> lock(state->mu);
    // Closed before the open: a context of the old device would otherwise be closed after the new
    // one's was made current, leaving none current.
    CloseHanded(*state, lock);
    std::unique_ptr<AudioDevice> found;
    if (open) {
        lock.unlock();
        try {
            found = open();
        } catch (...) {
            // Whatever the opener threw (memory it could not get), the look found nothing, and the
            // thread ends as it should: an exception out of it would end the program.
            found.reset();
        }
        lock.lock();
    }
    if (found && state->dropFound) state->toClose.push_back(std::move(found));
    // What was handed over while it opened: the frame loop hands over no open OpenAL device while a
    // look runs, so this is what the look found, or a device of another driver.
    CloseHanded(*state, lock);
    state->found = std::move(found);
    state->dropFound = false;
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
    CloseHanded(*state_, lock);
}

bool DeviceSeeker::WaitFor(std::chrono::milliseconds most) {
    std::unique_lock<std::mutex> lock(state_->mu);
    return state_->ended.wait_for(lock, most, [&] { return !state_->running; });
}

bool DeviceSeeker::Keeps() const {
    std::lock_guard<std::mutex> lock(state_->mu);
    return !state_->running && !state_->toClose.empty();
}

} // namespace vsm
