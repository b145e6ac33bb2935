/*
 * The process entry point: the work and the exit status all come from TmindMain.
 */
#include "cli/tmind_commands.h"

int main(int argc, char** argv) { return threadminder::TmindMain(argc, argv); }
