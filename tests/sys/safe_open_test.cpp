// The one way files are opened where another user may have put a name in
// the way: which links are followed, what is refused, and the size caps.
#include "sys/safe_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/test_env.h"

namespace gzt {
namespace {

class SafeOpenTest : public test::TempDirTest {
 protected:
  // What reading name gives: its bytes, or the fault.
  std::string Read(const std::string& name, uint64_t cap = kNoSizeCap) {
    std::string bytes;
    OpenedFile f;
    if (!ReadPlainFile(name, cap, &bytes, &f)) return "refused: " + f.reason;
    return bytes;
  }
};

TEST_F(SafeOpenTest, OwnLinksAreFollowedToAPlainFile) {
  test::WriteFile("real", "news");
  ASSERT_EQ(::mkdir("sub", 0755), 0);
  ASSERT_EQ(::symlink("../real", "sub/rel"), 0);     // relative to the link's directory
  ASSERT_EQ(::symlink("sub/rel", "chain"), 0);       // a link to a link
  ASSERT_EQ(::symlink((dir + "/real").c_str(), "abs"), 0);
  for (const char* name : {"real", "sub/rel", "chain", "abs"}) EXPECT_EQ(Read(name), "news") << name;
  EXPECT_EQ(FollowOwnLinks("chain").path, "sub/../real");
  // Writing in place goes through them too, and changes the file they name.
  OpenedFile w = OpenForWritingInPlace("chain");
  ASSERT_TRUE(w) << w.reason;
  ASSERT_EQ(::write(w.fd, "NEWS", 4), 4);
  ::close(w.fd);
  EXPECT_EQ(test::ReadFile("real"), "NEWS");
}

TEST_F(SafeOpenTest, WhatIsNoPlainFileIsRefusedWithoutBlocking) {
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  ASSERT_EQ(::mkdir("dir", 0755), 0);
  ASSERT_EQ(::symlink("/dev/zero", "zero"), 0);
  ASSERT_EQ(::symlink("loop", "loop"), 0);
  ASSERT_EQ(::symlink("missing", "dangling"), 0);
  const struct {
    const char* name;
    OpenFault fault;
    int err;
    const char* reason;
  } cases[] = {
      {"fifo", OpenFault::NotPlainFile, EINVAL, "fifo is a FIFO, not a plain file: not read"},
      {"dir", OpenFault::NotPlainFile, EISDIR, "dir is a directory, not a plain file: not read"},
      {"zero", OpenFault::NotPlainFile, EINVAL, "zero is a character device, not a plain file: not read"},
      {"loop", OpenFault::System, ELOOP, "cannot open loop: Too many levels of symbolic links"},
      {"dangling", OpenFault::System, ENOENT, "cannot open dangling: No such file or directory"},
      {"nothing", OpenFault::System, ENOENT, "cannot open nothing: No such file or directory"},
  };
  for (const auto& c : cases) {
    for (bool write : {false, true}) {
      const OpenedFile f = write ? OpenForWritingInPlace(c.name) : OpenForReading(c.name, kNoSizeCap);
      EXPECT_FALSE(f) << c.name;
      EXPECT_EQ(f.fault, c.fault) << c.name;
      EXPECT_EQ(f.err, c.err) << c.name;
      EXPECT_EQ(f.reason, c.reason) << c.name;
    }
  }
}

TEST_F(SafeOpenTest, AFileLargerThanItsCapIsNotRead) {
  test::WriteFile("f", std::string(100, 'x'));
  EXPECT_EQ(Read("f", 100), std::string(100, 'x'));
  EXPECT_EQ(Read("f", 99), "refused: f holds 100 bytes, more than the 99 it may have: not read");
  std::string bytes;
  int err = 0;
  OpenedFile f = OpenForReading("f", kNoSizeCap);
  ASSERT_TRUE(f);
  EXPECT_FALSE(ReadAllCapped(f.fd, 50, &bytes, &err)) << "a file grown past its cap since it was opened";
  EXPECT_EQ(err, EFBIG);
  ::close(f.fd);
}

// Needs root: only root can give a link another owner.
TEST_F(SafeOpenTest, ALinkOfAnotherUserIsNeverFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link of another user needs root to make (lchown)";
  test::WriteFile("secret", "root only");
  ::chmod("secret", 0600);
  ASSERT_EQ(::symlink("secret", "planted"), 0);
  ASSERT_EQ(::lchown("planted", 65534, static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(::symlink("planted", "own"), 0);  // an own link to the planted one
  for (const char* name : {"planted", "own"}) {
    for (bool write : {false, true}) {
      const OpenedFile f = write ? OpenForWritingInPlace(name) : OpenForReading(name, kNoSizeCap);
      EXPECT_FALSE(f) << name;
      EXPECT_EQ(f.fault, OpenFault::ForeignLink) << name;
      EXPECT_NE(f.reason.find("is a symbolic link of another user (uid 65534): not followed"), std::string::npos)
          << f.reason;
      EXPECT_NE(f.reason.find(name), std::string::npos) << f.reason;
    }
  }
  EXPECT_EQ(test::ReadFile("secret"), "root only");
}

}  // namespace
}  // namespace gzt
