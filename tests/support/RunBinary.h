// Runs the built game binary (or any shell command) as a user would and hands back its exit code
// and everything it printed, standard error included. Depends on POSIX popen.
#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <string>

namespace tp::test {

// The runner binary of this build; it hands windowed runs to tarpeth-player beside it.
inline const char* const kTarpethBinary = TARPETH_BINARY_DIR "/src/app/tarpeth";

struct CommandResult {
    int exit_code = -1;  // -1: it could not be started or did not exit normally
    std::string output;
};

inline CommandResult run_command(const std::string& command) {
    CommandResult r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    const int status = pclose(p);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace tp::test
