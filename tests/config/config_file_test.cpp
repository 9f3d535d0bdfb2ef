/*
 * Tests how gzt.cnf is found, read, created and written back, using real files in a temporary
 * directory. Most tests write exact bytes, load them into a NewsConfig, and compare the fields or
 * the bytes of a following save. The file is positional: sixteen lines in a fixed order, an
 * optional end mark (0x1A) and a page length after it, so a single lost or extra line shifts
 * everything behind it. Failures that stop the program are caught as ProgramExit, whose code and
 * lines are checked.
 */
#include "config/config_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "config/page_length.h"
#include "sys/line_reader.h"
#include "sys/program_exit.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::ReadFile;
using test::WriteFile;

class ConfigFileTest : public test::TempDirTest {
 protected:
  static std::string Lines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
  }
  // A complete file with the given colour lines and control codes.
  static std::string File16(const std::string& bbs = "My BBS", const std::string& style = "BANNER") {
    return Lines({bbs, "Me", "/tmp/", "A.ANS", "A.ASC", style, "\x01", "\x02", "\x03", "\x05", "\x06", "\x07", "i0",
                  "c1", "c2", "c3"});
  }
  // Makes a socket, which exists and is no directory but cannot be opened.
  void MakeSocket(const std::string& name) {
    sock_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/%s", dir.c_str(), name.c_str());
    // The bind is what makes the name appear in the directory. The descriptor is kept in sock_ for
    // TearDown to close, and -1 there means no socket was made.
    ASSERT_EQ(::bind(sock_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  }
  void TearDown() override {
    if (sock_ >= 0) ::close(sock_);
    TempDirTest::TearDown();
  }
  int sock_ = -1;
};

TEST_F(ConfigFileTest, MissingFileIsCreatedWithDefaultsByteForByte) {
  NewsConfig c;
  LoadConfig(c);
  // The colour lines hold one raw byte each, and the four empty control codes are still written as
  // four empty lines, so a new file has all sixteen.
  const std::string expected = "Corvalis BBS\r\nAnsel Quorry\r\n" + dir +
                               "/\r\nGZT.ANS\r\nGZT.ASC\r\nTHREEDEE\r\n\x04\r\n\x1E\r\n\x30\r\n\x1F\r\n\x47\r\n"
                               "\x70\r\n\r\n\r\n\r\n\r\n";
  EXPECT_EQ(ReadFile("gzt.cnf"), expected);
  EXPECT_EQ(c.bbsName, "Corvalis BBS");
  EXPECT_EQ(c.sysopName, "Ansel Quorry");
  EXPECT_EQ(c.outputPath, dir + "/");
  EXPECT_EQ(c.style, kThreeDee);
  EXPECT_EQ(c.colors.border, 0x04);
  EXPECT_EQ(c.colors.textLine2, 0x70);
  for (const auto& code : c.controlCodes) EXPECT_EQ(code, "");
}

TEST_F(ConfigFileTest, ReadsEveryFieldAndSavesTheSameBytes) {
  WriteFile("gzt.cnf", File16());
  NewsConfig c;
  LoadConfig(c);
  EXPECT_EQ(c.bbsName, "My BBS");
  EXPECT_EQ(c.outputPath, "/tmp/");
  EXPECT_EQ(c.asciiFileName, "A.ASC");
  EXPECT_EQ(c.style, kBanner);
  EXPECT_EQ(c.colors.border, 1);
  EXPECT_EQ(c.colors.headline, 5);
  EXPECT_EQ(c.controlCodes[0], "i0");
  EXPECT_EQ(c.controlCodes[3], "c3");
  // With the old file gone, the bytes compared below can come only from the fields in c.
  unlink("gzt.cnf");
  SaveConfig(c);
  EXPECT_EQ(ReadFile("gzt.cnf"), File16());
}

TEST_F(ConfigFileTest, AFileWithLfLineEndsReadsLineByLineAndSavesInCrLf) {
  std::string lf = File16();
  // Erasing one character at the CR leaves its LF in place, and the search repeats until no pair
  // remains.
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  WriteFile("gzt.cnf", lf);
  NewsConfig c;
  LoadConfig(c);
  EXPECT_EQ(c.bbsName, "My BBS");
  EXPECT_EQ(c.sysopName, "Me");
  EXPECT_EQ(c.outputPath, "/tmp/");
  EXPECT_EQ(c.ansiFileName, "A.ANS");
  EXPECT_EQ(c.style, kBanner);
  EXPECT_EQ(c.colors.border, 1);
  EXPECT_EQ(c.colors.textLine2, 7);
  EXPECT_EQ(c.controlCodes[3], "c3");
  SaveConfig(c);
  EXPECT_EQ(ReadFile("gzt.cnf"), File16());

  // The line ends are judged by the bytes before the end mark: a CR after it
  // (a DOS tool's padding) is never read.
  WriteFile("gzt.cnf", lf + "\x1A\r\n");
  NewsConfig d;
  LoadConfig(d);
  EXPECT_EQ(d.bbsName, "My BBS");
  EXPECT_EQ(d.controlCodes[3], "c3");
  // One CR before the end mark makes CR the line end for the whole file. Without one, LF ends
  // lines too.
  EXPECT_EQ(ConfigLineEnds("a\nb\x1A\r"), LineEnds::CrOrLf);
  EXPECT_EQ(ConfigLineEnds("a\r\nb\x1A"), LineEnds::Cr);
  EXPECT_EQ(ConfigLineEnds("a\nb"), LineEnds::CrOrLf);
}

TEST_F(ConfigFileTest, FileOnlyOnPathIsReadAndWrittenBackThere) {
  ASSERT_EQ(mkdir("etc", 0755), 0);
  WriteFile("etc/gzt.cnf", File16("Path BBS"));
  // The search path holds a directory that does not exist, an empty entry and then etc, so the
  // search has to get past the first two to find the file.
  setenv("PATH", (dir + "/nothing::" + dir + "/etc").c_str(), 1);
  NewsConfig c;
  LoadConfig(c);
  EXPECT_EQ(c.bbsName, "Path BBS");
  c.bbsName = "Changed";
  SaveConfig(c);
  EXPECT_FALSE(test::FileExists("gzt.cnf"));
  EXPECT_EQ(ReadFile("etc/gzt.cnf").substr(0, 9), "Changed\r\n");
}

TEST_F(ConfigFileTest, StyleNameMustMatchExactly) {
  // None of these is a style name: case and spaces count. The style then stays as it was before
  // the load, here PrinterPaper, instead of failing.
  for (const char* style : {"banner", "BANNER ", " BANNER", "", "MARQUEE"}) {
    WriteFile("gzt.cnf", File16("x", style));
    NewsConfig c;  // style PrinterPaper, as at program start
    LoadConfig(c);
    EXPECT_EQ(c.style, kPrinterPaper) << "style line '" << style << "'";
  }
  // The position in this array is the style's number, so a new style needs its name here in the
  // same place.
  const char* names[] = {"PRINTERPAPER", "MARQUIS", "NEWSPAPER", "BANNER", "DRIVEIN", "THREEDEE", "SIMPLE"};
  for (int i = 0; i < kStyleCount; ++i) {
    WriteFile("gzt.cnf", File16("x", names[i]));
    NewsConfig c;
    LoadConfig(c);
    EXPECT_EQ(c.style, i);
    EXPECT_EQ(StyleName(i), names[i]);
  }
}

TEST_F(ConfigFileTest, ShortAndLongFilesReadControlCodesInGroupsOfFour) {
  struct Case {
    int lines;
    std::array<std::string, 4> codes;
  };
  // Lines from 13 on fill the four slots in turn, and a new group clears what the previous one
  // left. With 22 lines the groups are 13-16, 17-20 and 21-22, so l21 and l22 remain and the last
  // two slots are empty.
  const Case cases[] = {
      {12, {"", "", "", ""}},
      {16, {"l13", "l14", "l15", "l16"}},
      {17, {"l17", "", "", ""}},
      {20, {"l17", "l18", "l19", "l20"}},
      {22, {"l21", "l22", "", ""}},
  };
  for (const Case& cs : cases) {
    std::string bytes = Lines({"b", "s", "/", "a", "b", "SIMPLE", "1", "2", "3", "4", "5", "6"});
    for (int i = 13; i <= cs.lines; ++i) bytes += "l" + std::to_string(i) + "\r\n";
    WriteFile("gzt.cnf", bytes);
    NewsConfig c;
    // Old values are put in first, so the test also shows that codes missing from the file are
    // emptied and not kept.
    c.controlCodes = {"old", "old", "old", "old"};
    LoadConfig(c);
    EXPECT_EQ(c.controlCodes, cs.codes) << cs.lines << " lines";
  }
}

// The names and codes are cut to their fields; the output path and the file
// names hold what Linux does (255 characters, the longest line read).
TEST_F(ConfigFileTest, OverlongFieldsAreCutAndSavedCut) {
  // The path is exactly 255 characters with its "/" and is kept whole. The BBS name goes from 40
  // to 30, the Sysop name from 30 to 25, and the control code from 300 to 40.
  WriteFile("gzt.cnf", Lines({std::string(40, 'B'), std::string(30, 'S'), std::string(254, 'p') + "/",
                              std::string(255, 'a'), std::string(20, 'c'), "SIMPLE", "1", "2", "3", "4", "5", "6",
                              std::string(300, 'x'), "", "", ""}));
  NewsConfig c;
  LoadConfig(c);
  EXPECT_EQ(c.bbsName, std::string(30, 'B'));
  EXPECT_EQ(c.sysopName, std::string(25, 'S'));
  EXPECT_EQ(c.outputPath, std::string(254, 'p') + "/");
  EXPECT_EQ(c.ansiFileName, std::string(255, 'a'));
  EXPECT_EQ(c.asciiFileName, std::string(20, 'c'));
  EXPECT_EQ(c.controlCodes[0], std::string(40, 'x'));
  SaveConfig(c);
  EXPECT_EQ(ReadFile("gzt.cnf").substr(0, 32), std::string(30, 'B') + "\r\n");
}

TEST_F(ConfigFileTest, EveryAttributeValueSurvivesSaveAndLoad) {
  for (int a = 0; a < 256; ++a) {
    NewsConfig c = DefaultConfig();
    c.colors.border = static_cast<TextAttr>(a);
    // Counting down takes this slot through all 256 values too. It is the last colour line, so
    // both ends of the colour block are tried.
    c.colors.textLine2 = static_cast<TextAttr>(255 - a);
    c.controlCodes = {"i", "1", "2", "3"};
    SaveConfig(c);
    NewsConfig back;
    LoadConfig(back);
    ASSERT_EQ(back.colors.border, a);
    ASSERT_EQ(back.colors.textLine2, 255 - a);
    // The codes come after the colours, so they would shift if an attribute byte were taken for a
    // line end or the end mark.
    ASSERT_EQ(back.controlCodes, c.controlCodes) << "attribute " << a;
  }
}

TEST_F(ConfigFileTest, ColourLinesAreSingleRawBytesExceptCarriageReturnAndCtrlZ) {
  NewsConfig c = DefaultConfig();
  c.colors.border = 10;
  c.colors.bbsSysop = 13;
  c.colors.dateTime = 26;
  c.colors.headline = 12;
  SaveConfig(c);
  const std::string bytes = ReadFile("gzt.cnf");
  // 13 would end the line and 26 would end the file, so each is written as the byte below it and a
  // "+": 13 as 0x0C+, 26 as 0x19+. A plain 12 has no "+", which keeps it apart from 13. 10 can
  // stay raw, because lines in a file with CRs end at the CR.
  EXPECT_NE(bytes.find("THREEDEE\r\n\x0A\r\n\x0C+\r\n\x19+\r\n\x0C\r\n"), std::string::npos);
}

// The page length goes after the file's end mark, where every reader of the
// sixteen lines stops: an older one would take a seventeenth line for the
// initial code.
TEST_F(ConfigFileTest, PageLengthIsKeptAfterTheEndMarkWhereOlderReadersStop) {
  WriteFile("gzt.cnf", File16());
  NewsConfig c;
  LoadConfig(c);
  EXPECT_EQ(c.pageLength, 0) << "a file without it";
  c.pageLength = 23;
  SaveConfig(c);
  const std::string saved = ReadFile("gzt.cnf");
  EXPECT_EQ(saved, File16() + "\x1APageLength=23\r\n");
  // A plain LineReader stands in for the older program: it stops at the end mark and never sees
  // the page length.
  LineReader older;
  older.OpenBytes(saved);
  std::vector<std::string> lines;
  while (!older.AtEnd()) lines.push_back(older.ReadLine());
  EXPECT_EQ(lines.size(), 16u) << "the sixteen lines, nothing more";
  NewsConfig back;
  LoadConfig(back);
  EXPECT_EQ(back.pageLength, 23);
  EXPECT_EQ(back.controlCodes[0], "i0");
  EXPECT_EQ(back.controlCodes[3], "c3");
  back.pageLength = 0;
  SaveConfig(back);
  EXPECT_EQ(ReadFile("gzt.cnf"), File16()) << "off: the sixteen lines alone";

  // After the mark each line is searched, not just the first, and a value that is no number from 0
  // to 255 counts as 0. Before the mark the same text is only a seventeenth line.
  const std::pair<std::string, int> tails[] = {
      {"\x1APageLength=24\r\n", 24},     {"\x1APageLength=255", 255}, {"\x1APageLength=256\r\n", 0},
      {"\x1APageLength=x1\r\n", 0},      {"\x1APageLength=\r\n", 0}, {"\x1Anever\r\nPageLength=22\r\n", 22},
      {"\x1APageLength=21\n", 21}, {"PageLength=20\r\n", 0},    {"\x1APageLength=-3\r\n", 0},
  };
  for (const auto& [tail, value] : tails) {
    WriteFile("gzt.cnf", File16() + tail);
    NewsConfig t;
    // A value other than 0 shows that loading resets the page length when the file gives none that
    // is valid.
    t.pageLength = 7;
    LoadConfig(t);
    EXPECT_EQ(t.pageLength, value) << tail;
    // The tail without a mark starts a new group of control codes, which takes the first slot and
    // empties the other three.
    EXPECT_EQ(t.controlCodes[3], tail.compare(0, 1, "P") == 0 ? "" : "c3") << tail;
  }
}

TEST(PageLengthTest, TypedValues) {
  // Blank text means 0, which is off, and spaces around the number are ignored. An empty result
  // marks text to refuse, so a typing error is not confused with off.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"", 0},    {"   ", 0},  {"0", 0},   {"23", 23},           {" 24 ", 24},        {"255", 255},
      {"007", 7}, {"256", {}}, {"-1", {}}, {"2 3", {}},          {"1000", {}},        {"x", {}},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParsePageLength(text), value) << '"' << text << '"';
  // Off is shown as an empty field, which ParsePageLength reads back as 0.
  EXPECT_EQ(PageLengthText(0), "");
  EXPECT_EQ(PageLengthText(23), "23");
}

