// ThreadOnCall: a thread of a test's that does its job each time it is asked, while the asker waits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vsm::test {

// Runs `job` on a thread of its own once for each Run, which returns once it has: a handshake, so
// that what another thread of the process does falls exactly where a test puts it, whatever the
// scheduler does.
class ThreadOnCall {
  public:
    explicit ThreadOnCall(std::function<void()> job) : job_(std::move(job)), thread_([this] { Loop(); }) {}
    ~ThreadOnCall() {
        {
            const std::lock_guard<std::mutex> lock(mu_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    ThreadOnCall(const ThreadOnCall&) = delete;
    ThreadOnCall& operator=(const ThreadOnCall&) = delete;

    // Returns once the job has run for this call; false when it had not within what a machine much
    // busier than this one needs.
    bool Run() {
        std::unique_lock<std::mutex> lock(mu_);
        const long asked = ++asked_;
        changed_.notify_all();
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return done_ >= asked; });
    }
    // How many times the job has run.
    long Runs() {
        const std::lock_guard<std::mutex> lock(mu_);
        return done_;
    }

  private:
    void Loop() {
        std::unique_lock<std::mutex> lock(mu_);
        for (;;) {
            changed_.wait(lock, [&] { return quit_ || asked_ > done_; });
            if (quit_) return;
            lock.unlock();
            job_();
            lock.lock();
            done_++;
            changed_.notify_all();
        }
    }

    const std::function<void()> job_;
    std::mutex mu_;
    std::condition_variable changed_;
    long asked_ = 0, done_ = 0;
    bool quit_ = false;
    std::thread thread_; // last: started once the rest is made
};

} // namespace vsm::test
