#include "ui/Main.h"
#include "Application.h"
#include "CommandLine.h"

int main(int argc, char* argv[]) {
    // Any argument is a call of the command line, which needs no display.
    if (argc > 1)
        return RunCommandLine(argc, argv);
    const auto Application = StartApplication(argc, argv);
    return RunApplication(*Application, MainForm);
}
