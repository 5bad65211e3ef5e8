// StandardDescriptors: standard input, output and error made open before the program opens a file.
#include "StandardDescriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vsm {

bool OpenClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; fd++) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Inherited across exec as standard descriptors are: no O_CLOEXEC.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0) return false;
        // Those below fd are open by now, so the lowest free number, which open takes, is fd; it
        // is put there all the same should it not be.
        if (opened != fd) {
            const bool moved = ::dup2(opened, fd) == fd;
            ::close(opened);
            if (!moved) return false;
        }
    }
    return true;
}

} // namespace vsm
