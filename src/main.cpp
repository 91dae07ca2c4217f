/*
 * Hands the command line to game::runProgram and returns its result as the exit status.
 */
#include "game/shell/program.h"

int main(int argc, char** argv) { return game::runProgram(argc, argv); }
