// User lighting mode files and the per-key colours loaded from and painted into them.

#include <gtest/gtest.h>

#include "LightingTestFolder.h"
#include "core/keys/KeyTables.h"
#include "core/lighting/KeyColourModel.h"
#include "core/lighting/LightingBlock.h"
#include "core/lighting/LightingRestore.h"
#include "core/lighting/UserModeFile.h"
#include "core/platform/PathTable.h"

namespace tessera {
namespace {

constexpr int kKeyA = 1058;      // matrix position 64
constexpr int kRightWin = 1087;  // 116, shared with Fn
// A G-key control id; the tests expect painting it to do nothing.
constexpr int kG1 = 1000;

// Lays out the shipped default under program/Skins and per-profile files under user/TZ740LUX-MK,
// so profile p's file is userColourPrefix + p + ".userd".
PathTable pathsIn(const TempFolder& folder) {
    PathTable paths;
    paths.exeFolder = folder.path() + "program/";
    paths.userColourDefault = paths.exeFolder + "Skins/UserDengColor_";
    paths.userFolder = folder.path() + "user/TZ740LUX-MK/";
    paths.userColourPrefix = paths.userFolder + "UserDengColor_";
    return paths;
}

// Two modes. Mode 0 has tool 1, base colour (jcolor) blue, paint colour (color) yellow, and slot
// 64 blue following the base. Mode 3 has tool 0, paint colour 9,9,9, and slots 64 and 116, with
// only 116 following the base. The fourth number on a slot line is its follow flag.
const char* const kDefaultFile =
    "[PRESENTMODE]\nmode=0\n[MODENAME]\n0=Plain\n3=Third\n"
    "[Mode0]\ntool=1\njcolor=0,0,255\ncolor=255,255,0\n64=0,0,255,1\n"
    "[Mode3]\ntool=0\njcolor=1,2,3\ncolor=9,9,9\n64=10,20,30,0\n116=7,8,9,1\n";

TEST(UserModeFileText, ColoursAndNumbersReadAsTheFormatReadsThem) {
    struct Case {
        std::string_view text;
        Colour colour;
    };
    // Leading spaces are skipped and missing numbers count as zero. A number stops at its first
    // non-digit, so "5;6;7" gives only red 5. Each component clamps to 0..255, so 300 gives 255,
    // -4 gives 0 and the huge value gives 255. A first component that is not a number gives black.
    const Case cases[] = {
        {"0,0,255", makeColour(0, 0, 255)},
        {"1,2", makeColour(1, 2, 0)},
        {"", 0},
        {" 7, 8,9", makeColour(7, 8, 9)},
        {"5;6;7", makeColour(5, 0, 0)},
        {"300,-4,12abc", makeColour(255, 0, 12)},
        {"x,1,2", 0},
        {"99999999999,0,0", makeColour(255, 0, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(parseColourText(c.text), c.colour) << c.text;
    // Components are written in decimal without padding, joined by commas.
    EXPECT_EQ(colourText(makeColour(1, 22, 255)), "1,22,255");
}

TEST(UserModeFileText, KeysReadTheirDefaultsAndHandEditedValues) {
    TempFolder folder;
    folder.write("m.userd",
                 "[PRESENTMODE]\nmode=42\n[MODENAME]\n1=Blue keys\n"
                 "[Mode2]\ntool=7\njcolor=1,2\n10=0,0,255\n11=\n12=4,5,6,2\n");
    const UserModeFile file(folder.path() + "m.userd");
    EXPECT_EQ(file.presentMode(), 0);  // 42 is no mode
    const auto names = file.names();
    // A mode with no name line is named by its own number as text.
    EXPECT_EQ(names[0], "0");
    EXPECT_EQ(names[1], "Blue keys");
    const UserModeSettings settings = file.settings(2);
    EXPECT_EQ(settings.tool, 7);  // kept; painting then does nothing
    EXPECT_EQ(settings.baseColour, makeColour(1, 2, 0));
    // With no color line, the paint colour reads as zero.
    EXPECT_EQ(settings.paintColour, 0u);

    struct Case {
        int slot;
        Colour colour;
        bool flag;
    };
    const Case cases[] = {
        {10, makeColour(0, 0, 255), false},  // three numbers: blue, flag false
        {11, 0, false},                      // present but empty
        {12, makeColour(4, 5, 6), true},     // any non-zero flag
        {13, makeColour(255, 0, 0), true},   // missing: red, following the base colour
    };
    for (const Case& c : cases) {
        const KeyColourEntry entry = file.keyColour(2, c.slot);
        EXPECT_EQ(entry.colour, c.colour) << c.slot;
        EXPECT_EQ(entry.followsBase, c.flag) << c.slot;
    }
    // A truncated or missing file reads as all defaults.
    const UserModeFile missing(folder.path() + "none.userd");
    EXPECT_EQ(missing.keyColour(0, 64).colour, makeColour(255, 0, 0));
    // The text ends after two numbers, so blue reads as zero.
    folder.write("cut.userd", "[Mode0]\n64=12,3");
    EXPECT_EQ(UserModeFile(folder.path() + "cut.userd").keyColour(0, 64).colour,
              makeColour(12, 3, 0));
}

TEST(UserModeSeeding, FreshFolderGetsThreeCopiesAndAnExistingOneIsLeftAlone) {
    TempFolder folder;
    const PathTable paths = pathsIn(folder);
    folder.write("program/Skins/UserDengColor_3.userd", kDefaultFile);
    // Seeding copies the shipped mode file into the files of profiles 0, 1 and 2.
    ASSERT_TRUE(seedUserModeFiles(paths));
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(folder.read("user/TZ740LUX-MK/UserDengColor_" + std::to_string(p) + ".userd"),
                  kDefaultFile);
    }
    std::filesystem::remove(paths.userColourPrefix + "1.userd");
    folder.write("user/TZ740LUX-MK/UserDengColor_0.userd", "[MODENAME]\n0=Mine\n");
    // The user folder already exists, so seeding copies nothing. The deleted profile-1 file stays
    // missing and profile 0's edit survives.
    ASSERT_TRUE(seedUserModeFiles(paths));
    EXPECT_FALSE(std::filesystem::exists(paths.userColourPrefix + "1.userd"));
    EXPECT_EQ(folder.read("user/TZ740LUX-MK/UserDengColor_0.userd"), "[MODENAME]\n0=Mine\n");
}

TEST(UserModeSeeding, MissingDefaultFileGivesEmptyFiles) {
    TempFolder folder;
    const PathTable paths = pathsIn(folder);
    // Without the shipped default, seeding still succeeds and leaves zero-byte profile files.
    ASSERT_TRUE(seedUserModeFiles(paths));
    EXPECT_TRUE(std::filesystem::exists(paths.userColourPrefix + "2.userd"));
    EXPECT_EQ(std::filesystem::file_size(paths.userColourPrefix + "2.userd"), 0u);
}

class KeyColourModelTest : public ::testing::Test {
  protected:
    // Each test starts with the shipped file in place and all three profile files seeded from it.
    void SetUp() override {
        folder.write("program/Skins/UserDengColor_3.userd", kDefaultFile);
        ASSERT_TRUE(seedUserModeFiles(paths));
    }
    std::string fileText(int profile) const {
        return folder.read("user/TZ740LUX-MK/UserDengColor_" + std::to_string(profile) + ".userd");
    }

    // Declaration order matters: paths is initialised from folder and model from paths, so folder
    // must be declared first.
    TempFolder folder;
    PathTable paths = pathsIn(folder);
    KeyColourModel model{paths};
};

TEST_F(KeyColourModelTest, PageUploadIsEightChunksOfFiftyFourBytesTheLastAllZero) {
    // Profile 1's file has present mode 0, so its slot colours are read and the whole colour page
    // is uploaded.
    const LightingTransaction upload = model.loadUserMode(1);
    // Each chunk carries 18 slots of three bytes. The position counts slots, so chunk n starts at
    // slot 18n and the eight chunks span slots 0..143.
    ASSERT_EQ(upload.writes().size(), 8u);
    for (int n = 0; n < 8; ++n) {
        const AreaWrite& write = upload.writes()[n];
        EXPECT_EQ(write.area, AreaWrite::Area::Colours);
        EXPECT_EQ(write.position, 18 * n);  // offset p x 512 + 54 n
        EXPECT_EQ(write.bytes.size(), 54u);
    }
    // The last chunk, slots 126..143, goes out as zeros.
    EXPECT_EQ(upload.writes()[7].bytes, std::vector<std::uint8_t>(54, 0));
    // Slot 64 (A) from the file, the others at the default red.
    EXPECT_EQ(model.pages().colourAt(1, 64), makeColour(0, 0, 255));
    EXPECT_EQ(model.pages().colourAt(1, 0), makeColour(255, 0, 0));
    EXPECT_EQ(model.pages().colourAt(1, kGKeyMatrixPosition), 0u);  // not in the file
    // Slot 64 is ten slots into chunk 3, so its blue byte sits at (64 - 54) * 3 + 2 = 32, with
    // bytes in red, green, blue order.
    EXPECT_EQ(upload.writes()[3].bytes[(64 - 54) * 3 + 2], 255);
}

TEST_F(KeyColourModelTest, SelectingModeThreeOnProfileTwoUsesProfileTwosFile) {
    // Only profile 2's file gets mode=3. The model then takes mode 3's paint colour and slot
    // colours.
    const LightingTransaction upload = model.selectUserMode(2, 3);
    EXPECT_NE(fileText(2).find("mode=3"), std::string::npos);
    EXPECT_EQ(fileText(1).find("mode=3"), std::string::npos);
    EXPECT_EQ(model.currentMode(), 3);
    EXPECT_EQ(model.settings().paintColour, makeColour(9, 9, 9));
    EXPECT_EQ(model.pages().colourAt(2, 64), makeColour(10, 20, 30));
    EXPECT_EQ(model.pages().colourAt(2, 116), makeColour(7, 8, 9));
    // Fn sits on slot 116, whose mode-3 line sets the follow flag.
    EXPECT_TRUE(model.followsBase(2, kFnControlId));
    // Slot 64 travels in the fourth chunk (slots 54..71).
    ASSERT_EQ(upload.writes()[3].bytes.size(), 54u);
    EXPECT_EQ(upload.writes()[3].bytes[(64 - 54) * 3], 10);
    EXPECT_TRUE(model.selectUserMode(2, 10).empty());  // no such mode

    model.loadUserModeNames(2);
    // The rename applies to the current mode, 3. The name changes in the model and is also stored
    // in profile 2's file, which ofProfile reopens from the paths.
    model.renameUserMode(2, "Renamed");
    EXPECT_EQ(model.modeNames()[3], "Renamed");
    EXPECT_EQ(UserModeFile::ofProfile(paths, 2).names()[3], "Renamed");
}

TEST_F(KeyColourModelTest, PaintingWritesOneKeyAndOnlyTheSelectedProfilesFile) {
    model.loadUserMode(0);  // tool 1, base colour blue
    const std::string before1 = fileText(1), before2 = fileText(2);
    EXPECT_TRUE(model.paintKey(0, kFnControlId, false).empty());  // effect 20 not selected
    const LightingTransaction paint = model.paintKey(0, kFnControlId, true);
    // Mode 0's tool 1 paints with the base colour, blue, and sends only the slot that changed.
    EXPECT_EQ(paint.writes(),
              (std::vector<AreaWrite>{{AreaWrite::Area::Colours, 116, {0, 0, 255}}}));
    EXPECT_EQ(UserModeFile::ofProfile(paths, 0).keyColour(0, 116).colour, makeColour(0, 0, 255));
    EXPECT_EQ(model.buttonColour(0, kRightWin), makeColour(0, 0, 255));  // same slot
    EXPECT_EQ(fileText(1), before1);
    EXPECT_EQ(fileText(2), before2);
    EXPECT_TRUE(model.paintKey(0, kG1, true).empty());  // G keys are never painted
    // An unknown control id is ignored as well.
    EXPECT_TRUE(model.paintKey(0, 4242, true).empty());

    // Tool 5 paints nothing, yet it is still saved to the profile's file.
    model.setTool(0, 5);
    EXPECT_TRUE(model.paintKey(0, kKeyA, true).empty());
    EXPECT_EQ(UserModeFile::ofProfile(paths, 0).settings(0).tool, 5);
}

TEST_F(KeyColourModelTest, BaseColourFollowersAreRecolouredUntilPaintedOver) {
    model.loadUserMode(0);
    model.setTool(0, 1);
    model.paintKey(0, kKeyA, true);  // follows the base colour
    const Colour green = makeColour(0, 255, 0);
    // A new base colour recolours every key that follows it, writes both the keys and the base to
    // the file, and re-sends the whole page.
    const LightingTransaction upload = model.recolourBaseKeys(0, green);
    EXPECT_EQ(upload.writes().size(), 8u);
    EXPECT_EQ(model.pages().colourAt(0, 64), green);
    EXPECT_EQ(UserModeFile::ofProfile(paths, 0).keyColour(0, 64).colour, green);
    EXPECT_EQ(UserModeFile::ofProfile(paths, 0).settings(0).baseColour, green);
    // Keys left at the file's default "255,0,0,1" follow too.
    EXPECT_EQ(model.pages().colourAt(0, 0), green);

    EXPECT_TRUE(model.recolourBaseKeys(0, green).empty());  // unchanged: nothing at all

    // With tool 0 the key takes the paint colour and stops following the base, so the later
    // recolour to white leaves it alone.
    model.setTool(0, 0);
    model.setPaintColour(0, makeColour(1, 1, 1));
    model.paintKey(0, kKeyA, true);
    model.recolourBaseKeys(0, kWhite);
    EXPECT_EQ(model.pages().colourAt(0, 64), makeColour(1, 1, 1));
    EXPECT_FALSE(model.followsBase(0, kKeyA));
}

TEST_F(KeyColourModelTest, RecomputedFlagsMatchTheBaseColourOnEveryPage) {
    model.loadUserMode(0);  // base colour blue; A is blue, the rest red
    // Each key's flag is set when its colour equals the base colour.
    model.recomputeBaseFlags();
    EXPECT_TRUE(model.followsBase(0, kKeyA));
    // Right Win shares slot 116, which mode 0 leaves at red, so it does not follow blue.
    EXPECT_FALSE(model.followsBase(0, kRightWin));
    EXPECT_FALSE(model.followsBase(1, kKeyA));  // page 1 never loaded: black
    EXPECT_FALSE(model.followsBase(0, kG1));
}

TEST_F(KeyColourModelTest, KeptKeysGoBackToPageFileAndKeyboardWithTheFewestWrites) {
    model.loadUserMode(0);
    model.setTool(0, 0);
    model.setPaintColour(0, makeColour(1, 2, 3));
    // This snapshot, taken before painting, later serves as the undo target.
    const PaintedKeys loaded = model.paintedKeys(0);
    const KeyColourEntry fnBefore = UserModeFile::ofProfile(paths, 0).keyColour(0, 116);

    // A key shared by two buttons (Fn and the right Win key) goes back with one write.
    model.paintKey(0, kFnControlId, true);
    const PaintedKeys painted = model.paintedKeys(0);
    EXPECT_EQ(model.restorePaintedKeys(loaded).writes(),
              (std::vector<AreaWrite>{
                  {AreaWrite::Area::Colours,
                   116,
                   {redOf(fnBefore.colour), greenOf(fnBefore.colour), blueOf(fnBefore.colour)}}}));
    // Both buttons on slot 116, and the stored entry, get back their old colour and flag.
    EXPECT_EQ(model.buttonColour(0, kRightWin), fnBefore.colour);
    EXPECT_EQ(model.followsBase(0, kFnControlId), fnBefore.followsBase);
    const KeyColourEntry fnStored = UserModeFile::ofProfile(paths, 0).keyColour(0, 116);
    EXPECT_EQ(fnStored.colour, fnBefore.colour);
    EXPECT_EQ(fnStored.followsBase, fnBefore.followsBase);

    // Painted again (redo); then a base colour goes back with the whole page.
    EXPECT_EQ(model.restorePaintedKeys(painted).writes().size(), 1u);
    model.recolourBaseKeys(0, makeColour(0, 255, 0));
    // The snapshot's base colour now differs from the current one, so restoring it brings back the
    // base and sends all eight chunks.
    EXPECT_EQ(model.restorePaintedKeys(painted).writes().size(), 8u);
    EXPECT_EQ(model.settings().baseColour, loaded.baseColour);
    EXPECT_EQ(UserModeFile::ofProfile(paths, 0).settings(0).baseColour, loaded.baseColour);
    // Slot colours come from the snapshot, indexed by colourButtonIndex of the button.
    EXPECT_EQ(model.pages().colourAt(0, 64),
              painted.colours[static_cast<std::size_t>(colourButtonIndex(kKeyA))]);

    // Kept from another mode: nothing goes back.
    model.selectUserMode(0, 3);
    const std::string mode3File = fileText(0);
    // The snapshot belongs to mode 0 but mode 3 is current, so nothing is sent and the file is
    // untouched.
    EXPECT_TRUE(model.restorePaintedKeys(loaded).empty());
    EXPECT_EQ(fileText(0), mode3File);
}

TEST_F(KeyColourModelTest, RestoringDefaultsReplacesOnlyTheSelectedProfilesFile) {
    model.selectUserMode(1, 3);
    model.renameUserMode(1, "Changed");
    const std::string other = fileText(2);
    model.selectUserMode(2, 3);
    // Only profile 1's file is replaced by the shipped copy. The model returns to that file's
    // present mode, 0, and its names, and the page is re-sent.
    const LightingTransaction upload = model.restoreDefaultUserModes(1);
    EXPECT_EQ(fileText(1), kDefaultFile);
    EXPECT_NE(fileText(2), other);  // profile 2's own change stays
    EXPECT_EQ(model.currentMode(), 0);
    EXPECT_EQ(model.modeNames()[0], "Plain");
    EXPECT_EQ(upload.writes().size(), 8u);
}

TEST_F(KeyColourModelTest, DefaultButtonSendsEffectThenPageThenRecord) {
    LightingBlock block;  // its information block offers nothing: no user modes
    model.renameUserMode(1, "Kept");
    std::vector<LightingTransaction> sequence = restoreLightingDefaults(block, model, 1);
    // Without effect 20 on offer, no page upload comes between the effect and the record, which
    // leaves two transactions.
    ASSERT_EQ(sequence.size(), 2u);
    // The effect transaction carries a single byte, 1.
    EXPECT_EQ(sequence[0].writes().front().bytes, (std::vector<std::uint8_t>{1}));
    EXPECT_EQ(sequence[1].writes().front().bytes.size(), kDefaultRecordBytes);
    EXPECT_NE(fileText(1), kDefaultFile);  // user modes untouched without effect 20
}

}  // namespace
}  // namespace tessera
