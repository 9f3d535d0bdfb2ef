// A replaced file's temporaries: held while in use, removed once left by a
// process that was killed, never another's or one in use.
#include "sys/replacement_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "sys/stale_temporaries.h"
#include "support/test_env.h"

namespace gzt {
namespace {

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ReplacementFileTest : public test::TempDirTest {};

// What a rebuild killed at its rename leaves (a complete temporary nobody
// holds) goes at the next write of the same name; a temporary held by a
// running process, a file of a similar name and one that is not a plain
// file stay.
TEST_F(ReplacementFileTest, LeftoversOfKilledWritersGoAtTheNextWrite) {
  test::WriteFile("GZT.ANS", "old");
  for (const char* left : {"GZT.ANS.a1B2c3", "GZT.ANS.zzzzzz"}) test::WriteFile(left, "left by a kill");
  test::WriteFile("GZT.ANS.old", "the Sysop's copy");
  test::WriteFile("GZT.ANS.ab-12x", "not mkstemp's form");
  std::filesystem::create_directory("GZT.ANS.dir001");
  // Held by a writer still running: a child that holds the lock until told.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  test::WriteFile("GZT.ANS.inUse1", "being written");
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open("GZT.ANS.inUse1", O_RDONLY);
    HoldTemporary(fd);
    char c = 'r';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(done[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);

  ReplacementFile f;
  ASSERT_TRUE(f.Create("GZT.ANS"));
  f.out.Put("new");
  f.Close();
  f.Commit();
  EXPECT_EQ(test::ReadFile("GZT.ANS"), "new");
  EXPECT_EQ(Names(), (std::vector<std::string>{"GZT.ANS", "GZT.ANS.ab-12x", "GZT.ANS.dir001", "GZT.ANS.inUse1",
                                               "GZT.ANS.old"}));
  (void)!::write(done[1], &c, 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Let go of: the next write takes it.
  EXPECT_EQ(RemoveUnheldTemporaries("GZT.ANS"), 1);
  EXPECT_FALSE(test::FileExists("GZT.ANS.inUse1"));
}

// Only this user's leftovers are removed.
TEST_F(ReplacementFileTest, AnotherUsersLeftoverStays) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
  test::WriteFile("gzt.cnf.Xy12Ab", "another user's");
  ASSERT_EQ(::chown("gzt.cnf.Xy12Ab", 4242, 4242), 0);
  EXPECT_EQ(RemoveUnheldTemporaries("gzt.cnf"), 0);
  EXPECT_TRUE(test::FileExists("gzt.cnf.Xy12Ab"));
}

}  // namespace
}  // namespace gzt
