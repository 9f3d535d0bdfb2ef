// The command-line jobs, run as cron would run them: no terminal, a bare
// environment, results told by exit codes.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#ifdef GAZETRON_PNG
#include <png.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "config/config_file.h"
#include "store/news_file.h"
#include "bulletin/png_preview.h"
#include "bulletin/style_template.h"
#include "shell/app.h"
#include "shell/command_line.h"
#include "shell/commands.h"
#include "shell/menu_tree.h"
#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::ReadFile;

#ifdef GAZETRON_PNG
// The screen rows an ANSI bulletin fills: its lines without the marquee
// continuation pieces (a "C" directly followed by ESC), up to the last line
// that shows anything but escape sequences.
uint32_t ScreenRows(const std::string& ansi) {
  uint32_t rows = 0, lastShown = 0;
  size_t start = 0;
  while (start < ansi.size()) {
    size_t end = ansi.find("\r\n", start);
    if (end == std::string::npos) end = ansi.size();
    const std::string line = ansi.substr(start, end - start);
    start = end + 2;
    if (line.find("C\x1B") != std::string::npos) continue;
    ++rows;
    bool shows = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\x1B') {
        while (i < line.size() && !std::isalpha(static_cast<unsigned char>(line[i]))) ++i;
      } else {
        shows = true;
      }
    }
    if (shows) lastShown = rows;
  }
  return lastShown;
}
#endif

class BatchE2E : public test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    config = DefaultConfig();
    config.controlCodes = {"@CLS@", "@PAUSE@", "", "@X@"};
  }
  // Runs the program with the arguments in an empty environment, no terminal.
  int Run(const std::string& args) {
    std::string cmd = "cd '" + dir + "' && /usr/bin/env -i " + GAZETRON_BINARY + " " + args + " </dev/null >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Err() { return ReadFile(dir + "/err.txt"); }
  NewsConfig config;
};

TEST_F(BatchE2E, RebuildWritesWhatTheMenuWritesForEveryStyle) {
  EnsureNewsFile(kNewsFileName);
  for (int style = 0; style < kStyleCount; ++style) {
    for (bool center : {true, false}) {
      config.style = static_cast<uint8_t>(style);
      SaveConfig(config);
      App app(kit);
      app.config = config;
      DispatchCommand(app, center ? kCmdCenterText : kCmdLeftJustify);
      const std::string menuAnsi = ReadFile("GZT.ANS"), menuAscii = ReadFile("GZT.ASC");
      ASSERT_FALSE(menuAnsi.empty());
      unlink("GZT.ANS");
      unlink("GZT.ASC");
      ASSERT_EQ(Run(center ? "--rebuild center" : "--rebuild left"), 0) << Err();
      EXPECT_EQ(ReadFile("out.txt"), "");
      EXPECT_EQ(Err(), "");
      EXPECT_EQ(ReadFile("GZT.ANS"), menuAnsi) << StyleName(style);
      EXPECT_EQ(ReadFile("GZT.ASC"), menuAscii) << StyleName(style);
    }
  }
}

#ifdef GAZETRON_PNG
TEST_F(BatchE2E, PngHasEightBySixteenPixelsACellForEveryStyle) {
  EnsureNewsFile(kNewsFileName);
  for (int style = 0; style < kStyleCount; ++style) {
    config.style = static_cast<uint8_t>(style);
    SaveConfig(config);
    ASSERT_EQ(Run("--rebuild left --png preview.png"), 0) << Err();
    // Decoded whole, not only its header read.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, "preview.png")) << image.message;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    const uint32_t rows = ScreenRows(ReadFile("GZT.ANS"));
    EXPECT_EQ(image.width, 640u) << StyleName(style);
    EXPECT_EQ(image.height, 16u * rows) << StyleName(style);
    // Not a blank picture: the border colour shows somewhere.
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), png_byte{0}), static_cast<long>(pixels.size()));
  }
  // The picture alone, from the bulletin already written.
  unlink("preview.png");
  ASSERT_EQ(Run("--png preview.png"), 0) << Err();
  EXPECT_TRUE(test::FileExists("preview.png"));
}
#else
TEST_F(BatchE2E, PngInABuildWithoutItIsUnavailableAfterTheRebuild) {
  EnsureNewsFile(kNewsFileName);
  SaveConfig(config);
  EXPECT_EQ(Run("--rebuild left --png preview.png"), 69);
  EXPECT_NE(Err().find("built without --png"), std::string::npos) << Err();
  EXPECT_TRUE(test::FileExists("GZT.ANS")) << "the rebuild is done before the picture is refused";
  EXPECT_FALSE(test::FileExists("preview.png"));
}
#endif

