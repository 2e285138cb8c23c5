/*
 * Starts a program in a forked child with its standard output and standard error piped back to the
 * parent. The parent collects both streams to the end, then waits for the exit status.
 */
#include "run_tool.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads until end of file or a read error, then closes the descriptor.
std::string drain(int fd) {
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
    close(fd);
    return text;
}

}  // namespace

ToolRun runDecodeTool(const std::vector<std::string>& args) { return runTool(PINGVALE_DECODE, args); }

ToolRun runTool(const char* program, const std::vector<std::string>& args) {
    int out[2], err[2];
    // If a pipe cannot be made, the result is an empty ToolRun with exitCode -1.
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        // Reached only if execv fails, so the caller sees exit code 127.
        _exit(127);
    }
    // The parent closes its write ends so each drain sees end of file when the child finishes;
    // otherwise reading would block forever.
    close(out[1]);
    close(err[1]);
    ToolRun run;
    // Outputs are short; standard error is read after standard output.
    run.out = drain(out[0]);
    run.err = drain(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal reports -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
