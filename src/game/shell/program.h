#pragma once
// The whole program: switches, logging, the window and game loop, signals and the shutdown
// sequence. Gives the process exit status.
namespace game {
int runProgram(int argc, char** argv);
}