#ifdef GAZETRON_PNG
// A decoded PNG, cut into 8x16 cells.
struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<png_byte> rgb;
  bool Load(const std::string& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    width = image.width;
    height = image.height;
    return true;
  }
  uint32_t Rows() const { return height / 16; }
  uint32_t Pixel(uint32_t x, uint32_t y) const {
    const png_byte* p = &rgb[3 * (static_cast<size_t>(y) * width + x)];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  // The cell's glyph as the pixels that differ from its top left pixel: the
  // same for the same character whatever its two colours are.
  std::vector<bool> Shape(uint32_t col, uint32_t row) const {
    std::vector<bool> shape;
    const uint32_t first = Pixel(col * 8, row * 16);
    for (uint32_t y = 0; y < 16; ++y)
      for (uint32_t x = 0; x < 8; ++x) shape.push_back(Pixel(col * 8 + x, row * 16 + y) != first);
    return shape;
  }
  // The colour of a cell of one colour only, or -1.
  long Solid(uint32_t col, uint32_t row) const {
    const std::vector<bool> shape = Shape(col, row);
    if (std::find(shape.begin(), shape.end(), true) != shape.end()) return -1;
    return Pixel(col * 8, row * 16);
  }
};

// The PNG shows the picture of the ASCII file (where its ASCII form is the
// same picture), every marquee row 79 blocks side by side in two colours.
TEST_F(BatchE2E, PngShowsTheAsciiPictureAndWholeMarqueeRows) {
  EnsureNewsFile(kNewsFileName);
  config.colors.border = 0x1E;  // marquee blocks yellow and blue, neither black
  config.controlCodes[0] = "";  // the first message's opening on the picture's top row
  for (int style = 0; style < kStyleCount; ++style)
    for (bool centred : {true, false}) {
      const std::string what = StyleName(style) + (centred ? " centred" : " left");
      config.style = static_cast<uint8_t>(style);
      SaveConfig(config);
      ASSERT_EQ(Run(centred ? "--rebuild center --png ansi.png" : "--rebuild left --png ansi.png"), 0) << Err();
      std::vector<std::string> ascii = test::SplitCrLf(ReadFile("GZT.ASC"));
      StyleTemplate tpl;
      BuildStyleTemplate(tpl, config);
      if (style == kMarquis) {
        // The ASCII file closes a message with two more lines than the ANSI
        // file's single closing row: the second block line and an empty one.
        for (size_t i = 0; i + 2 < ascii.size(); ++i)
          if (ascii[i] == tpl.Ascii.BottomLine1 && ascii[i + 1] == tpl.Ascii.BottomLine2 && ascii[i + 2].empty())
            ascii.erase(ascii.begin() + static_cast<long>(i) + 1, ascii.begin() + static_cast<long>(i) + 3);
      }
      std::string why;
      ASSERT_EQ(RenderAnsiToPng(test::JoinCrLf(ascii), "ascii.png", &why), PngOutcome::Written) << why;
      Picture shown, wanted;
      ASSERT_TRUE(shown.Load("ansi.png")) << what;
      ASSERT_TRUE(wanted.Load("ascii.png")) << what;
      ASSERT_EQ(shown.Rows(), wanted.Rows()) << what;
      ASSERT_LE(shown.Rows(), ascii.size()) << what;  // a picture ends at its last row that shows something
      int marqueeRows = 0;
      for (uint32_t r = 0; r < shown.Rows(); ++r) {
        for (uint32_t c = 0; c < 80; ++c)
          EXPECT_EQ(shown.Shape(c, r), wanted.Shape(c, r)) << what << " row " << r + 1 << " column " << c + 1;
        if (style != kMarquis || (ascii[r] != tpl.Ascii.TopLine1 && ascii[r] != tpl.Ascii.TopLine2)) continue;
        ++marqueeRows;
        // Solid blocks in columns 1-79, each unlike its neighbour and unlike
        // the empty column 80. (A bright border lends its intensity to the
        // inverse block after it, so the inverse blocks need not all match.)
        const long beyond = shown.Solid(79, r);
        EXPECT_EQ(beyond, wanted.Solid(79, r)) << what << " row " << r + 1 << ": nothing in column 80";
        for (uint32_t c = 0; c < 79; ++c) {
          const long cell = shown.Solid(c, r);
          EXPECT_TRUE(cell != -1 && cell != beyond) << what << " row " << r + 1 << " column " << c + 1;
          if (c > 0) {
            EXPECT_NE(cell, shown.Solid(c - 1, r)) << what << " row " << r + 1 << " column " << c + 1;
          }
        }
      }
      if (style == kMarquis) {
        EXPECT_EQ(marqueeRows, 3 * 3 + 1) << what;
      }
    }
}
#endif

