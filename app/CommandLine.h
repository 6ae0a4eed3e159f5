#pragma once

// The program called with any argument: ParseRequest makes a request of the
// call or says why it is none, and this runs it, without any window or
// display. kolvane --bild writes the pictures of the picture window, --help
// and --version say what it does; anything else is a usage error.
int RunCommandLine(int argc, char** argv);

// Exit statuses of the command line.
enum ExitStatus { ExitWritten = 0, ExitFailed = 1, ExitUsage = 2 };
