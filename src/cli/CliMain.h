#pragma once
// tessera-cli as a function: parses the words of a command line (argv[0] is the program) and
// runs the command they name. Returns the exit status (0 success, 1 the operation failed,
// 2 bad usage); --help and --version print and return 0. Safe to call repeatedly.

#include <iosfwd>

#include "cli/CliHooks.h"

namespace tessera::cli {

int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           const CliHooks& hooks = {});

}  // namespace tessera::cli
