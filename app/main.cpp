#include "ui/Main.h"
#include "Application.h"
#include "CommandLine.h"

int main(int argc, char* argv[]) {
    if (WantsCommandLine(argc, argv))
        return RunCommandLine(argc, argv);
    const auto Application = StartApplication(argc, argv);
    return RunApplication(*Application, MainForm);
}
