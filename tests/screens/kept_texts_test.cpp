// Texts left by an earlier session, offered at start-up: stored for what
// they were written for, edited further, discarded only after a second yes,
// or left for later.
#include "screens/kept_texts.h"

#include <cstdio>
#include <vector>

#include "screens/message_commands.h"
#include "term/keys.h"
#include "shell/app.h"
#include "shell/startup.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::ReadFile;
using test::Row;

const std::string kMarker = "\xFE\xFD\xFE\xFD\r\n";

std::string Message(const std::string& stamp, const std::string& headline, const std::vector<std::string>& lines) {
  std::string m = kMarker + stamp + "\r\n" + headline + "\r\n";
  for (const auto& l : lines) m += l + "\r\n";
  return m;
}

class KeptTextsTest : public test::StagedKitTest {
 protected:
  App app{kit};
  std::string samples;

  void SetUp() override {
    StagedKitTest::SetUp();
    clock.now = DateTime{1993, 3, 7, 20, 4, 9};
    PrepareNewsStore(app);
    samples = ReadFile("GZT.DAT");
  }
  // A text left behind, as a session that ended leaves it.
  void Leave(const std::string& headline, const std::string& text, TextPurpose purpose = {}) {
    EditFile f(std::move(purpose));
    ASSERT_EQ(f.Write(headline, text), 0);
  }
  void Offer(std::vector<std::vector<KeyWord>> keys) {
    shown.clear();
    stages = std::move(keys);
    OfferSavedTexts(kit, app.news, app.editor);
    EXPECT_TRUE(term.keys.empty() && stages.empty()) << "keys left";
    EXPECT_FALSE(kit.HasWindow());
  }
  bool EverShown(const std::string& text) const {
    for (const auto& s : shown)
      for (int r = 1; r <= kScreenHeight; ++r)
        if (Row(s, r).find(text) != std::string::npos) return true;
    return false;
  }
  const TextPurpose kEditOfSecond{true, "01/26/92 at 12:00:00 am", "Gazetron Coming Soon !!"};
  const std::string kNewStamp = " 3/07/93 at  8:04:09 pm";
};

TEST_F(KeptTextsTest, TheOfferShowsHeadlinePurposeAndText) {
  Leave("Coming Later", "first line\r\nsecond line\r\n", kEditOfSecond);
  Offer({{key::Esc}});
  ASSERT_FALSE(shown.empty());
  const Screen& s = shown[0];
  EXPECT_NE(Row(s, 6).find(" Text Kept From An Earlier Session "), std::string::npos);
  EXPECT_EQ(Row(s, 7, 8, 31), "HeadLine: Coming Later  ");
  EXPECT_EQ(Row(s, 8, 8, 41), "For:      an edit of \"Gazetron Com");
  EXPECT_EQ(Row(s, 9, 8, 43), "          of 01/26/92 at 12:00:00 am");
  EXPECT_EQ(Row(s, 10, 7, 74), std::string(68, ' '));
  EXPECT_EQ(Row(s, 11, 8, 17), "first line");
  EXPECT_EQ(Row(s, 12, 8, 18), "second line");
  EXPECT_EQ(Row(s, 17, 8, 62), "Y store it   E go on editing   N discard it   Esc later");
  EXPECT_EQ(s.cursorShape, CursorShape::Normal);
  EXPECT_EQ(s.cursorRow, 17);
  // Esc leaves it as it was, for a later start.
  EXPECT_EQ(ReadFile("GZT.DAT"), samples);
  EXPECT_EQ(test::SavedTextFiles().size(), 1u);
}

