// The command-line jobs, run as cron would run them: no terminal, a bare
// environment, results told by exit codes.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "config/config_file.h"
#include "news/news_file.h"
#include "shell/app.h"
#include "shell/command_line.h"
#include "shell/commands.h"
#include "shell/menu_tree.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::ReadFile;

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
  EXPECT_NE(Err().find("cannot write"), std::string::npos) << Err();
  ASSERT_EQ(::rmdir("GZT.ANS"), 0);
  test::WriteFile("GZT.ANS", "old ansi");

  config.outputPath = "";
  SaveConfig(config);
  EXPECT_EQ(Run("--rebuild left --png " + dir + "/missing/x.png"), 73) << "picture cannot be written";
  EXPECT_EQ(Run("--rebuild center"), 0);
  EXPECT_EQ(Run("--help"), 0);
  EXPECT_NE(ReadFile("out.txt").find("--rebuild center|left"), std::string::npos);
  EXPECT_EQ(Run("--version"), 0);
  EXPECT_EQ(ReadFile("out.txt"), "gazetron 1.10\n");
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
  const Case cases[] = {
      {"--rebuild center", 0, "", "", {"GZT.ANS", "GZT.ASC"}},
      {"--rebuild=left", 0, "", "", {"GZT.ANS", "GZT.ASC"}},
      {"-r center", 0, "", "", {"GZT.ANS", "GZT.ASC"}},
      {"-rleft", 0, "", "", {"GZT.ANS", "GZT.ASC"}},
      {"--reb c", 0, "", "", {"GZT.ANS", "GZT.ASC"}},
      {"--rebuild left --png=p.png", 0, "", "", {"GZT.ANS", "GZT.ASC", "p.png"}},
      {"--pn p.png -r l", 0, "", "", {"GZT.ANS", "GZT.ASC", "p.png"}},
      {"-p p.png", 66, "", "gazetron: cannot read " + dir + "/GZT.ANS: No such file or directory (rebuild first)\n", {}},
      {"--help", 0, "HELP", "", {}},
      {"--he", 0, "HELP", "", {}},
      {"-h", 0, "HELP", "", {}},
      {"--version", 0, "gazetron 1.10\n", "", {}},
      {"-V", 0, "gazetron 1.10\n", "", {}},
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
  EXPECT_EQ(Run("--png p.png"), 0) << Err();
}

}  // namespace
}  // namespace gzt
