// The file of an edited text: its bytes, reading it back, and the session's
// hold on it (exclusive, never through a link, one file per session).
#include "store/edit_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt {
namespace {

SavedText FixtureText() {
  return SavedText{"Kept \xFE news!", TextPurpose{true, "01/27/92 at 12:00:00 am", "Gazetron Release 1.10 !!"},
                   "Attention SYSOPs: caf\x82 news\r\nsecond line\r\n"};
}

TEST(SavedTextTest, BytesMatchTheFixtureAndReadBack) {
  const std::string bytes = test::TextFixture("saved_text.txt");
  EXPECT_EQ(SavedTextBytes(FixtureText()), bytes);
  SavedText t;
  ASSERT_TRUE(ParseSavedText(bytes, t));
  EXPECT_EQ(t.text, FixtureText().text);
  EXPECT_EQ(t.headline, FixtureText().headline);
  EXPECT_TRUE(t.purpose.edit);
  EXPECT_EQ(t.purpose.stamp, "01/27/92 at 12:00:00 am");
  EXPECT_EQ(t.purpose.oldHeadline, "Gazetron Release 1.10 !!");
}

TEST(SavedTextTest, AnyBytesSurviveAndCutOffFilesAreRefused) {
  // Control characters typed with ^P, a 0x1A and a fake description in the text.
  const SavedText odd{"a\r\nb\x1A", TextPurpose{},
                      "x\x1AGazetron saved text\r\nheadline=1:h\r\n\r\n\x1A" + std::string(3, '\0')};
  const std::string bytes = SavedTextBytes(odd);
  SavedText t;
  ASSERT_TRUE(ParseSavedText(bytes, t));
  EXPECT_EQ(t.text, odd.text);
  EXPECT_EQ(t.headline, odd.headline);
  EXPECT_FALSE(t.purpose.edit);
  // Every cut-off copy, and a plain text, is no saved text.
  for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(ParseSavedText(bytes.substr(0, n), t)) << n;
  EXPECT_FALSE(ParseSavedText("plain text\r\n\x1A", t));
  EXPECT_FALSE(ParseSavedText(bytes + "x", t));

  // An edit that knows the text it was picked from, empty or not.
  for (const std::string& oldText : {std::string(), std::string("one\r\n\x1A" "end\r\n")}) {
    const SavedText edit{"h", TextPurpose{true, "s", "w", oldText}, "t"};
    const std::string editBytes = SavedTextBytes(edit);
    ASSERT_TRUE(ParseSavedText(editBytes, t));
    ASSERT_TRUE(t.purpose.oldText.has_value());
    EXPECT_EQ(*t.purpose.oldText, oldText);
    EXPECT_EQ(t.purpose.oldHeadline, "w");
    for (size_t n = 0; n < editBytes.size(); ++n) EXPECT_FALSE(ParseSavedText(editBytes.substr(0, n), t)) << n;
  }
}

TEST(SavedTextTest, ATextOfManyEndMarksIsReadInLinearTime) {
  // Tried at each 0x1A: 2 MiB of them took minutes while each try copied
  // the text before it.
  const SavedText many{"h", TextPurpose{}, std::string(2 << 20, '\x1A') + "tail"};
  const std::string bytes = SavedTextBytes(many);
  const auto start = std::chrono::steady_clock::now();
  SavedText t;
  ASSERT_TRUE(ParseSavedText(bytes, t));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(t.text, many.text);
}

// A text that holds a 0x1A and then bytes shaped like a whole description
// (of an edit of another message) still reads back as what was written; a
// file of the release before, ending in "end" alone, still reads.
TEST(SavedTextTest, ADescriptionInsideTheTextIsNeverTakenForTheFilesOwn) {
  const SavedText forged{"forged", TextPurpose{true, "01/01/99 at 12:00:00 am", "Another message"}, "x"};
  for (const std::string& inside : {SavedTextBytes(forged), SavedTextBytes(forged) + "more\r\n",
                                    std::string("\x1A") + "end 0\r\n"}) {
    const SavedText real{"real", TextPurpose{}, "before" + inside};
    SavedText t;
    ASSERT_TRUE(ParseSavedText(SavedTextBytes(real), t));
    EXPECT_EQ(t.headline, "real");
    EXPECT_FALSE(t.purpose.edit);
    EXPECT_EQ(t.text, real.text);
  }
  const std::string older = "old text\r\n\x1AGazetron saved text\r\nheadline=1:h\r\nfor=new\r\nstamp=0:\r\nwas=0:\r\nend\r\n";
  SavedText t;
  ASSERT_TRUE(ParseSavedText(older, t));
  EXPECT_EQ(t.text, "old text\r\n");
  EXPECT_EQ(t.headline, "h");
}

class EditFileTest : public test::TempDirTest {};

TEST_F(EditFileTest, EachWriteIsANewPrivateFileAndReplacesTheSessionsLast) {
  EditFile a, b;
  ASSERT_EQ(a.Write("A", "one"), 0);
  const std::string first = a.path();
  ASSERT_EQ(b.Write("B", "two"), 0);
  EXPECT_NE(a.path(), b.path());
  ASSERT_EQ(a.Write("A", "one more"), 0);
  EXPECT_NE(a.path(), first);
  EXPECT_FALSE(test::FileExists(first));
  EXPECT_EQ(test::SavedTextFiles().size(), 2u);
  struct stat st{};
  ASSERT_EQ(::stat(a.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  SavedText t;
  ASSERT_TRUE(ParseSavedText(test::ReadFile(a.path()), t));
  EXPECT_EQ(t.text, "one more");
  EXPECT_EQ(a.Remove(), 0);
  EXPECT_EQ(test::SavedTextFiles(), std::vector<std::string>{b.path()});
}

TEST_F(EditFileTest, AFileHeldBySomeoneIsNotTakenAndAReleasedOneIs) {
  EditFile owner(TextPurpose{true, "s", "old"});
  ASSERT_EQ(owner.Write("h", "text"), 0);
  EditFile other;
  SavedText t;
  EXPECT_FALSE(other.Adopt(owner.path(), t));
  owner.Release();
  ASSERT_TRUE(other.Adopt(owner.path(), t));
  EXPECT_EQ(t.text, "text");
  EXPECT_EQ(other.purpose.oldHeadline, "old");
  // Going on from it: the next save replaces the taken file.
  ASSERT_EQ(other.Write("h", "text 2"), 0);
  EXPECT_FALSE(test::FileExists(owner.path()));
  EXPECT_EQ(test::SavedTextFiles().size(), 1u);
}

TEST_F(EditFileTest, OnlyWholePlainFilesOfTheRightNameAreListedOrTaken) {
  test::WriteFile("victim", SavedTextBytes(SavedText{"v", {}, "victim"}));
  std::filesystem::create_symlink("victim", "GZT{E}.link01");
  std::filesystem::create_directory("GZT{E}.dir001");
  test::WriteFile("GZT{E}.$$$", SavedTextBytes(SavedText{"old", {}, "old"}));
  test::WriteFile("GZT{E}.cut001", SavedTextBytes(SavedText{"c", {}, "cut"}).substr(0, 20));
  test::WriteFile("GZT{E}.ok0001", SavedTextBytes(SavedText{"k", {}, "kept"}));
  EXPECT_EQ(SavedTextNames().size(), 2u);  // the cut-off one and the whole one
  EditFile f;
  SavedText t;
  EXPECT_FALSE(f.Adopt("GZT{E}.link01", t));
  EXPECT_FALSE(f.Adopt("GZT{E}.cut001", t));
  EXPECT_TRUE(f.Adopt("GZT{E}.ok0001", t));
  EXPECT_EQ(t.text, "kept");
}

TEST_F(EditFileTest, AFailedWriteLeavesNothingAndKeepsTheLastSave) {
  EditFile f;
  ASSERT_EQ(f.Write("h", "saved"), 0);
  const std::string last = f.path();
  ASSERT_EQ(::chdir("/proc"), 0);  // no file can be made here
  EXPECT_NE(f.Write("h", "newer"), 0);
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  EXPECT_EQ(f.path(), last);
  EXPECT_EQ(test::SavedTextFiles(), std::vector<std::string>{last});
}

}  // namespace
}  // namespace gzt
