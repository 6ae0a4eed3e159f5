#include "ui/Main.h"
#include "Application.h"

int main(int argc, char* argv[]) {
    TApplication Application(argc, argv);
    return RunApplication(Application, MainForm);
}
