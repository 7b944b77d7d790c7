#include "core/skin/SkinLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace tessera {
namespace {

struct ParseCase {
    const char* text;
    std::optional<SkinRect> expected;
};

TEST(SkinLayoutParse, ReadsFourNumbersAndRejectsFewer) {
    const ParseCase cases[] = {
        {"10,20,30,40", SkinRect{10, 20, 30, 40}},
        {"10,20,30,40,x", SkinRect{10, 20, 30, 40}},    // trailing text ignored
        {"1,1,1,1,x", SkinRect{1, 1, 1, 1}},            // the placeholder itself
        {" 10, 20, 30, 40", SkinRect{10, 20, 30, 40}},  // blanks before numbers, as %d
        {"-5,+7,0,0", SkinRect{-5, 7, 0, 0}},
        {"10,20,30,40abc", SkinRect{10, 20, 30, 40}},
        {"10,20,30", std::nullopt},  // fewer than four numbers
        {"10,20,,40", std::nullopt},
        {"10 ,20,30,40", std::nullopt},  // %d, needs the comma right away
        {"a,b,c,d", std::nullopt},
        {"", std::nullopt},
        {"99999999999,1,1,1", std::nullopt},  // does not fit an int
        {"-99999999999,1,1,1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SkinLayout::parseRect(c.text), c.expected);
    }
}

TEST(SkinLayoutParse, FaceIsCutOnePixelUpAndLeft) {
    SkinRect face = SkinLayout::faceRect(SkinRect{10, 20, 30, 40});
    EXPECT_EQ(face, (SkinRect{9, 19, 30, 40}));
    // Last pixel shown: (38, 58).
    EXPECT_EQ(face.x + face.width - 1, 38);
    EXPECT_EQ(face.y + face.height - 1, 58);
    EXPECT_TRUE(SkinLayout::isPlaceholder(SkinRect{1, 1, 50, 50}));
    EXPECT_FALSE(SkinLayout::isPlaceholder(SkinRect{1, 2, 1, 1}));
}

class SkinLayoutFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() /
            ("tessera-skin-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string write(const std::string& text) {
        auto path = dir_ / "Main.ini";
        std::ofstream(path) << text;
        return path.string();
    }

    std::filesystem::path dir_;
};

TEST_F(SkinLayoutFile, ReadsRectanglesWithoutRegardToCase) {
    SkinLayout layout(
        write("[buttoninfo]\n"
              "key_01e=10,20,30,40\n"
              "FUNC_G1=5,6,7\n"
              "CONTROL_OK=oops\n"
              "[ButtonInfo2]\n"
              "UP_ARROW_LEFT1=100,4,20,20\n"));
    EXPECT_EQ(layout.rect("KEY_01E"), (SkinRect{10, 20, 30, 40}));
    EXPECT_EQ(layout.rect("FUNC_G1"), SkinLayout::missingRect());         // three numbers
    EXPECT_EQ(layout.rect("CONTROL_OK"), SkinLayout::missingRect());      // not numbers
    EXPECT_EQ(layout.rect("CONTROL_CANCEL"), SkinLayout::missingRect());  // missing
    EXPECT_EQ(layout.rect("up_arrow_left1", kSkinArrowSection), (SkinRect{100, 4, 20, 20}));
}

TEST_F(SkinLayoutFile, ScreenImagesAndLink) {
    SkinLayout withMask(write("[SCREEN]\nMain=bg.jpg\nMask=mask.bmp\nLink=https://example.org/\n"));
    EXPECT_EQ(withMask.backgroundName(), "bg.jpg");
    EXPECT_EQ(withMask.maskName(), "mask.bmp");
    EXPECT_EQ(withMask.link("https://default.invalid/"), "https://example.org/");

    SkinLayout withoutMask(write("[screen]\nmain=bg.jpg\nMask=\n"));
    EXPECT_EQ(withoutMask.maskName(), "bg.jpg");  // empty counts as missing
    EXPECT_EQ(withoutMask.link("https://default.invalid/"), "https://default.invalid/");

    SkinLayout missingFile((dir_ / "absent.ini").string());
    EXPECT_EQ(missingFile.backgroundName(), "");
    EXPECT_EQ(missingFile.rect("KEY_01E"), SkinLayout::missingRect());
}

}  // namespace
}  // namespace tessera