TEST_F(KeptTextsTest, StoredForWhatItWasWrittenFor) {
  const std::vector<std::string> s = {Message("01/27/92 at 12:00:00 am", "Gazetron Release 1.10 !!",
                                              {"Attention SYSOPs, download GZT110.ZIP for real time savings!.",
                                               "Creating your news screens is a snap with this program.",
                                               "Release 1.10 brings seven styles, six colours and a full editor.",
                                               "Written by Ansel Quorry, Sysop of Corvalis BBS."}),
                                      Message("01/26/92 at 12:00:00 am", "Gazetron Coming Soon !!",
                                              {"Attention SYSOPs, stay tuned for real time savings!.",
                                               "What are you using to create your news screens?."}),
                                      Message("01/25/92 at 12:00:00 am", "Call Corvalis BBS",
                                              {"For the best in BBS action/files/fun.",
                                               "Dial 555-0142 any hour of the day and say hello to the Sysop."})};
  ASSERT_EQ(s[0] + s[1] + s[2], samples);
  struct Case {
    const char* what;
    TextPurpose purpose;
    std::string expected;
    const char* notice;
  } cases[] = {
      {"a new message goes first", {}, Message(kNewStamp, "Kept", {"one", "two"}) + samples, nullptr},
      {"an edit replaces its message, keeping its stamp", kEditOfSecond,
       s[0] + Message("01/26/92 at 12:00:00 am", "Kept", {"one", "two"}) + s[2], nullptr},
      {"an edit of a message no longer there becomes a new one",
       TextPurpose{true, "01/26/92 at 12:00:00 am", "Deleted meanwhile"},
       Message(kNewStamp, "Kept", {"one", "two"}) + samples, "changed or removed: it is stored as a new message"},
      {"an edit of the message as it was picked replaces it",
       TextPurpose{true, "01/26/92 at 12:00:00 am", "Gazetron Coming Soon !!",
                   "Attention SYSOPs, stay tuned for real time savings!.\r\n"
                   "What are you using to create your news screens?.\r\n"},
       s[0] + Message("01/26/92 at 12:00:00 am", "Kept", {"one", "two"}) + s[2], nullptr},
      {"an edit of a message another session changed since is not stored over it",
       TextPurpose{true, "01/26/92 at 12:00:00 am", "Gazetron Coming Soon !!",
                   "Attention SYSOPs, stay tuned for real time savings!.\r\n"},
       Message(kNewStamp, "Kept", {"one", "two"}) + samples, "changed or removed: it is stored as a new message"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFile("GZT.DAT", samples);
    Leave("Kept", "one\r\ntwo", c.purpose);
    Offer(c.notice ? std::vector<std::vector<KeyWord>>{{KeyOfChar('y')}, {key::Space}}
                   : std::vector<std::vector<KeyWord>>{{KeyOfChar('y')}});
    EXPECT_EQ(ReadFile("GZT.DAT"), c.expected);
    EXPECT_TRUE(test::SavedTextFiles().empty());
    if (c.notice) {
      EXPECT_TRUE(EverShown(c.notice));
    }
  }
}

// A kept text made by an older version (or changed on disk) may hold
// control bytes: stored, it loses them, and the Sysop is told.
TEST_F(KeptTextsTest, StoredWithoutControlBytesThatAreNoText) {
  Leave("Kept\x1b[5m", "one\x1b]52;c;eA==\x07\r\ntwo\x0e");
  Offer({{KeyOfChar('y')}, {key::Space}});
  EXPECT_EQ(ReadFile("GZT.DAT"), Message(kNewStamp, "Kept[5m", {"one]52;c;eA==", "two"}) + samples);
  EXPECT_TRUE(EverShown("4 control characters (ESC and the like) left out"));
  EXPECT_TRUE(test::SavedTextFiles().empty());
}

TEST_F(KeptTextsTest, DiscardedOnlyAfterASecondYes) {
  Leave("Kept", "text");
  Offer({{KeyOfChar('n')}, {KeyOfChar('n')}, {key::Space}});
  EXPECT_TRUE(EverShown("Discard the kept text [Kept] for good? Y/N [N]"));
  EXPECT_TRUE(EverShown("Not stored: the text is kept in GZT{E}."));
  EXPECT_EQ(test::SavedTextFiles().size(), 1u);
  Offer({{KeyOfChar('n')}, {KeyOfChar('y')}});
  EXPECT_TRUE(test::SavedTextFiles().empty());
  EXPECT_EQ(ReadFile("GZT.DAT"), samples);
}

TEST_F(KeptTextsTest, GoingOnEditingStoresTheEditedText) {
  Leave("Kept", "typed", kEditOfSecond);
  Offer({{KeyOfChar('e'), key::End, KeyOfChar('!'), key::CtrlF2}});
  EXPECT_TRUE(EverShown("Edit News"));
  EXPECT_NE(ReadFile("GZT.DAT").find(Message("01/26/92 at 12:00:00 am", "Kept", {"typed!"})), std::string::npos);
  EXPECT_TRUE(test::SavedTextFiles().empty());

  // Left without saving: the kept text stays as it was.
  Leave("Again", "more");
  Offer({{KeyOfChar('e'), KeyOfChar('x'), key::Esc, KeyOfChar('n')}, {key::Space}});
  ASSERT_EQ(test::SavedTextFiles().size(), 1u);
  SavedText t;
  ASSERT_TRUE(ParseSavedText(ReadFile(test::SavedTextFiles()[0]), t));
  EXPECT_EQ(t.text, "more");
}

// A session stopped between storing and removing the file: the offer says
// the message is there already, so the Sysop can discard rather than double it.
TEST_F(KeptTextsTest, ATextAlreadyStoredIsSaidToBe) {
  struct Case {
    const char* what;
    TextPurpose purpose;
    std::string dat;
    bool already;
  } cases[] = {
      {"new, stored", {}, Message(kNewStamp, "Kept", {"one", std::string(73, 'x')}) + samples, true},
      {"new, another text", {}, Message(kNewStamp, "Kept", {"one"}) + samples, false},
      {"edit, stored in its message", kEditOfSecond,
       Message("01/26/92 at 12:00:00 am", "Kept", {"one", std::string(73, 'x')}), true},
      {"edit, only in another message", kEditOfSecond,
       Message("01/25/92 at 12:00:00 am", "Kept", {"one", std::string(73, 'x')}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFile("GZT.DAT", c.dat);
    Leave("Kept", "one\r\n" + std::string(80, 'x') + "\r\n", c.purpose);
    Offer({{KeyOfChar('n')}, {KeyOfChar('y')}});
    EXPECT_EQ(EverShown("GZT.DAT holds this message already."), c.already);
    EXPECT_EQ(ReadFile("GZT.DAT"), c.dat);
    EXPECT_TRUE(test::SavedTextFiles().empty());
  }
}

TEST_F(KeptTextsTest, ATextAnotherSessionHoldsIsNotOffered) {
  EditFile live;
  ASSERT_EQ(live.Write("Live", "being edited"), 0);
  Offer({});
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(ReadFile("GZT.DAT"), samples);
}

}  // namespace
}  // namespace gzt

namespace gzt {
namespace {

// A kept file is not typed: a headline in it that would forge a message
// (CR LF, a marker and a stamp), end the file (0x1A) or hold a NUL never
// reaches GZT.DAT as such: the bytes are left out, and the text is stored as
// the one message it is.
TEST_F(KeptTextsTest, AKeptHeadlineThatWouldBreakTheFileStoresOneMessage) {
  const std::string forged = "Real\r\n\xFE\xFD\xFE\xFD\r\n01/01/99 at 12:00:00 am";
  for (const std::string& headline : {forged, std::string("a\x1A" "b"), std::string("a\0b", 3)}) {
    SCOPED_TRACE(headline);
    test::WriteFile("GZT.DAT", samples);
    Leave(headline, "one\r\ntwo");
    Offer({{KeyOfChar('y')}, {key::Space}});
    const std::string dat = ReadFile("GZT.DAT");
    ASSERT_GT(dat.size(), samples.size());
    EXPECT_EQ(dat.substr(dat.size() - samples.size()), samples);
    const std::string added = dat.substr(0, dat.size() - samples.size());
    EXPECT_EQ(added.rfind(kMarker + kNewStamp + "\r\n", 0), 0u) << added;
    const std::string stored = added.substr(kMarker.size() + kNewStamp.size() + 2);
    const std::string storedHeadline = stored.substr(0, stored.find("\r\n"));
    EXPECT_EQ(storedHeadline.find_first_of(std::string("\r\n\x1A\0", 4)), std::string::npos);
    EXPECT_EQ(stored.substr(storedHeadline.size()), "\r\none\r\ntwo\r\n");
    for (const std::string& name : test::SavedTextFiles()) std::remove(name.c_str());
  }
}

// E on a text too large for the editor says so and goes back to the offer,
// never ends the program.
TEST_F(KeptTextsTest, ATextTooLargeToEditGoesBackToTheOffer) {
  std::string big;
  while (big.size() < 70000) big += std::string(70, 'x') + "\r\n";
  Leave("Big", big);
  Offer({{KeyOfChar('e')}, {key::Space}, {key::Esc}});
  EXPECT_TRUE(EverShown("Too large to edit ("));
  EXPECT_EQ(test::SavedTextFiles().size(), 1u);
  EXPECT_EQ(ReadFile("GZT.DAT"), samples);
}

// Copies of picked messages left by sessions killed during an Edit, and the
// temporaries of Exits and rebuilds killed at their rename, go at the next
// start, unless a running session holds them.
TEST_F(KeptTextsTest, LeftoverTemporariesGoAtStart) {
  const char* const left[] = {"GZT.MSG.Ab12Cd", "GZT.MSG.zz99zz", "gzt.cnf.Qw34Er", "GZT.ANS.a1a1a1", "GZT.ASC.b2b2b2"};
  for (const char* name : left) test::WriteFile(name, "left by a kill");
  test::WriteFile("GZT.MSG.keep", "not one of ours");
  App again{kit};
  PrepareNewsStore(again);
  for (const char* name : left) EXPECT_FALSE(test::FileExists(name)) << name;
  EXPECT_TRUE(test::FileExists("GZT.MSG.keep"));
}

}  // namespace
}  // namespace gzt
