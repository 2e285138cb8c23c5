// Not a test: keys a port with the real termios driver, for a test that
// watches it from outside (under the modem-line shim).
//   serial_key_driver FOLDER PORT
// Prints "raised", holds the lines until its standard input ends, then
// lowers them and prints "lowered"; or prints "refused: REASON".
#include "transmit/serial_lines.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: serial_key_driver FOLDER PORT\n");
        return 2;
    }
    const std::unique_ptr<SerialLines> lines = makeTermiosSerialLines(argv[1]);
    const RaiseResult r = lines->raise(argv[2]);
    if (!r) {
        std::printf("refused: %s\n", r.reason.c_str());
        return 0;
    }
    std::printf("raised\n");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
    }
    lines->lower();
    std::printf("lowered\n");
    return 0;
}
