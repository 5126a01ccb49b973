#include "platform/process.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace platform {

void pauseForUser() {
    std::fputs("Press Enter to continue\n", stdout);
    std::fflush(stdout);
    if (::isatty(STDIN_FILENO) != 0) {
        int c = 0;
        do {
            c = std::getchar();
        } while (c != '\n' && c != EOF);
    }
}

void pauseAndExit(int code) {
    std::fflush(stderr);
    pauseForUser();
    std::exit(code);
}

CommandStatus runShellCommand(const std::string& command, std::string& output) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return CommandStatus::NotStarted;
    }
    CommandStatus status = CommandStatus::Ok;
    char buffer[2048];
    try {
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        if (std::ferror(pipe) != 0) {
            status = CommandStatus::ReadFailed;
        }
    } catch (const std::bad_alloc&) {
        status = CommandStatus::ReadFailed;
    }
    ::pclose(pipe);
    return status;
}

}  // namespace platform
