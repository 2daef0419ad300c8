/*
 * Runs the dominoes program through its command line with --screenshot and judges it from outside,
 * by its exit status, its printed output and the PNG it leaves.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "support/run_dominoes.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

class ScreenshotCliTest : public ::testing::Test {
 protected:
  TempDir dir_{"dominoes-app"};
};

TEST_F(ScreenshotCliTest, WritesTheFrameAsAPngOfTheScreenSize) {
  const fs::path png = dir_ / "shot.png";
  const Outcome run = Dominoes("--screenshot " + png.string() + " --at-frame 30 --screen 270x480 " +
                               "--data-dir " + (dir_ / "data"));
  ASSERT_EQ(run.status, 0) << run.output;
  int width = 0, height = 0, channels = 0;
  // Asking for 3 channels makes stbi_load return packed RGB whatever the file holds, which the i *
  // 3 indexing below relies on. The deleter frees the pixels even when an ASSERT returns early.
  std::unique_ptr<unsigned char, void (*)(void*)> pixels(
      stbi_load(png.c_str(), &width, &height, &channels, 3), stbi_image_free);
  ASSERT_TRUE(pixels) << "no readable PNG at " << png;
  EXPECT_EQ(width, 270);
  EXPECT_EQ(height, 480);
  // Frame 30 is the start screen: its sky fills the corners and its white title shows.
  const unsigned char* corner = pixels.get();
  // stb_image puts the top row first, so this is the top left pixel. Red should be 0.36 * 255 =
  // 91.8, so 89 to 94 pass.
  EXPECT_NEAR(corner[0], 0.36 * 255, 3);
  EXPECT_NEAR(corner[1], 0.64 * 255, 3);
  EXPECT_NEAR(corner[2], 0.85 * 255, 3);
  int white = 0;
  for (int i = 0; i < width * height; ++i)
    white +=
        pixels.get()[i * 3] > 240 && pixels.get()[i * 3 + 1] > 240 && pixels.get()[i * 3 + 2] > 240;
  EXPECT_GT(white, 100);
}

TEST_F(ScreenshotCliTest, AFileThatCannotBeWrittenFailsWithItsName) {
  // Nothing here creates the folder "missing", so the file has nowhere to go.
  const std::string png = dir_ / "missing/shot.png";
  const Outcome run = Dominoes("--screenshot " + png + " --at-frame 2 --screen 64x64 --data-dir " +
                               (dir_ / "data"));
  EXPECT_NE(run.status, 0);
  EXPECT_THAT(run.output, HasSubstr(png));
}

}  // namespace
