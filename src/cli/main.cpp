// tessera-cli [--profile P] COMMAND [ARGS]: the keyboard's settings without a window.

#include <iostream>

#include "cli/CliMain.h"

int main(int argc, char** argv) {
    return tessera::cli::runCli(argc, argv, std::cout, std::cerr);
}