TEST_F(ConfigFileTest, DamagedFilesLoadWithoutCrashing) {
  std::string garbage;
  // 131 is odd, so the sequence passes through all 256 byte values before it repeats, line ends
  // and the end mark among them.
  for (int i = 0; i < 5000; ++i) garbage.push_back(static_cast<char>((i * 131 + 7) % 256));
  const std::string truncated = "Half BBS\r\nSys";
  const std::string ctrlZ = Lines({"Z BBS", "s"}) + "\x1A" + Lines({"never", "read"});
  const std::string emptyColour = Lines({"b", "s", "/", "a", "c", "SIMPLE", "", "", "", "", "", ""});
  for (const std::string& bytes : {garbage, truncated, ctrlZ, emptyColour, std::string()}) {
    WriteFile("gzt.cnf", bytes);
    NewsConfig c;
    LoadConfig(c);
    // For damaged bytes only the limits are checked here: whatever was read must still fit its
    // field.
    EXPECT_LE(c.bbsName.size(), kBbsNameMax);
    EXPECT_LE(c.outputPath.size(), kOutputPathMax);
  }
  WriteFile("gzt.cnf", truncated);
  NewsConfig t;
  LoadConfig(t);
  EXPECT_EQ(t.bbsName, "Half BBS");
  // A last line without a line end still counts, and the fields after it are empty.
  EXPECT_EQ(t.sysopName, "Sys");
  EXPECT_EQ(t.outputPath, "");
  WriteFile("gzt.cnf", ctrlZ);
  NewsConfig z;
  LoadConfig(z);
  EXPECT_EQ(z.sysopName, "s");
  // Reading stops at the end mark, so "never" does not become the output path although it stands
  // on the third line.
  EXPECT_EQ(z.outputPath, "");
  EXPECT_EQ(z.controlCodes[0], "");
  WriteFile("gzt.cnf", emptyColour);
  NewsConfig e;
  LoadConfig(e);
  EXPECT_EQ(e.colors.border, 0x04);  // an empty colour line gives the slot's default
  EXPECT_EQ(e.colors.textLine1, 0x47);
}