// --fit-pages lays the bulletins out for that page length instead of
// gzt.cnf's, which it leaves as it is; gzt.cnf's own page length is used
// without the option.
TEST_F(BatchE2E, FitPagesRebuildsForItsPageLengthAndGztCnfKeepsItsOwn) {
  std::string news;
  for (int k = 0; k < 12; ++k) {
    news += "\xFE\xFD\xFE\xFD\r\nStamp " + std::to_string(k) + "\r\nHeadline\r\n";
    for (int i = 0; i < k % 5; ++i) news += "text\r\n";
  }
  test::WriteFile("GZT.DAT", news);
  config.outputPath = dir + "/";
  config.style = kPrinterPaper;
  auto menuRebuild = [&](int pageLength) {
    App app(kit);
    app.config = config;
    app.config.pageLength = pageLength;
    DispatchCommand(app, kCmdLeftJustify);
    return ReadFile("GZT.ANS") + ReadFile("GZT.ASC");
  };
  const std::string fitted = menuRebuild(23), unfitted = menuRebuild(0);
  ASSERT_NE(fitted, unfitted);
  SaveConfig(config);
  const std::string cnf = ReadFile("gzt.cnf");
  ASSERT_EQ(Run("--rebuild left --fit-pages 23"), 0) << Err();
  EXPECT_EQ(ReadFile("GZT.ANS") + ReadFile("GZT.ASC"), fitted);
  EXPECT_EQ(ReadFile("gzt.cnf"), cnf) << "not written by a job";
  ASSERT_EQ(Run("--rebuild left"), 0) << Err();
  EXPECT_EQ(ReadFile("GZT.ANS") + ReadFile("GZT.ASC"), unfitted);
  config.pageLength = 23;
  SaveConfig(config);
  ASSERT_EQ(Run("--rebuild left"), 0) << Err();
  EXPECT_EQ(ReadFile("GZT.ANS") + ReadFile("GZT.ASC"), fitted) << "gzt.cnf's page length";
  ASSERT_EQ(Run("--rebuild left -f 0"), 0) << Err();
  EXPECT_EQ(ReadFile("GZT.ANS") + ReadFile("GZT.ASC"), unfitted) << "0 turns it off";
  EXPECT_EQ(Run("--fit-pages 23"), 64);
  EXPECT_EQ(Err(), "gazetron: --fit-pages goes with --rebuild\nTry 'gazetron --help' for more information.\n");
}

