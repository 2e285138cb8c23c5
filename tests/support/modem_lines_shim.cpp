// Loaded with LD_PRELOAD into a program under test: answers the modem-line
// requests (TIOCMBIS, TIOCMBIC, TIOCMSET, TIOCMGET) on a pseudo-terminal,
// which has no modem lines and refuses them, so the real termios driver can
// key and unkey one. Every change is logged, one line each, to the file named
// by PINGVALE_MODEM_LOG: "<monotonic ns> raise|lower <RTS 0/1> <DTR 0/1>".
// Any other request, and any request on another file, goes to the system.
#include <dlfcn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex linesLock;
int lines = 0;  // one pseudo-terminal is enough for a test

// Slaves of the pseudo-terminal multiplexer: majors 136..143.
bool isPseudoTerminal(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

void logChange(const char* what) {
    const char* path = std::getenv("PINGVALE_MODEM_LOG");
    if (!path) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%lld %s %d %d\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                     what, (lines & TIOCM_RTS) ? 1 : 0, (lines & TIOCM_DTR) ? 1 : 0);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) __THROW {
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    const bool modemRequest =
        request == TIOCMBIS || request == TIOCMBIC || request == TIOCMSET || request == TIOCMGET;
    if (!modemRequest || !argument || !isPseudoTerminal(fd)) {
        using Ioctl = int (*)(int, unsigned long, void*);
        static const auto system = reinterpret_cast<Ioctl>(dlsym(RTLD_NEXT, "ioctl"));
        return system(fd, request, argument);
    }
    int& bits = *static_cast<int*>(argument);
    const std::lock_guard<std::mutex> hold(linesLock);
    const int mask = TIOCM_RTS | TIOCM_DTR;
    if (request == TIOCMGET) {
        bits = lines;
        return 0;
    }
    const int before = lines;
    if (request == TIOCMBIS) lines |= bits & mask;
    if (request == TIOCMBIC) lines &= ~(bits & mask);
    if (request == TIOCMSET) lines = bits & mask;
    if (lines != before) logChange((lines & ~before) ? "raise" : "lower");
    return 0;
}
