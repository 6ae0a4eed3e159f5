#pragma once

#include <memory>

class TApplication;

// kolvane --bild EINGABE [--ecb AUSGABE.png] [--cbc AUSGABE.png] [--schluessel HEX32]
// writes the pictures of the picture window without any window; --help and
// --version say what it does. Any of these options asks for it; without
// them the program opens its window.
bool WantsCommandLine(int argc, char** argv);

// Exit statuses of the command line.
enum CommandLineStatus { Written = 0, BadInput = 1, UsageError = 2 };
int RunCommandLine(int argc, char** argv);

// The application object, or, when Qt finds no display to show windows on,
// a German message on stderr and the end of the program with status 1.
std::unique_ptr<TApplication> StartApplication(int& argc, char** argv);