TEST_F(BatchE2E, ExitCodesTellWhatWentWrong) {
  EXPECT_EQ(Run("--rebuild"), 64);
  EXPECT_EQ(Run("--rebuild sideways"), 64);
  EXPECT_EQ(Run("--frobnicate"), 64);
  EXPECT_EQ(Run("--png"), 64);
  EXPECT_EQ(Run("--rebuild left"), 66) << "no gzt.cnf";
  EXPECT_FALSE(test::FileExists("gzt.cnf"));
  SaveConfig(config);
  EXPECT_EQ(Run("--rebuild left"), 66) << "no GZT.DAT";
  EXPECT_FALSE(test::FileExists("GZT.DAT"));
  EXPECT_NE(Err().find("GZT.DAT"), std::string::npos);
  EXPECT_EQ(Run("--png x.png"), 66) << "no bulletin yet";

  test::WriteFile("GZT.DAT", "");
  test::WriteFile("GZT.ANS", "old ansi");
  EXPECT_EQ(Run("--rebuild left"), 65) << "no messages";
  EXPECT_EQ(ReadFile("GZT.ANS"), "old ansi");

  EnsureNewsFile(kNewsFileName);
  unlink("GZT.DAT");
  EnsureNewsFile(kNewsFileName);
  config.outputPath = dir + "/missing/";
  SaveConfig(config);
  EXPECT_EQ(Run("--rebuild left"), 78) << "output directory missing";
  EXPECT_NE(Err().find("gzt.cnf line 3"), std::string::npos) << Err();
  EXPECT_EQ(Run("--rebuild left --png " + dir + "/missing/x.png"), 78);

  config.outputPath = dir + "/";
  SaveConfig(config);
  unlink("GZT.ANS");
  ASSERT_EQ(::mkdir("GZT.ANS", 0755), 0);
  EXPECT_EQ(Run("--rebuild left"), 73) << "a directory in the way of the bulletin";
  // One line naming the file and the reason, and nothing before it.
  EXPECT_EQ(Err(), "gazetron: cannot write " + dir + "/GZT.ANS: Is a directory; the previous bulletin files are "
                   "unchanged\n");
  ASSERT_EQ(::rmdir("GZT.ANS"), 0);
  test::WriteFile("GZT.ANS", "old ansi");

  config.outputPath = "";
  SaveConfig(config);
#ifdef GAZETRON_PNG
  EXPECT_EQ(Run("--rebuild left --png " + dir + "/missing/x.png"), 73) << "picture cannot be written";
#endif
  EXPECT_EQ(Run("--rebuild center"), 0);
  EXPECT_EQ(Run("--help"), 0);
  EXPECT_NE(ReadFile("out.txt").find("--rebuild center|left"), std::string::npos);
  EXPECT_EQ(Run("--version"), 0);
  const std::string version = ReadFile("out.txt");
  EXPECT_EQ(version.substr(0, version.find('\n')), "gazetron 1.10");
  EXPECT_NE(version.find("\nLicense MIT"), std::string::npos) << version;
  EXPECT_NE(version.find("the Gazetron authors"), std::string::npos) << version;
}

