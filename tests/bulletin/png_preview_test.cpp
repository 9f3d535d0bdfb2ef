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
