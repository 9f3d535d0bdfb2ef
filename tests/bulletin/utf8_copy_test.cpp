// The UTF-8 copies of the bulletins: the same screens for BBS software that
// speaks UTF-8, written in the rebuild's pass and replaced as the bulletins are.
#include "bulletin/utf8_copy.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <ostream>

#include "bulletin/rebuild.h"
#include "support/file_size_limit.h"
#include "support/fixture_config.h"
#include "support/fixture_text.h"
#include "support/test_env.h"
#include "sys/cp437.h"
#include "sys/program_exit.h"

namespace gzt {
namespace {

using test::FileSizeLimit;
using test::Fixture;
using test::ReadFile;
using test::TextFixture;
using test::WriteFile;

const std::string kMarker = "\xFE\xFD\xFE\xFD";

// The text fixtures are the bulletins as UTF-8 with "ESC" for the escape
// byte: the UTF-8 copy of a bulletin is exactly that, with the escape byte
// itself and CR LF line ends.
std::string Utf8Fixture(const std::string& name) {
  std::string out;
  for (char c : Fixture(name)) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  for (size_t p; (p = out.find("ESC")) != std::string::npos;) out.replace(p, 3, "\x1b");
  return out;
}

size_t FilesIn(const std::string& dir) {
  return static_cast<size_t>(
      std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

class Utf8CopyTest : public test::TempDirTest {
 protected:
  RebuildOutcome Rebuild(const NewsConfig& c, bool centred, std::string* notMade = nullptr) {
    const RebuildResult r = RebuildOutputFiles(tpl, c, centred, Utf8CopyNames{"GZT.ANS.utf8", "GZT.ASC.utf8"});
    if (notMade && r.outcome == RebuildOutcome::BuiltWithoutCopies) *notMade = r.file + ": " + std::strerror(r.error);
    return r.outcome;
  }
  StyleTemplate tpl;
};

struct StyleCase {
  uint8_t style;
  const char* name;
  const char* news;
  bool centred;
};
void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

class Utf8CopyStyleTest : public Utf8CopyTest, public ::testing::WithParamInterface<StyleCase> {};

// The copies of every style against the bulletins' own fixtures, control
// codes set: byte for byte.
TEST_P(Utf8CopyStyleTest, CopiesAreTheFixturesInUtf8) {
  const StyleCase& sc = GetParam();
  NewsConfig c = test::FixtureConfig("", sc.style);
  c.colors.border = 0x1E;
  if (sc.style != kMarquis) c.controlCodes = {"@CLS@", "@PAUSE@", "", "|03"};
  WriteFile("GZT.DAT", TextFixture(sc.news));
  EXPECT_EQ(Rebuild(c, sc.centred), RebuildOutcome::Built);
  EXPECT_EQ(ReadFile("GZT.ANS"), TextFixture(std::string(sc.name) + ".ans.txt")) << "the bulletin itself unchanged";
  EXPECT_EQ(ReadFile("GZT.ASC"), TextFixture(std::string(sc.name) + ".asc.txt"));
  EXPECT_EQ(ReadFile("GZT.ANS.utf8"), Utf8Fixture(std::string(sc.name) + ".ans.txt"));
  EXPECT_EQ(ReadFile("GZT.ASC.utf8"), Utf8Fixture(std::string(sc.name) + ".asc.txt"));
}

INSTANTIATE_TEST_SUITE_P(Styles, Utf8CopyStyleTest,
                         ::testing::Values(StyleCase{kPrinterPaper, "printerpaper", "styles.dat.txt", true},
                                           StyleCase{kMarquis, "marquis", "marquis.dat.txt", true},
                                           StyleCase{kNewsPaper, "newspaper", "styles.dat.txt", true},
                                           StyleCase{kBanner, "banner", "styles.dat.txt", false},
                                           StyleCase{kDriveIn, "drivein", "styles.dat.txt", true},
                                           StyleCase{kThreeDee, "threedee", "styles.dat.txt", false},
                                           StyleCase{kSimple, "simple", "styles.dat.txt", true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Utf8CopyRulesTest, EachKindOfPieceKeepsOnlyTheControlBytesItNeeds) {
  struct Case {
    void (*convert)(std::string&, const std::string&);
    const char* kind;
    std::string in, out;
  } cases[] = {
      // Frames: the colour codes' ESC and the line ends stay, the rest are characters.
      {AppendFrameUtf8, "frame", "\x1b[0;44m\xDB\xB0 |\r\n", "\x1b[0;44m\u2588\u2591 |\r\n"},
      // Text: every byte a character, the PC glyphs for controls; NUL stays.
      {AppendTextUtf8, "text", std::string("\x01\x02\x07\x08\x1b\x1f\x7f\x00 a\x82", 11),
       std::string("\u263A\u263B\u2022\u25D8\u2190\u25BC\u2302") + std::string(1, '\0') + " a\u00E9"},
      {AppendTextUtf8, "text", "\xFE\xFD\xFF", "\u25A0\u00B2\u00A0"},
      // Control codes: what the BBS reads as controls stays raw.
      {AppendCodeUtf8, "code", "\x0c@CLS@\x1b[2J\x7f\x01", "\x0c@CLS@\x1b[2J\x7f\x01"},
      {AppendCodeUtf8, "code", "\xFE|03", "\u25A0|03"},
  };
  for (const Case& c : cases) {
    std::string out = "kept:";
    c.convert(out, c.in);
    EXPECT_EQ(out, "kept:" + c.out) << c.kind << " " << c.in;
  }
}

// Control bytes typed into a message (^P in the editor) show as glyphs in
// both copies; the colour codes around them stay codes. Read back by the
// screen's own table, each copy is its bulletin again.
TEST_F(Utf8CopyTest, ControlBytesOfTheTextAreGlyphsAndTheCopyReadsBack) {
  WriteFile("GZT.DAT", kMarker + "\r\n 1/02/93 at  1:02:03 pm\r\nHead\x01line\r\nESC\x1b[31m here\x7f\x0c\r\n");
  NewsConfig c = test::FixtureConfig("", kNewsPaper);
  c.controlCodes = {"\x0c", "", "", ""};
  ASSERT_EQ(Rebuild(c, false), RebuildOutcome::Built);
  for (const char* name : {"GZT.ANS", "GZT.ASC"}) {
    const std::string bulletin = ReadFile(name), copy = ReadFile(std::string(name) + ".utf8");
    EXPECT_NE(copy.find("Head\u263Aline"), std::string::npos) << name;
    EXPECT_NE(copy.find("ESC\u2190[31m here\u2302\u2640"), std::string::npos) << name;
    EXPECT_EQ(copy.substr(0, 3), "\x0c\r\n") << name << ": the initial code stays a control";
    std::string back;
    for (size_t i = 0; i < copy.size();) {
      char32_t u = 0;
      const size_t n = Utf8SequenceAt(copy, i, &u);
      ASSERT_GT(n, 0u) << name << " is not UTF-8 at " << i;
      const int b = UnicodeToCp437(u);
      ASSERT_GE(b, 0) << name << " holds U+" << std::hex << static_cast<uint32_t>(u);
      back += static_cast<char>(b);
      i += n;
    }
    // The table gives ☺ for 0x01 and so on; raw control bytes read as themselves.
    EXPECT_EQ(back, bulletin) << name;
  }
}

// A copy that cannot be made leaves both copies out; the bulletins are
// written all the same and the failure is told.
TEST_F(Utf8CopyTest, AnUncreatableCopyLeavesTheCopiesOutButNotTheBulletins) {
  WriteFile("GZT.DAT", TextFixture("worked_example.dat.txt"));
  WriteFile("GZT.ANS.utf8", "old copy");
  ASSERT_EQ(::mkdir("GZT.ASC.utf8", 0755), 0);
  std::string notMade;
  EXPECT_EQ(Rebuild(test::FixtureConfig("", kPrinterPaper), false, &notMade), RebuildOutcome::BuiltWithoutCopies);
  EXPECT_EQ(notMade.rfind("GZT.ASC.utf8: ", 0), 0u) << notMade;
  EXPECT_EQ(ReadFile("GZT.ASC"), TextFixture("worked_example.asc.txt"));
  EXPECT_EQ(ReadFile("GZT.ANS.utf8"), "old copy");
  EXPECT_EQ(FilesIn("."), 5u) << "GZT.DAT, both bulletins, the old copy and the directory; no temporary";
}

// A copy that cannot be written whole (it is the larger file) stops the
// rebuild: nothing is put in place, neither bulletins nor copies.
TEST_F(Utf8CopyTest, AFailedWriteOfACopyLeavesEveryFileAsItWas) {
  std::string news;
  for (int m = 0; m < 20; ++m) news += kMarker + "\r\nstamp\r\nheadline\r\nsome text\r\n";
  WriteFile("GZT.DAT", news);
  for (const char* name : {"GZT.ANS", "GZT.ASC", "GZT.ANS.utf8", "GZT.ASC.utf8"}) WriteFile(name, "old");
  StyleTemplate probe;
  RebuildOutputFiles(probe, test::FixtureConfig("", kDriveIn), false);
  const off_t ansiSize = static_cast<off_t>(ReadFile("GZT.ANS").size());
  for (const char* name : {"GZT.ANS", "GZT.ASC"}) WriteFile(name, "old");
  {
    // Room for the bulletin, not for its copy (three bytes a frame character).
    FileSizeLimit limit(static_cast<rlim_t>(ansiSize + 100));
    const RebuildResult r =
        RebuildOutputFiles(tpl, test::FixtureConfig("", kDriveIn), false, Utf8CopyNames{"GZT.ANS.utf8", "GZT.ASC.utf8"});
    EXPECT_EQ(r.outcome, RebuildOutcome::IoFailure);
    EXPECT_EQ(r.stop.code, EFBIG);
  }
  for (const char* name : {"GZT.ANS", "GZT.ASC", "GZT.ANS.utf8", "GZT.ASC.utf8"}) EXPECT_EQ(ReadFile(name), "old") << name;
  EXPECT_EQ(FilesIn("."), 5u) << "no temporary stays";
}

}  // namespace
}  // namespace gzt
