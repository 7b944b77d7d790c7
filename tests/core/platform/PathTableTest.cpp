/*
 * Checks how PathTable derives its paths: installed files sit beside the executable's folder, and
 * per-user files sit under the data folder that the scratch environment supplies. forExecutable
 * takes an executable path. forThisProcess finds the running binary itself. Long paths must come
 * through whole. A relative or empty XDG_DATA_HOME must fall back to HOME's .local/share.
 */
#include "core/platform/PathTable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "ScratchFolder.h"

namespace tessera {
namespace {

using testing::ScratchFolder;

TEST(PathTable, BuildsEveryPathFromTheProgramFolder) {
    // The scratch environment points XDG_DATA_HOME at its "data" folder and HOME at "home", so the
    // expected user paths are built from those.
    ScratchFolder scratch;
    const PathTable paths = PathTable::forExecutable("/opt/tessera/lib/tessera");
    // The folder keeps its trailing slash, which lets every other path be a plain concatenation
    // onto it.
    EXPECT_EQ(paths.exeFolder, "/opt/tessera/lib/");
    EXPECT_EQ(paths.exeName, "tessera");
    EXPECT_EQ(paths.helpFolder, "/opt/tessera/lib/Help/");
    EXPECT_EQ(paths.mainIni, "/opt/tessera/lib/Skins/Main.ini");
    EXPECT_EQ(paths.skinFolder, "/opt/tessera/lib/Skins/");
    // This is a name prefix ending in an underscore, not a complete file name.
    EXPECT_EQ(paths.userColourDefault, "/opt/tessera/lib/Skins/UserDengColor_");
    EXPECT_EQ(paths.profileIni, "/opt/tessera/lib/Skins/Profile.ini");
    // The profile and composite folders are the skin folder itself, although each has its own ini
    // file.
    EXPECT_EQ(paths.profileFolder, "/opt/tessera/lib/Skins/");
    EXPECT_EQ(paths.compositeIni, "/opt/tessera/lib/Skins/Composite.ini");
    EXPECT_EQ(paths.compositeFolder, "/opt/tessera/lib/Skins/");
    EXPECT_EQ(paths.companionExe, "/opt/tessera/lib/keyward");
    EXPECT_EQ(paths.deviceLibrary, "/opt/tessera/lib/libnexlink.so");
    // Per-user files go into an application subfolder of XDG_DATA_HOME, not next to the
    // executable.
    EXPECT_EQ(paths.userFolder, scratch.path("data/TZ740LUX-MK/"));
    EXPECT_EQ(paths.userIni, scratch.path("data/TZ740LUX-MK/wskb.ini"));
    EXPECT_EQ(paths.userColourPrefix, scratch.path("data/TZ740LUX-MK/UserDengColor_"));
}

TEST(PathTable, UsesTheRealExecutableNotTheWorkingFolder) {
    ScratchFolder scratch;
    char self[4096];
    // readlink returns a length and writes no terminator, so the string is built from that length;
    // a result of -1 stops the test at the assertion.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    const std::string exe(self, static_cast<std::size_t>(length));
    const std::string cwd = std::filesystem::current_path();
    // Running from the scratch root shows that the result depends on the process's own binary, not
    // on the working folder.
    std::filesystem::current_path(scratch.root());
    const PathTable paths = PathTable::forThisProcess();
    // The working folder is restored before any expectation runs, so a failure cannot leave later
    // tests in the scratch folder.
    std::filesystem::current_path(cwd);
    EXPECT_EQ(paths.exeFolder + paths.exeName, exe);
    EXPECT_EQ(paths.exeFolder.back(), '/');
}

TEST(PathTable, KeepsLongPathsWhole) {
    ScratchFolder scratch;
    // Two path parts of 300 and 200 characters make a path over 500 characters long; the checks
    // below show none of it is cut.
    const std::string deep = "/" + std::string(300, 'd') + "/" + std::string(200, 'e') + "/tessera";
    const PathTable paths = PathTable::forExecutable(deep);
    EXPECT_EQ(paths.exeFolder + paths.exeName, deep);
    // Dropping the 7 characters of "tessera" leaves the folder with its trailing slash, onto which
    // "Skins/Main.ini" is appended.
    EXPECT_EQ(paths.mainIni, deep.substr(0, deep.size() - 7) + "Skins/Main.ini");
}

TEST(PathTable, FallsBackToTheHomeFolderForUserData) {
    ScratchFolder scratch;
    // A relative XDG_DATA_HOME is ignored, and the user folder falls back to HOME/.local/share.
    scratch.setEnv("XDG_DATA_HOME", "not/absolute");
    EXPECT_EQ(PathTable::forExecutable("/x/t").userFolder,
              scratch.path("home/.local/share/TZ740LUX-MK/"));
    // An empty value falls back in the same way as a relative one.
    scratch.setEnv("XDG_DATA_HOME", "");
    EXPECT_EQ(PathTable::forExecutable("/x/t").userFolder,
              scratch.path("home/.local/share/TZ740LUX-MK/"));
}

}  // namespace
}  // namespace tessera