TEST_F(ConfigFileTest, UnopenableFileStopsWithNameAndErrorNumber) {
  // A socket passes the search, which looks for something that is no directory, and fails only at
  // the open. The 6 in the expected lines is ENXIO, Linux's error for opening a socket as a file.
  MakeSocket("gzt.cnf");
  NewsConfig c;
  try {
    LoadConfig(c);
    FAIL() << "no stop";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
    // The lines of an open failure, and one naming what is there instead.
    EXPECT_EQ(e.lines, (std::vector<std::string>{"ExistOnPath but other error", "FullName=gzt.cnf", "IoResult=6",
                                                 "gzt.cnf is a socket, not a plain file: not read"}));
  }
}

TEST_F(ConfigFileTest, UncreatableFilesStopWithTheirMessages) {
  // A directory named gzt.cnf is not found as a file and cannot be created.
  ASSERT_EQ(mkdir("gzt.cnf", 0755), 0);
  NewsConfig c;
  try {
    LoadConfig(c);
    FAIL() << "no stop";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.lines, std::vector<std::string>{"ExistOnPath but other error: cannot create " + dir +
                                                "/gzt.cnf: Is a directory"});
  }
  // Saving meets the same directory, but reports it under the save's own heading and with the bare
  // file name.
  try {
    SaveConfig(DefaultConfig());
    FAIL() << "no stop";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.lines, (std::vector<std::string>{"Error writing to file", "gzt.cnf: Is a directory"}));
  }
}

