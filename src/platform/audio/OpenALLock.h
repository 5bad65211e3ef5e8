// OpenALLock: the one lock of an OpenAL device and its voices, told to Clang's thread-safety analysis.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// What each lock guards is said in the types: Clang checks, as the build compiles the audio layer
// with it too, that what is GUARDED_BY a lock is touched and what REQUIRES it is called only while it
// is held, so that a call outside the lock does not compile, and that what EXCLUDES it (a call that
// takes the lock itself) is never called while it is held, so that no thread waits on the lock it
// holds. Other compilers ignore the marks. The analysis reads no constructor or destructor: those of
// the audio layer call a method that does the work, whose body it reads.
#if defined(__clang__)
#define VSM_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define VSM_THREAD_ATTRIBUTE(x)
#endif
#define CAPABILITY(x) VSM_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY VSM_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) VSM_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) VSM_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define REQUIRES(...) VSM_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) VSM_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) VSM_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define EXCLUDES(...) VSM_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define NO_THREAD_SAFETY_ANALYSIS VSM_THREAD_ATTRIBUTE(no_thread_safety_analysis)

namespace vsm {

// The OpenAL lock: every OpenAL call, whichever thread makes it, and the state the game's calls share
// with the voices' threads. One for the process, as OpenAL's current context is: the game opens one
// device at a time, and a call is made on whichever context is current.
class CAPABILITY("mutex") OpenALMutex {
  public:
    // For code beside the device that calls OpenAL itself (a test's thread): it holds this for each
    // call, outside what the analysis follows.
    std::unique_lock<std::mutex> HoldUnchecked() EXCLUDES(this) { return std::unique_lock<std::mutex>(mu_); }

  private:
    friend class OpenALHold;
    std::mutex mu_;
};

// Never destroyed before a thread still inside a packet at the program's end comes back for it: a
// mutex is trivially destroyed (OpenALCalls.cpp checks).
extern OpenALMutex gOpenAL;

// Holds the lock from its making to its end. A thread lets it go while it decodes (OpenALLetGo); waits
// let it go while they wait and hold it again when they return.
class SCOPED_CAPABILITY OpenALHold {
  public:
    explicit OpenALHold(OpenALMutex& mu) ACQUIRE(mu) : lock_(mu.mu_) {}
    ~OpenALHold() RELEASE() {}
    OpenALHold(const OpenALHold&) = delete;
    OpenALHold& operator=(const OpenALHold&) = delete;

    // Waits until notified (or woken spuriously: callers wait in a loop on what they wait for).
    void Wait(std::condition_variable& cv) { cv.wait(lock_); }
    // The same, up to `until`; false once that time has passed.
    bool WaitUntil(std::condition_variable& cv, std::chrono::steady_clock::time_point until) {
        return cv.wait_until(lock_, until) == std::cv_status::no_timeout;
    }

  private:
    friend class OpenALLetGo;
    std::unique_lock<std::mutex> lock_;
};

// Lets the held OpenAL lock go while it lives, and takes it back at its end: a thread decodes, or
// lets a decoder go, without it.
class SCOPED_CAPABILITY OpenALLetGo {
  public:
    explicit OpenALLetGo(OpenALHold& hold) RELEASE(gOpenAL) NO_THREAD_SAFETY_ANALYSIS : hold_(hold) {
        hold_.lock_.unlock();
    }
    ~OpenALLetGo() RELEASE() NO_THREAD_SAFETY_ANALYSIS { hold_.lock_.lock(); }
    OpenALLetGo(const OpenALLetGo&) = delete;
    OpenALLetGo& operator=(const OpenALLetGo&) = delete;

  private:
    OpenALHold& hold_;
};

} // namespace vsm
