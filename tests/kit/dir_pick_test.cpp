/*
 * Runs the directory listing and the file picker on real files. SetUp builds a small tree in the
 * current directory; the listing tests call ListDirectory and compare names, while the picker
 * tests queue keys on the fake terminal and let PickFile run until a file is chosen or Esc is
 * read. The keys move by position in a grid of three columns filled row by row, so the expected
 * names depend on the listing order: adding a file to the tree shifts what a key script lands on.
 */
#include "kit/dir_pick.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "term/keys.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::Row;

// Resolves symbolic links and gives an empty string on failure. The result is copied into a
// std::string before buf goes out of scope.
std::string RealPath(const std::string& p) {
  char buf[PATH_MAX];
  return ::realpath(p.c_str(), buf) ? buf : "";
}

// Marks directories with a trailing slash, so that one comparison checks name, kind and order
// together.
std::vector<std::string> Names(const std::vector<DirEntry>& es) {
  std::vector<std::string> out;
  for (const auto& e : es) out.push_back(e.name + (e.directory ? "/" : ""));
  return out;
}

// The tree mixes upper and lower case, dot entries and a fifo. The fifo is in none of the expected
// lists: it must not be offered.
class DirPickTest : public test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    test::WriteFile("b.txt", "b");
    test::WriteFile("A.TXT", "a");
    test::WriteFile("notes", "n");
    test::WriteFile(".hidden", "h");
    ::mkdir("sub", 0755);
    ::mkdir("Zeta", 0755);
    ::mkdir(".hdir", 0755);
    test::WriteFile("sub/inner.txt", "i");
    ::mkfifo("pipe", 0644);
  }
  // Resolved, so that it can be compared with the path in the window's top line and with the
  // absolute names returned.
  std::string cwd() { return RealPath("."); }
};

TEST_F(DirPickTest, ListsDirectoriesThenFilesThenDotEntries) {
  std::vector<DirEntry> es;
  DirPickSpec params;
  ASSERT_TRUE(ListDirectory(cwd(), params, es));
  // In byte order Zeta would come before sub and .hidden would still follow .hdir, so the list
  // also requires a sort that ignores case.
  EXPECT_EQ(Names(es), (std::vector<std::string>{"../", "sub/", "Zeta/", "A.TXT", "b.txt", "notes", ".hdir/",
                                                 ".hidden"}));
}

TEST_F(DirPickTest, AttributeMaskAndFileMaskFilter) {
  struct Case {
    const char* what;
    std::string mask;
    // Directories and dot entries each need their bit: .hdir needs both, and 0x20 alone leaves
    // only the plain files.
    uint8_t attr;
    std::vector<std::string> names;
  } cases[] = {
      {"no hidden bit: no dot entries", "*.*", 0x3F & ~kAttrHidden,
       {"../", "sub/", "Zeta/", "A.TXT", "b.txt", "notes"}},
      {"no directory bit: files only", "*.*", kAttrHidden | kAttrArchive, {"A.TXT", "b.txt", "notes", ".hidden"}},
      {"a pattern is case-sensitive", "*.txt", 0x3F, {"../", "sub/", "Zeta/", "b.txt", ".hdir/"}},
      {"star alone matches all", "*", 0x20, {"A.TXT", "b.txt", "notes"}},
  };
  // The file mask is applied to files only: "*.txt" drops A.TXT but keeps the directories. "*.*"
  // also matches notes, which has no dot.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DirPickSpec params;
    params.mask = c.mask;
    params.attrMask = c.attr;
    std::vector<DirEntry> es;
    ASSERT_TRUE(ListDirectory(cwd(), params, es));
    EXPECT_EQ(Names(es), c.names);
  }
}

TEST_F(DirPickTest, RootHasNoParentEntryAndMissingDirectoryFails) {
  std::vector<DirEntry> es;
  DirPickSpec params;
  ASSERT_TRUE(ListDirectory("/", params, es));
  // Must stop the test here, as front() on an empty vector is undefined.
  ASSERT_FALSE(es.empty());
  EXPECT_NE(es.front().name, "..");
  EXPECT_FALSE(ListDirectory(dir + "/missing", params, es));
}

TEST_F(DirPickTest, ShowsThreeColumnsWithDirectoriesInAlternateColours) {
  Screen shown;
  // Copies the screen while a key is being read; once PickFile returns, the window is gone.
  term.onRead = [&](const Screen& s) { shown = s; };
  std::string name = "x";
  term.Push(key::Esc);
  EXPECT_EQ(PickFile(kit, DirPickSpec(), name), kPickFileOk);
  EXPECT_EQ(name, "");
  // Window columns 20-75, rows 8-20; three columns of 18 from column 21.
  EXPECT_EQ(shown.At(20, 8).ch, kit.frame.upperLeft);
  // 20 + 3 * 18 + 1 = 75 is the right border.
  EXPECT_EQ(shown.At(75, 20).ch, kit.frame.lowerRight);
  EXPECT_NE(Row(shown, 8).find(" " + cwd() + " "), std::string::npos);
  EXPECT_EQ(Row(shown, 9, 21, 74), " ..                sub/              Zeta/            ");
  EXPECT_EQ(Row(shown, 10, 21, 74), " A.TXT             b.txt             notes            ");
  EXPECT_EQ(Row(shown, 11, 21, 74), " .hdir/            .hidden                            ");
  EXPECT_TRUE(test::AllAttr(shown, 21, 9, 38, 9, 0x0E));   // "..": directory, highlighted
  EXPECT_TRUE(test::AllAttr(shown, 39, 9, 74, 9, 0x1E));   // directories
  EXPECT_TRUE(test::AllAttr(shown, 21, 10, 74, 10, 0x13)); // files
  EXPECT_FALSE(kit.HasWindow());
}