TEST_F(ConfigFileTest, AFailedSaveKeepsThePreviousFile) {
  const std::string before = File16("Kept BBS");
  WriteFile("gzt.cnf", before);
  // By default this signal ends the process when a write passes the size limit. Ignored, it lets
  // the write fail with EFBIG, which the save can report.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit tiny = old;
  // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
  // afterwards.
  tiny.rlim_cur = 20;  // smaller than the file
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  int code = 0;
  try {
    SaveConfig(DefaultConfig());
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  // The limit holds for the whole process, so it is lifted before the checks, which may themselves
  // write output.
  setrlimit(RLIMIT_FSIZE, &old);
  // The exit code is the error number of the failed write. It would still be 0 if the save had not
  // stopped.
  EXPECT_EQ(code, EFBIG);
  EXPECT_EQ(ReadFile("gzt.cnf"), before);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1) << "a temporary file was left behind";
}

TEST_F(ConfigFileTest, SaveKeepsTheFilePermissions) {
  WriteFile("gzt.cnf", File16());
  // chmod is not subject to the umask, so the file has exactly these bits before the save replaces
  // its contents.
  ASSERT_EQ(chmod("gzt.cnf", 0640), 0);
  SaveConfig(DefaultConfig());
  struct stat st{};
  ASSERT_EQ(stat("gzt.cnf", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ConfigFileTest, DefaultOutputPathFitsTheFieldOrMeansTheCurrentDirectory) {
  EXPECT_EQ(DefaultOutputPath(), dir + "/");
  // A directory of 44 characters, as a BBS's node directories come, is kept.
  const std::string deep = dir + "/" + std::string(43 - dir.size() % 43, 'd');
  ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  ASSERT_EQ(chdir(deep.c_str()), 0);
  EXPECT_EQ(DefaultOutputPath(), deep + "/");
  // One whose name would not fit with its '/' means the current directory.
  std::string here = deep;
  // Each step adds a "/" and a name of at most 200 characters, the length limit of a single name
  // being 255. From 44 characters the path grows to 245 and then, with a name of 9, to exactly
  // 255.
  while (here.size() < kOutputPathMax) {
    const std::string step(std::min<size_t>(200, kOutputPathMax - here.size() - 1), 'e');
    ASSERT_EQ(mkdir(step.c_str(), 0755), 0) << here;
    ASSERT_EQ(chdir(step.c_str()), 0);
    here += "/" + step;
  }
  ASSERT_EQ(here.size(), kOutputPathMax);
  // The directory alone fits, but its final "/" would make 256 characters, so the path is left
  // empty instead of being cut to a different directory.
  EXPECT_EQ(DefaultOutputPath(), "");
  ASSERT_EQ(chdir("/"), 0);
  // The root already ends in "/", and no second one is added.
  EXPECT_EQ(DefaultOutputPath(), "/");
}

}  // namespace
}  // namespace gzt
