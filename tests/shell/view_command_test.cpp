// View ANSI and View ASCII from the menu: the listing gets the whole screen
// and the menu comes back exactly as it was left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "store/news_file.h"
#include "shell/shell.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::Row;

class ViewCommandTest : public test::KitTest {};

TEST_F(ViewCommandTest, TheMenuIsTakenOffForTheListingAndComesBackAsItWas) {
  struct Case {
    const char* name;
    KeyWord toItem;  // from View ASCII, the last item of the News box
    std::string fileName;
    bool fileThere;
    int firstRow;  // where the listing starts
  };
  const Case cases[] = {
      {"View ANSI", key::Up, "GZT.ANS", true, 2},
      {"View ASCII", key::Down, "GZT.ASC", true, 1},  // Down wraps round and back: stays put
      {"View ANSI, no file", key::Up, "GZT.ANS", false, 0},
  };
  // The news file before the bulletins, so they are current and Exit asks nothing.
  EnsureNewsFile(kNewsFileName);
  for (const Case& c : cases) {
    ::unlink("GZT.ANS");
    ::unlink("GZT.ASC");
    if (c.fileThere) test::WriteFile(c.fileName, "Line 01\r\nLine 02\r\n");
    std::vector<Screen> shots;
    term.onRead = [&](const Screen& s) { shots.push_back(s); };
    term.keys.clear();
    // Open News, go to the item and choose it; after the listing leave by Exit.
    term.Push({key::Down, key::End, c.toItem});
    if (c.toItem == key::Down) term.Push(key::Up);
    term.Push(key::Enter);
    if (c.fileThere) term.Push(KeyOfChar('x'));
    term.Push({key::Esc, key::End, key::Esc});
    kit.screen.Clear(0x07);
    ASSERT_EQ(RunGazetron(kit), 0) << c.name;

    const size_t chosen = c.toItem == key::Down ? 4 : 3;  // the read that chose the item
    ASSERT_EQ(shots.size(), chosen + (c.fileThere ? 5 : 4)) << c.name;
    const Screen& menu = shots[chosen];
    EXPECT_NE(Row(menu, 1).find(c.fileName == "GZT.ANS" ? "ANSI" : "ASCII"), std::string::npos)
        << c.name << ": the item's help line";
    size_t next = chosen + 1;
    if (c.fileThere) {
      // Nothing of the menu under the listing.
      const Screen& listing = shots[next++];
      for (int r = 1; r <= 25; ++r) {
        std::string want(80, ' ');
        if (r == c.firstRow) want = "Line 01" + std::string(73, ' ');
        if (r == c.firstRow + 1) want = "Line 02" + std::string(73, ' ');
        if (r == c.firstRow + 2) want = "Hit any key ..." + std::string(65, ' ');
        EXPECT_EQ(Row(listing, r), want) << c.name << " row " << r;
      }
    }
    EXPECT_EQ(test::ScreenDiff(shots[next], menu), "") << c.name << ": the menu as it was left";
  }
}

}  // namespace
}  // namespace gzt
