// Kindle32: makes a BOT file from an option file and a program image (.BIN).
#include "platform/process.h"
#include "run.h"

int main(int argc, char** argv) { return kindle::RunKindle(plat::CommandText(argc, argv)); }
