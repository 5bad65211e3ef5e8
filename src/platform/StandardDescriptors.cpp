// StandardDescriptors: standard input, output and error made open before the program opens a file.
#include "StandardDescriptors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace vsm {

namespace {

// The one line for standard error when /dev/null could not be put on descriptor fd, written to
// descriptor 2 itself: stdio's stream may not be usable this early. Nothing when 2 is the one
// closed: the write then fails on a closed descriptor, and no file can have taken its number.
void TellNotOpened(int fd, int error) {
    static const char* const names[] = {"input", "output", "error"};
    const std::string line = std::string("vessamoor: started with its standard ") + names[fd] +
                             " closed, and /dev/null cannot be opened in its place: " + std::strerror(error) +
                             "\n";
    // Nothing is left to do when the line cannot be written: the program ends on its status.
    (void)!::write(STDERR_FILENO, line.data(), line.size());
}

} // namespace

bool OpenClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; fd++) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Inherited across exec as standard descriptors are: no O_CLOEXEC.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0) {
            TellNotOpened(fd, errno);
            return false;
        }
        // Those below fd are open by now, so the lowest free number, which open takes, is fd; it
        // is put there all the same should it not be.
        if (opened != fd) {
            const bool moved = ::dup2(opened, fd) == fd;
            const int error = errno;
            ::close(opened);
            if (!moved) {
                TellNotOpened(fd, error);
                return false;
            }
        }
    }
    return true;
}

} // namespace vsm