TEST_F(BatchE2E, AnotherWriterHoldingTheNewsFileMakesTheJobReportBusy) {
  SaveConfig(config);
  EnsureNewsFile(kNewsFileName);
  int fd = ::open("GZT.DAT", O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  EXPECT_EQ(Run("--rebuild left"), 75);
  EXPECT_NE(Err().find("busy"), std::string::npos);
  EXPECT_FALSE(test::FileExists("GZT.ANS"));
  ::close(fd);
  EXPECT_EQ(Run("--rebuild left"), 0);
}

// Command lines against the job they start: exit code, standard output and
// error exactly, and the files the job leaves.
TEST_F(BatchE2E, CommandLinesStartTheirJobOrSayWhyNotInOneLine) {
  SaveConfig(config);
  EnsureNewsFile(kNewsFileName);
  const std::string tryHelp = "Try 'gazetron --help' for more information.\n";
  struct Case {
    std::string args;
    int code;
    std::string out, err;              // out "HELP" stands for the help text
    std::vector<std::string> written;  // of GZT.ANS, GZT.ASC, p.png
  };
  const std::string version =
      "gazetron 1.10\n"
      "Copyright (c) 2026 the Gazetron authors\n"
      "License MIT: free to use, copy, change and share, with no warranty.\n";
  const Case cases[] = {
      {"--rebuild center", 0, "", "", {"GZT.ANS", "GZT.ASC"}},
      {"--rebuild=left", 0, "", "", {"GZT.ANS", "GZT.ASC"}},
      {"-r center", 0, "", "", {"GZT.ANS", "GZT.ASC"}},
      {"-rleft", 0, "", "", {"GZT.ANS", "GZT.ASC"}},
      {"--reb c", 0, "", "", {"GZT.ANS", "GZT.ASC"}},
#ifdef GAZETRON_PNG
      {"--rebuild left --png=p.png", 0, "", "", {"GZT.ANS", "GZT.ASC", "p.png"}},
      {"--pn p.png -r l", 0, "", "", {"GZT.ANS", "GZT.ASC", "p.png"}},
#endif
      {"-p p.png", 66, "", "gazetron: cannot read " + dir + "/GZT.ANS: No such file or directory (rebuild first)\n", {}},
      {"--help", 0, "HELP", "", {}},
      {"--he", 0, "HELP", "", {}},
      {"-h", 0, "HELP", "", {}},
      {"--version", 0, version, "", {}},
      {"-V", 0, version, "", {}},
      {"--rebuild", 64, "", "gazetron: option '--rebuild' requires an argument\n" + tryHelp, {}},
      {"--rebuild sideways", 64, "", "gazetron: --rebuild takes center or left, not 'sideways'\n" + tryHelp, {}},
      {"--frobnicate", 64, "", "gazetron: unrecognized option '--frobnicate'\n" + tryHelp, {}},
      {"-x", 64, "", "gazetron: invalid option -- 'x'\n" + tryHelp, {}},
      {"--png", 64, "", "gazetron: option '--png' requires an argument\n" + tryHelp, {}},
      {"--png=", 64, "", "gazetron: --png needs a file name\n" + tryHelp, {}},
      {"--help=1", 64, "", "gazetron: option '--help' doesn't allow an argument\n" + tryHelp, {}},
      {"-r left -r left", 64, "", "gazetron: --rebuild given twice\n" + tryHelp, {}},
      {"center", 64, "", "gazetron: unexpected argument 'center'\n" + tryHelp, {}},
      {"--rebuild left now", 64, "", "gazetron: unexpected argument 'now'\n" + tryHelp, {}},
      {"\"$(printf '\\055-\\033]0;x\\007')\"", 64, "", "gazetron: unrecognized option '--\\x1b]0;x\\x07'\n" + tryHelp, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    for (const char* f : {"GZT.ANS", "GZT.ASC", "p.png"}) unlink(f);
    EXPECT_EQ(Run(c.args), c.code);
    EXPECT_EQ(ReadFile("out.txt"), c.out == "HELP" ? UsageText() : c.out);
    EXPECT_EQ(Err(), c.err);
    std::vector<std::string> written;
    for (const char* f : {"GZT.ANS", "GZT.ASC", "p.png"})
      if (test::FileExists(f)) written.push_back(f);
    EXPECT_EQ(written, c.written);
  }
}

// Every file below the test's directory, as path -> bytes.
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (!e.is_directory()) files[e.path().string()] = ReadFile(e.path().string());
  return files;
}

// A hand-edited gzt.cnf whose output path or file names would put a bulletin
// elsewhere: the job names the line, quotes the value with its control bytes
// escaped, exits 78 and writes nothing, anywhere.
TEST_F(BatchE2E, UnusableOutputValuesStopTheJobBeforeItWrites) {
  ASSERT_EQ(::mkdir("bbs", 0755), 0);
  ASSERT_EQ(::mkdir("bbs/deeper", 0755), 0);
  EnsureNewsFile(kNewsFileName);
  struct Case {
    const char* name;
    std::string outputPath, ansi, ascii, args;
    std::string err;  // after "gazetron: gzt.cnf line "
  };
  const std::string plain = "is not a plain file name (no \"/\", not \".\" or \"..\")";
  const Case cases[] = {
      {"AnsiUp", "", "../x", "GZT.ASC", "--rebuild center", "4: ANSI file name \"../x\" " + plain},
      {"AsciiUp", dir + "/bbs/deeper/", "GZT.ANS", "../../../x.as", "--rebuild left",
       "5: ASCII file name \"../../../x.as\" " + plain},
      {"Dot", "", ".", "GZT.ASC", "--rebuild left", "4: ANSI file name \".\" " + plain},
      {"DotDot", "", "GZT.ANS", "..", "--rebuild left", "5: ASCII file name \"..\" " + plain},
      {"Empty", "", "", "GZT.ASC", "--rebuild left", "4: ANSI file name \"\" " + plain},
      {"Absolute", "", "/tmp/x.ans", "GZT.ASC", "--png p.png", "4: ANSI file name \"/tmp/x.ans\" " + plain},
      {"EscapeInPath", "\x1b]0;owned\x07/", "GZT.ANS", "GZT.ASC", "--rebuild left",
       "3: output path \"\\x1b]0;owned\\x07/\" is not an existing directory"},
      {"PathToNowhere", "nowhere/", "GZT.ANS", "GZT.ASC", "--rebuild left --png p.png",
       "3: output path \"nowhere/\" is not an existing directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config.outputPath = c.outputPath;
    config.ansiFileName = c.ansi;
    config.asciiFileName = c.ascii;
    SaveConfig(config);
    unlink("err.txt");
    unlink("out.txt");
    const auto before = Tree(dir);
    EXPECT_EQ(Run(c.args), 78);
    EXPECT_EQ(Err(), "gazetron: gzt.cnf line " + c.err + "\n");
    EXPECT_EQ(ReadFile("out.txt"), "");
    unlink("err.txt");
    unlink("out.txt");
    EXPECT_EQ(Tree(dir), before) << "nothing written";
    EXPECT_FALSE(test::FileExists("/x.as"));
  }
  // The picture needs no ASCII file name.
  config = DefaultConfig();
  config.asciiFileName = "../x";
  SaveConfig(config);
  ASSERT_EQ(Run("--rebuild left"), 78);
  config.asciiFileName = "GZT.ASC";
  SaveConfig(config);
  ASSERT_EQ(Run("--rebuild left"), 0) << Err();
  config.asciiFileName = "../x";
  SaveConfig(config);
#ifdef GAZETRON_PNG
  EXPECT_EQ(Run("--png p.png"), 0) << Err();
#else
  EXPECT_EQ(Run("--png p.png"), 69) << Err();
#endif
}

}  // namespace
}  // namespace gzt

