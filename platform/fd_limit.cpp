#include "platform/fd_limit.h"

#include <sys/resource.h>

void RaiseFileDescriptorLimit() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    if (limit.rlim_cur == limit.rlim_max) return;
    struct rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) return;
    // An unlimited hard limit is refused on some systems (Linux caps the
    // descriptors at fs.nr_open); try a large finite value, else keep the old one.
    if (limit.rlim_max == RLIM_INFINITY) {
        raised.rlim_cur = 1 << 20;
        if (raised.rlim_cur > limit.rlim_cur) (void)setrlimit(RLIMIT_NOFILE, &raised);
    }
}
