// MessageBoxProcess: a message box shown from a process forked for it, which a close signal ends.
#pragma once

namespace vsm {

// The video library shows a message box (on X11) from a process it forks, and waits for that
// process on the calling thread, whatever signal comes meanwhile. A close signal (a logout's
// SIGTERM, SIGKILL a few seconds later) must not wait on a box nobody answers: while one of these
// lives, a close signal kills the box's process, the video library returns as for a box that failed,
// and the caller takes the box's default answer and goes on to its close, where the game saves.
// Once a close signal has come, no box is shown any more: the game is closing, and its saves come
// before an answer nobody may give. One at a time, on the main thread.
class MessageBoxProcess {
  public:
    MessageBoxProcess();
    ~MessageBoxProcess();
    MessageBoxProcess(const MessageBoxProcess&) = delete;
    MessageBoxProcess& operator=(const MessageBoxProcess&) = delete;

    // A close signal had come before the box: show none, and tell its text where a box would
    // have failed.
    bool Closing() const { return closingBefore_; }
    // A close signal came while the box was up and ended its process: its text was on the screen,
    // and the answer is the box's default.
    bool EndedByClose() const;

  private:
    bool closingBefore_ = false;
};

// Called by the close signals' handler, on whichever thread the signal lands: marks the game as
// closing and kills the box's process if one is up. Async-signal-safe; keeps errno.
void EndMessageBoxForClose();

// Whether a close signal has come (EndMessageBoxForClose was called).
bool CloseSignalCame();

} // namespace vsm
