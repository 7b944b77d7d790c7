// crash_save_loop KIND FOLDER: saves the kind's file over and over, alternating its two
// versions, until it is killed. Prints "ready" once the first save is done, so that the
// killer knows every later moment falls inside the loop.
#include <cstdio>
#include <string>

#include "SaveKinds.h"

int main(int argc, char** argv) {
    tessera::test::SaveKind kind{};
    if (argc != 3 || !tessera::test::saveKindFromName(argv[1], kind)) {
        std::fprintf(stderr, "usage: crash_save_loop KIND FOLDER/\n");
        return 2;
    }
    const std::string folder = argv[2];
    int version = 1;
    if (!tessera::test::saveVersion(kind, folder, version)) return 1;
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        version ^= 1;
        if (!tessera::test::saveVersion(kind, folder, version)) return 1;
    }
}