// Counting entries from 0 at "..", Right moves by one and Down by three: Down, Down, Up, Right,
// Right goes 3, 6, 3, 4, 5, which is notes.
TEST_F(DirPickTest, ArrowsMoveThroughTheGrid) {
  struct Case {
    std::vector<KeyWord> keys;
    std::string name;
  } cases[] = {
      {{key::Down, key::Enter}, "A.TXT"},
      {{key::Down, key::Right, key::Enter}, "b.txt"},
      {{key::End, key::Enter}, ".hidden"},
      {{key::Down, key::Down, key::Up, key::Right, key::Right, key::Enter}, "notes"},
      {{key::PgDn, key::Enter}, ".hidden"},
      {{KeyOfChar('n'), key::Enter}, "notes"},
  };
  for (const auto& c : cases) {
    term.keys.assign(c.keys.begin(), c.keys.end());
    std::string name;
    EXPECT_EQ(PickFile(kit, DirPickSpec(), name), kPickFileOk);
    EXPECT_EQ(name, c.name);
  }
}

TEST_F(DirPickTest, WalksIntoDirectoriesAndBackUp) {
  const std::string start = cwd();
  // Into sub (right of ".."), then choose inner.txt: an absolute name.
  std::string name;
  term.Push({key::Right, key::Enter, key::Right, key::Enter});
  EXPECT_EQ(PickFile(kit, DirPickSpec(), name), kPickFileOk);
  EXPECT_EQ(name, start + "/sub/inner.txt");
  EXPECT_EQ(cwd(), start);  // the process's directory never changes

  // Into sub and up again: the highlight is back on sub; Down gives b.txt.
  term.Push({key::Right, key::Enter, key::Enter, key::Down, key::Enter});
  EXPECT_EQ(PickFile(kit, DirPickSpec(), name), kPickFileOk);
  // Chosen in the starting directory, a file comes back without a path.
  EXPECT_EQ(name, "b.txt");

  // Up to the parent, then Esc: nothing chosen.
  term.Push({key::Enter, key::Esc});
  EXPECT_EQ(PickFile(kit, DirPickSpec(), name), kPickFileOk);
  EXPECT_EQ(name, "");
}

TEST_F(DirPickTest, DirectoryThatCannotBeEnteredBeepsAndStays) {
  // sub disappears while the window shows it.
  term.onRead = [&](const Screen&) {
    // reads is still 0 during the first read, so sub vanishes after it was drawn and before Enter
    // is handled.
    if (term.reads == 0) std::filesystem::remove_all("sub");
  };
  std::string name;
  term.Push({key::Right, key::Enter, key::Down, key::Enter});
  EXPECT_EQ(PickFile(kit, DirPickSpec(), name), kPickFileOk);
  EXPECT_EQ(term.beeps, 1);
  // The highlight stayed on sub, entry 1, so Down reaches entry 4.
  EXPECT_EQ(name, "b.txt");
}

TEST_F(DirPickTest, LongNamesAreCutInTheirColumn) {
  test::WriteFile("a-very-long-file-name.txt", "x");
  Screen shown;
  term.onRead = [&](const Screen& s) { shown = s; };
  std::string name;
  // '-' sorts before '.', which puts the new file ahead of A.TXT, straight below "..".
  term.Push({key::Down, key::Enter});
  PickFile(kit, DirPickSpec(), name);
  EXPECT_EQ(Row(shown, 10, 21, 38), " a-very-long-file~");
  EXPECT_EQ(name, "a-very-long-file-name.txt");  // the full name is returned
}

TEST_F(DirPickTest, FailuresGiveNonZeroStatus) {
  std::string name = "x";
  DirPickSpec wide;
  wide.left = 30;  // 30 + 3 * 18 + 1 = 85: past column 80
  EXPECT_EQ(PickFile(kit, wide, name), kPickFileNoWindow);
  EXPECT_EQ(name, "");
  DirPickSpec flat;
  // Leaves no row between the two borders.
  flat.bottom = flat.top + 1;
  EXPECT_EQ(PickFile(kit, flat, name), kPickFileNoWindow);

  // A starting directory that no longer exists lists nothing.
  ::mkdir("gone", 0755);
  ASSERT_EQ(::chdir("gone"), 0);
  // Needs the absolute path, because the process now stands inside the directory being removed.
  ASSERT_EQ(::rmdir((dir + "/gone").c_str()), 0);
  EXPECT_EQ(PickFile(kit, DirPickSpec(), name), kPickFileNoFiles);
  EXPECT_EQ(term.reads, 0);
  EXPECT_FALSE(kit.HasWindow());
}

}  // namespace
}  // namespace gzt
