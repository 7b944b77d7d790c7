// tessera-cli [--profile P] COMMAND [ARGS]: the keyboard's settings without a window.

#include <iostream>

#include "cli/CliMain.h"
#include "cli/bus/ProgramBus.h"

int main(int argc, char** argv) {
    return tessera::cli::runCli(argc, argv, std::cout, std::cerr,
                                tessera::cli::programBusHooks(std::cout, std::cerr));
}
