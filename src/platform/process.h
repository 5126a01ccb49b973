#pragma once

#include <string>

namespace platform {

// Asks the user to acknowledge a message before the console goes away:
// prints "Press Enter to continue" and waits for a line, but only when
// standard input is a terminal, so unattended runs never block.
void pauseForUser();

// pauseForUser, then ends the process with the given exit code.
[[noreturn]] void pauseAndExit(int code);

enum class CommandStatus {
    Ok,          // the command ran; output holds everything it printed
    NotStarted,  // no shell pipe could be opened
    ReadFailed,  // the pipe broke while reading; output holds what came before
};

// Runs a command line through the shell and gathers its standard output.
// The command is run as given: callers pass only fixed texts, never input
// from outside the program.
[[nodiscard]] CommandStatus runShellCommand(const std::string& command, std::string& output);

}  // namespace platform
