// The picture renderer is opened at run time: a missing library is a
// RendererMissing outcome with a message a Sysop can act on, never a crash
// at start-up or a "cannot write" that blames the file.
#include "bulletin/png_preview.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace gzt {
namespace {

class PngPreviewTest : public test::TempDirTest {};

#ifdef GAZETRON_PNG

TEST_F(PngPreviewTest, MissingLibraryIsReportedAsMissingAndNamesThePackage) {
  std::string why;
  EXPECT_EQ(RenderAnsiToPngWith("libansilove-not-there.so.1", "\x1B[1;33mHi", "x.png", &why),
            PngOutcome::RendererMissing);
  EXPECT_NE(why.find("libansilove1"), std::string::npos) << why;
  EXPECT_NE(why.find("libansilove-not-there.so.1"), std::string::npos) << "the loader's reason is kept: " << why;
  EXPECT_FALSE(test::FileExists("x.png"));
}

TEST_F(PngPreviewTest, LibraryWithoutTheRendererIsMissingToo) {
  // The C library loads but has none of libansilove's functions.
  std::string why;
  EXPECT_EQ(RenderAnsiToPngWith("libc.so.6", "Hi", "x.png", &why), PngOutcome::RendererMissing);
  EXPECT_NE(why.find("lacks"), std::string::npos) << why;
}

TEST_F(PngPreviewTest, InstalledLibraryWritesAPngOrSaysWhyNot) {
  std::string why;
  ASSERT_EQ(RenderAnsiToPng("\x1B[1;33mHi\r\n", "x.png", &why), PngOutcome::Written) << why;
  EXPECT_EQ(test::ReadFile("x.png").substr(0, 8), "\x89PNG\r\n\x1A\n");
  EXPECT_EQ(RenderAnsiToPng("Hi", dir + "/no/such/dir/x.png", &why), PngOutcome::Failed);
  EXPECT_FALSE(why.empty());
}

// The picture's height in pixels, from its IHDR chunk.
uint32_t PngHeight(const std::string& png) {
  if (png.size() < 24) return 0;
  uint32_t h = 0;
  for (int i = 20; i < 24; ++i) h = (h << 8) | static_cast<unsigned char>(png[static_cast<size_t>(i)]);
  return h;
}

// The bound the height cap relies on is never below what the renderer
// draws: for cursor movements, wraps and a real bulletin.
TEST_F(PngPreviewTest, TheRowBoundIsNeverBelowThePicturesHeight) {
  const std::string inputs[] = {
      "one line",
      "a\r\nb\r\nc\r\n",
      std::string(200, 'w'),
      "\x1b[20Bdown",
      "x\x1b[7;30Hplaced\r\n",
      "\x1b[s\x1b[12B\x1b[uback",
      "\r\n\r\n\r\n\x1b[2Aup\x1b[300Cfar",
      test::Fixture("marquis.ans"),
  };
  for (const std::string& ansi : inputs) {
    std::string why;
    ASSERT_EQ(RenderAnsiToPng(ansi, "x.png", &why), PngOutcome::Written) << why;
    const uint32_t height = PngHeight(test::ReadFile("x.png"));
    EXPECT_GT(height, 0u);
    EXPECT_GE(AnsiRowsUpperBound(ansi) * 16, height) << ansi.substr(0, 40);
  }
  EXPECT_EQ(AnsiRowsUpperBound("\x1b[9999B"), 10000u);
  EXPECT_EQ(AnsiRowsUpperBound(""), 1u);
}

TEST_F(PngPreviewTest, APictureTallerThanTheCapIsRefusedAndTheOldOneKept) {
  test::WriteFile("x.png", "old picture");
  std::string why;
  EXPECT_EQ(RenderAnsiToPng(std::string(kPngMaxRows, '\n'), "x.png", &why), PngOutcome::Failed);
  EXPECT_NE(why.find("more than the 4000 a picture may have"), std::string::npos) << why;
  EXPECT_EQ(test::ReadFile("x.png"), "old picture");
  std::string tallest;
  for (uint64_t row = 1; row < kPngMaxRows; ++row) tallest += "x\r\n";
  ASSERT_EQ(RenderAnsiToPng(tallest + "x", "x.png", &why), PngOutcome::Written) << why;
  EXPECT_EQ(PngHeight(test::ReadFile("x.png")), kPngMaxRows * 16);
}

#else

TEST_F(PngPreviewTest, BuildWithoutPngSaysSo) {
  std::string why;
  EXPECT_EQ(RenderAnsiToPng("Hi", "x.png", &why), PngOutcome::RendererMissing);
  EXPECT_NE(why.find("built without --png"), std::string::npos) << why;
  EXPECT_FALSE(test::FileExists("x.png"));
}

#endif

}  // namespace
}  // namespace gzt
