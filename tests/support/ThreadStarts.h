// ThreadStarts: every thread a test's process starts goes through this executable's pthread_create,
// which counts it and, while a test asks, refuses it as a process at its limit of threads would.
#pragma once

namespace vsm::test {

// Threads started in this process so far, by std::thread and the libraries alike.
int ThreadsStarted();

// While it lives, every thread any thread of the process asks to start fails with EAGAIN
// (std::thread throws std::system_error), and the refusals are counted.
class RefuseThreads {
  public:
    RefuseThreads();
    ~RefuseThreads();
    RefuseThreads(const RefuseThreads&) = delete;
    RefuseThreads& operator=(const RefuseThreads&) = delete;

    // How many starts were refused since this began.
    long Refused() const;
};

} // namespace vsm::test