namespace gzt {
namespace {

// A GZT.$$$ that is no complete journal (cut off, an older version's) may
// mean GZT.DAT was being overwritten from it: GZT.DAT is not published as if
// whole, at that job or any later one, until GZT.DAT has changed since.
TEST_F(BatchE2E, ANewsFileThatMayBeDamagedIsNotPublishedUntilItChanges) {
  config.outputPath = "";
  SaveConfig(config);
  EnsureNewsFile(kNewsFileName);
  test::WriteFile(dir + "/GZT.ANS", "old");
  test::WriteFile(dir + "/GZT.$$$", "an older journal, cut off");
  EXPECT_EQ(Run("--rebuild center"), kExitDataError);
  EXPECT_NE(Err().find("GZT.DAT may be damaged"), std::string::npos) << Err();
  EXPECT_EQ(ReadFile(dir + "/GZT.$$$.old"), "an older journal, cut off");
  EXPECT_EQ(Run("--rebuild center"), kExitDataError);
  EXPECT_NE(Err().find("was set aside since it last changed"), std::string::npos) << Err();
  EXPECT_EQ(ReadFile(dir + "/GZT.ANS"), "old");
  // The Sysop has looked at it: a touch, and the job publishes it.
  ASSERT_EQ(::utimensat(AT_FDCWD, "GZT.DAT", nullptr, 0), 0);
  EXPECT_EQ(Run("--rebuild center"), 0) << Err();
  EXPECT_NE(ReadFile(dir + "/GZT.ANS"), "old");
}

}  // namespace
}  // namespace gzt
