/*
 * Puts f.txt first in the last place searched and then in earlier ones, so each new copy must win
 * over those already there.
 */
#include "sys/find_on_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/test_env.h"

namespace gzt {
namespace {

class FindOnPathTest : public test::TempDirTest {};

TEST_F(FindOnPathTest, SearchesCurrentDirectoryThenPathInOrder) {
  ASSERT_EQ(mkdir("a", 0755), 0);
  ASSERT_EQ(mkdir("b", 0755), 0);
  test::WriteFile("b/f.txt", "b");
  // The empty entry between a and b must not end the search, and the slash after b must not be
  // doubled in fullName.
  setenv("PATH", (dir + "/a:" + ":" + dir + "/b/").c_str(), 1);
  FoundFile f = FindOnPath("f.txt");
  EXPECT_TRUE(f.found);
  EXPECT_EQ(f.fullName, dir + "/b/f.txt");
  test::WriteFile("a/f.txt", "a");
  EXPECT_EQ(FindOnPath("f.txt").fullName, dir + "/a/f.txt");
  test::WriteFile("f.txt", "here");
  EXPECT_EQ(FindOnPath("f.txt").fullName, "f.txt");
}

TEST_F(FindOnPathTest, DirectoriesDoNotCountAndMissingGivesTheNameBack) {
  // A directory has the wanted name here, and must not be taken for the file.
  ASSERT_EQ(mkdir("GZT.DAT", 0755), 0);
  FoundFile f = FindOnPath("GZT.DAT");
  EXPECT_FALSE(f.found);
  EXPECT_EQ(f.fullName, "GZT.DAT");
  unsetenv("PATH");
  EXPECT_FALSE(FindOnPath("nothing-here").found);
}

}  // namespace
}  // namespace gzt
