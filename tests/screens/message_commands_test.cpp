// The message commands through their real pop-ups, pick list, headline
// prompt and editor, checked on GZT.DAT byte for byte.
#include "screens/message_commands.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "store/news_file.h"
#include "bulletin/rebuild.h"
#include "term/keys.h"
#include "shell/app.h"
#include "shell/startup.h"
#include "support/bulletin_checks.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::ReadFile;
using test::Row;

const std::string kMarker = "\xFE\xFD\xFE\xFD\r\n";

// The messages of a news file, each from its marker line on.
std::vector<std::string> SplitMessages(const std::string& file) {
  std::vector<std::string> out;
  size_t at = file.find(kMarker);
  while (at != std::string::npos) {
    size_t next = file.find(kMarker, at + kMarker.size());
    out.push_back(file.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return out;
}

std::string Message(const std::string& stamp, const std::string& headline, const std::vector<std::string>& lines) {
  std::string m = kMarker + stamp + "\r\n" + headline + "\r\n";
  for (const auto& l : lines) m += l + "\r\n";
  return m;
}

// The commands with the parts of the session each is given.
void Add(App& a) { AddNewMessage(a.kit, a.news, a.editor); }
void Edit(App& a) { EditMessage(a.kit, a.news, a.editor); }
void Delete(App& a) { DeleteMessage(a.kit, a.news); }
void Import(App& a) { ImportText(a.kit, a.news, a.editor); }

class MessageCommandsTest : public test::StagedKitTest {
 protected:
  App app{kit};
  std::string samples;  // GZT.DAT as first created

  void SetUp() override {
    StagedKitTest::SetUp();
    clock.now = DateTime{1993, 3, 7, 20, 4, 9};
    PrepareNewsStore(app);
    samples = ReadFile("GZT.DAT");
  }
  void Run(void (*command)(App&), const std::vector<KeyWord>& keys,
           std::vector<std::vector<KeyWord>> later = {}) {
    shown.clear();
    term.keys.assign(keys.begin(), keys.end());
    stages = std::move(later);
    command(app);
    EXPECT_TRUE(term.keys.empty() && stages.empty()) << term.keys.size() << " keys left";
    EXPECT_FALSE(kit.HasWindow());
  }
  bool EverShown(const std::string& text, int row) const {
    for (const auto& s : shown)
      if (Row(s, row).find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<KeyWord> Typed(const std::string& s) {
    std::vector<KeyWord> ks;
    for (char c : s) ks.push_back(KeyOfChar(static_cast<uint8_t>(c)));
    return ks;
  }
  // The one saved text in the directory (its name in keptName).
  SavedText OnlySavedText() {
    const std::vector<std::string> names = SavedTextNames();
    SavedText t;
    EXPECT_EQ(names.size(), 1u);
    if (names.empty()) return t;
    keptName = names[0];
    EXPECT_TRUE(ParseSavedText(ReadFile(keptName), t));
    return t;
  }
  std::string keptName;
  static std::vector<KeyWord> Cat(std::initializer_list<std::vector<KeyWord>> parts) {
    std::vector<KeyWord> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }
};

TEST_F(MessageCommandsTest, StartUpCallOnlyCreatesTheFile) {
  EXPECT_EQ(SplitMessages(samples).size(), 3u);
  EXPECT_EQ(term.reads, 0);
  EXPECT_EQ(term.presents, 0);
  // With the file there, a second start-up shows nothing and changes nothing.
  App again{kit};
  PrepareNewsStore(again);
  EXPECT_EQ(term.reads, 0);
  EXPECT_EQ(ReadFile("GZT.DAT"), samples);
}

TEST_F(MessageCommandsTest, PickListShowsHeadlinesNewestFirstAndRemembersTheChoice) {
  Run(Edit, {key::Down, key::Down, key::Enter, key::Esc});
  const Screen& list = shown.at(0);
  EXPECT_EQ(list.At(19, 8).ch, kit.frame.upperLeft);
  EXPECT_EQ(list.At(60, 12).ch, kit.frame.lowerRight);  // three rows of headlines
  EXPECT_NE(Row(list, 8).find(" Select Message by HeadLine "), std::string::npos);
  EXPECT_EQ(Row(list, 9, 20, 59), "Gazetron Release 1.10 !!" + std::string(16, ' '));
  EXPECT_EQ(Row(list, 10, 20, 42), "Gazetron Coming Soon !!");
  EXPECT_EQ(Row(list, 11, 20, 36), "Call Corvalis BBS");
  EXPECT_TRUE(test::AllAttr(list, 20, 9, 59, 9, 0x74));
  EXPECT_TRUE(test::AllAttr(list, 20, 10, 59, 11, 0x13));
  EXPECT_EQ(app.news.pickChoice, 3);
  EXPECT_EQ(app.news.selectedIndex, 3);
  EXPECT_EQ(ReadFile("GZT.DAT"), samples);

  // The next list opens on item 3.
  Run(Edit, {key::Esc});
  EXPECT_TRUE(test::AllAttr(shown.at(0), 20, 11, 59, 11, 0x74));
  EXPECT_EQ(app.news.pickChoice, 3);

  // Item 3 of 3 deleted: the next list opens on item 1.
  Run(Delete, {key::Enter, KeyOfChar('y')});
  EXPECT_EQ(SplitMessages(ReadFile("GZT.DAT")).size(), 2u);
  Run(Edit, {key::Esc});
  EXPECT_EQ(shown.at(0).At(19, 11).ch, kit.frame.lowerLeft);
  EXPECT_TRUE(test::AllAttr(shown.at(0), 20, 9, 59, 9, 0x74));
}

TEST_F(MessageCommandsTest, EscAtEveryStageChangesNothing) {
  test::WriteFile("in.txt", "imported\n");
  struct Case {
    const char* what;
    void (*command)(App&);
    std::vector<KeyWord> keys;
  } cases[] = {
      {"Edit: Esc in the pick list", Edit, {key::Esc}},
      {"Edit: Esc at the headline", Edit, {key::Enter, KeyOfChar('x'), key::Esc}},
      {"Edit: Esc in the editor", Edit, {key::Enter, key::Enter, key::Esc}},
      {"Edit: changed headline, editor left without saving",
       Edit, {key::Enter, KeyOfChar('x'), key::Enter, key::Esc}},
      {"Edit: changed text, Esc, N", Edit, {key::Enter, key::Enter, KeyOfChar('x'), key::Esc, KeyOfChar('n')}},
      {"Add: Esc at the headline", Add, {KeyOfChar('x'), key::Esc}},
      {"Add: Esc in the editor", Add, {key::Enter, key::Esc}},
      {"Add: typed text, Esc, N", Add, {key::Enter, KeyOfChar('x'), key::Esc, KeyOfChar('N')}},
      {"Delete: Esc in the pick list", Delete, {key::Esc}},
      {"Delete: N", Delete, {key::Enter, KeyOfChar('n')}},
      {"Delete: Enter takes the default N", Delete, {key::Enter, key::Enter}},
      {"Delete: Esc is no answer, then N", Delete, {key::Enter, key::Esc, key::Down, KeyOfChar('N')}},
      {"Import: Esc in the file picker", Import, {key::Esc}},
      {"Import: Esc at the headline", Import, {KeyOfChar('i'), key::Enter, key::Esc}},
      {"Import: Esc in the editor", Import, {KeyOfChar('i'), key::Enter, key::Enter, key::Esc}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Run(c.command, c.keys);
    EXPECT_EQ(ReadFile("GZT.DAT"), samples);
    EXPECT_FALSE(test::FileExists("GZT{E}.$$$"));
    EXPECT_TRUE(test::SavedTextFiles().empty());
    EXPECT_FALSE(test::FileExists("GZT.$$$"));
  }
}

TEST_F(MessageCommandsTest, AddWithEscAtTheHeadlineNeverOpensTheEditor) {
  Run(Add, {key::Esc});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(Row(shown[0], 14, 11, 26), "Enter HeadLine: ");
  EXPECT_TRUE(test::AllAttr(shown[0], 11, 14, 66, 14, 0x4F));
  EXPECT_EQ(shown[0].At(67, 14).attr, 0x13);
  EXPECT_EQ(shown[0].At(10, 13).ch, kit.frame.upperLeft);
  EXPECT_EQ(shown[0].At(68, 15).ch, kit.frame.lowerRight);
  EXPECT_EQ(shown[0].cursorCol, 27);
}

TEST_F(MessageCommandsTest, EditWithoutChangesRewritesTheSameBytes) {
  Run(Edit, {key::Down, key::Enter, key::Enter, key::F2, key::Esc});
  EXPECT_EQ(ReadFile("GZT.DAT"), samples);
  EXPECT_FALSE(test::FileExists("GZT{E}.$$$"));
  EXPECT_TRUE(test::SavedTextFiles().empty());  // stored: its file is gone
}

TEST_F(MessageCommandsTest, EditChangesHeadlineAndTextAndKeepsTheStamp) {
  Run(Edit, Cat({{key::Down, key::Enter, key::Home}, Typed("New: "), {key::Enter},
                        Typed("X"), {key::F2, key::Esc}}));
  std::vector<std::string> before = SplitMessages(samples), after = SplitMessages(ReadFile("GZT.DAT"));
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[2], before[2]);
  EXPECT_EQ(after[1], Message("01/26/92 at 12:00:00 am", "New: Gazetron Coming Soon !!",
                              {"XAttention SYSOPs, stay tuned for real time savings!.",
                               "What are you using to create your news screens?."}));
  // Row 1 says so until the next key.
  EXPECT_EQ(Row(kit.screen, 1, 1, 38), " Stored: New: Gazetron Coming Soon !! ");
  EXPECT_TRUE(kit.NoticeUp());
}

// Another session adds a message while this one is at the headline prompt:
// the editor still starts from the text picked, and the edit goes to that
// message wherever it now is.
TEST_F(MessageCommandsTest, EditStartsFromThePickedTextWhenAnotherSessionAddsMeanwhile) {
  const std::string other = Message(" 1/01/93 at  1:00:00 am", "Other", {"theirs"});
  const auto base = term.onRead;
  bool added = false;
  term.onRead = [&](const Screen& s) {
    if (!added && Row(s, 14).find("Enter HeadLine:") != std::string::npos) {
      test::WriteFile("GZT.DAT", other + samples);
      added = true;
    }
    base(s);
  };
  Run(Edit, Cat({{key::Enter, key::Enter}, Typed("X"), {key::CtrlF2}}));
  ASSERT_TRUE(added);
  const std::vector<std::string> before = SplitMessages(samples);
  std::string edited = before[0];
  edited.insert(edited.find("Attention"), "X");
  EXPECT_EQ(ReadFile("GZT.DAT"), other + edited + before[1] + before[2]);
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().rfind("GZT.MSG.", 0), std::string::npos) << e.path();
}

TEST_F(MessageCommandsTest, AddPutsTheNewMessageFirstWithAFreshStamp) {
  Run(Add, Cat({Typed("Hello"), {key::Enter}, Typed("one"), {key::Enter}, Typed("two"),
                          {key::CtrlF2}}));
  EXPECT_EQ(ReadFile("GZT.DAT"), Message(" 3/07/93 at  8:04:09 pm", "Hello", {"one", "two"}) + samples);
  EXPECT_FALSE(test::FileExists("GZT{E}.$$$"));
  EXPECT_FALSE(test::FileExists("GZT.$$$"));
  EXPECT_EQ(Row(kit.screen, 1, 1, 15), " Added: Hello  ");
}

// The headline is one line of GZT.DAT: ^P with CR, LF or Ctrl-Z beeps and
// types nothing, so the message keeps its shape; other control bytes stay.
// A headline is a line of GZT.DAT and of both bulletins: no control byte
// goes into it, not even typed with ^P (a line end would split the message, an
// ESC reach every caller's terminal).
TEST_F(MessageCommandsTest, HeadlineRefusesControlBytesEvenAfterCtrlP) {
  const KeyWord ctrlP = KeyOfChar(0x10);
  Run(Add, Cat({Typed("A"), {ctrlP, KeyOfChar('\r'), ctrlP, KeyOfChar('\n'), ctrlP, KeyOfChar(0x1A),
                                       ctrlP, KeyOfChar(0x0C), ctrlP, key::Esc},
                          Typed("B"), {key::Enter}, Typed("x"), {key::CtrlF2}}));
  EXPECT_EQ(ReadFile("GZT.DAT"), Message(" 3/07/93 at  8:04:09 pm", "AB", {"x"}) + samples);
  EXPECT_GE(term.beeps, 5);
}

TEST_F(MessageCommandsTest, DeleteAsksOnRowOneAndRemovesOnY) {
  Run(Delete, {key::Down, key::Enter, KeyOfChar('Y')});
  const std::string prompt = "Delete [Gazetron Coming Soon !!] from Gazetron? Y/N [N]  ";
  const Screen& asked = shown.at(2);
  EXPECT_EQ(Row(asked, 1, 1, static_cast<int>(prompt.size())), prompt);
  EXPECT_TRUE(test::AllAttr(asked, 1, 1, static_cast<int>(prompt.size()), 1, 0x0E));
  EXPECT_TRUE(test::AllAttr(asked, static_cast<int>(prompt.size()) + 1, 1, 80, 1, 0x00));
  const std::vector<std::string> before = SplitMessages(samples);
  EXPECT_EQ(ReadFile("GZT.DAT"), before[0] + before[2]);
  EXPECT_EQ(Row(kit.screen, 1, 1, 40), " Deleted: Gazetron Coming Soon !!       ");
}

TEST_F(MessageCommandsTest, ImportStoresTheFileAsANewMessage) {
  const std::string longLine(80, 'L');
  test::WriteFile("note.txt", "caf\xC3\xA9 \xE2\x82\xAC\n" + longLine + "\n");
  Run(Import, Cat({Typed("n"), {key::Enter}, Typed("Imported"), {key::Enter, key::F2, key::Esc}}));
  EXPECT_EQ(ReadFile("GZT.DAT"),
            Message(" 3/07/93 at  8:04:09 pm", "Imported", {"caf\x82 EUR", longLine.substr(0, 73), longLine.substr(73)}) +
                samples);
  EXPECT_EQ(ReadFile("note.txt"), "caf\xC3\xA9 \xE2\x82\xAC\n" + longLine + "\n");  // only read
}

// A no-break space (UTF-8, or byte 0xFF of a code page 437 file) would reach
// the bulletins as 0xFF, the telnet command byte: it is stored as a blank.
TEST_F(MessageCommandsTest, ImportStoresNoBreakSpacesAsBlanks) {
  for (const std::string& body : {std::string("1\xC2\xA0" "000 caf\xC3\xA9\xC2\xA0!\n"), std::string("1\xFF" "000 caf\x82\xFF!\n")}) {
    test::WriteFile("GZT.DAT", samples);
    test::WriteFile("nbsp.txt", body);
    Run(Import, Cat({Typed("n"), {key::Enter}, Typed("Spaces"), {key::Enter, key::CtrlF2}}));
    const std::string news = ReadFile("GZT.DAT");
    EXPECT_EQ(news, Message(" 3/07/93 at  8:04:09 pm", "Spaces", {"1 000 caf\x82 !"}) + samples);
    EXPECT_EQ(news.find('\xFF'), std::string::npos);
  }
}

// Tabs become blanks before the 73-column cut and typographic punctuation
// its look-alikes, so no bulletin of any style gets a tab or a wide line.
TEST_F(MessageCommandsTest, ImportedTabsAndPunctuationReachTheBulletinsAsBlanksAndLookAlikes) {
  test::WriteFile("tabs_import.txt", test::Fixture("tabs_import.txt"));
  Run(Import, Cat({Typed("t"), {key::Enter}, Typed("Tabs"), {key::Enter, key::CtrlF2}}));
  EXPECT_EQ(ReadFile("GZT.DAT"), Message(" 3/07/93 at  8:04:09 pm", "Tabs",
                                         {"Menu:   Files   Doors", "        \"Quoted\" -- dash ...",
                                          // 80 blanks of tabs, then the words: they are broken
                                          // onto a line of their own, not cut off.
                                          "", "past the edge"}) +
                                     samples);
  app.config.outputPath = "";
  app.config.ansiFileName = "GZT.ANS";
  app.config.asciiFileName = "GZT.ASC";
  for (int style = 0; style < kStyleCount; ++style)
    for (bool centred : {true, false}) {
      app.config.style = static_cast<uint8_t>(style);
      RebuildOutputFiles(app.bulletins.styleTemplate, app.config, centred);
      const std::string what = StyleName(style) + (centred ? " centred" : " left");
      test::ExpectBulletinColumns(ReadFile("GZT.ANS"), what + " GZT.ANS");
      test::ExpectBulletinColumns(ReadFile("GZT.ASC"), what + " GZT.ASC");
    }
}

TEST_F(MessageCommandsTest, ImportRefusesAFileWithNulBytes) {
  test::WriteFile("blob.bin", std::string("PK\x03\x04\0\0text\n", 11));
  Run(Import, Cat({Typed("b"), {key::Enter}, Typed("Blob"), {key::Enter}}), {{key::Space}});
  EXPECT_TRUE(EverShown("blob.bin is not a text file (NUL bytes): not imported. Press any key...", 1));
  EXPECT_FALSE(EverShown("Edit News", 6)) << "the editor showed it";
  EXPECT_EQ(ReadFile("GZT.DAT"), samples);
  EXPECT_FALSE(test::FileExists("GZT{E}.$$$"));
}

TEST_F(MessageCommandsTest, EmptyNewsFileGivesTheNotice) {
  for (const std::string& content : {std::string(), std::string("\x1A"), std::string("no marker here\r\n")}) {
    test::WriteFile("GZT.DAT", content);
    clock.delays.clear();
    for (auto* command : {Edit, Delete}) {
      Run(command, {});
      EXPECT_EQ(Row(term.lastPresented, 14, 31, 49), Centre("Use Add New Message", 19));
      EXPECT_NE(Row(term.lastPresented, 13).find("Empty DAT file"), std::string::npos);
      EXPECT_EQ(ReadFile("GZT.DAT"), content);
    }
    EXPECT_EQ(clock.delays, (std::deque<int>{2000, 2000}));
    // Nothing is picked from it.
    term.keys.clear();
    EXPECT_FALSE(SelectMessage(kit, app.news, kNewsFileName).has_value());
  }
}

TEST_F(MessageCommandsTest, MissingNewsFileComesBackWithTheSamples) {
  ::unlink("GZT.DAT");
  Run(Edit, {key::Esc});
  EXPECT_EQ(ReadFile("GZT.DAT"), samples);
}

// A news file of n messages, each with one text line of the given length.
std::string NewsFileOf(int n, size_t lineLength) {
  std::string f;
  for (int i = 1; i <= n; ++i)
    f += Message("01/01/92 at 12:00:00 am", "Message " + std::to_string(i), {std::string(lineLength, 'm')});
  return f;
}

TEST_F(MessageCommandsTest, FiftyFifthMessageIsTheLast) {
  test::WriteFile("GZT.DAT", NewsFileOf(54, 10));
  Run(Add, Cat({Typed("55th"), {key::Enter}, Typed("text"), {key::CtrlF2}}));
  const std::string full = ReadFile("GZT.DAT");
  ASSERT_EQ(SplitMessages(full).size(), 55u);
  test::WriteFile("in.txt", "x");
  for (auto* command : {Add, Import}) {
    Run(command, {}, {{key::Space}});  // the key that answers the row-1 message
    EXPECT_TRUE(EverShown("GZT.DAT holds 55 messages, its most: delete one first. Press any key...", 1));
    EXPECT_FALSE(EverShown("Enter HeadLine:", 14));
    EXPECT_EQ(ReadFile("GZT.DAT"), full);
  }
  // All 55 can still be picked, the oldest last.
  Run(Edit, {key::End, key::Enter, key::Esc});
  EXPECT_EQ(app.news.selectedIndex, 55);
  EXPECT_EQ(app.news.messageTable[55].Headline, "Message 54");
}

// A stamp and headline made of the marker bytes count as one message, in
// the limits as in the list: 54 such messages leave room for the 55th, and
// nothing is reported as past the limit.
TEST_F(MessageCommandsTest, MarkerShapedHeadlinesCountOnce) {
  const std::string marker = "\xFE\xFD\xFE\xFD";
  std::string f;
  for (int i = 1; i <= 54; ++i) f += Message(i % 2 ? marker : "s", i % 3 ? marker : "h", {"t" + std::to_string(i)});
  test::WriteFile("GZT.DAT", f);
  Run(Delete, {key::End, key::Esc});
  EXPECT_FALSE(EverShown("Not listed", 1));
  Run(Add, Cat({Typed("55th"), {key::Enter}, Typed("text"), {key::CtrlF2}}));
  EXPECT_EQ(ReadFile("GZT.DAT"), Message(" 3/07/93 at  8:04:09 pm", "55th", {"text"}) + f);
}

TEST_F(MessageCommandsTest, MessagesPastTheLimitAreKeptAndReported) {
  test::WriteFile("GZT.DAT", NewsFileOf(57, 10));
  const std::string file = ReadFile("GZT.DAT");
  Run(Delete, {}, {{key::Space, key::Enter, KeyOfChar('y')}});
  EXPECT_TRUE(EverShown("Not listed, past the 55-message/64 KiB limit: 2", 1));
  const std::vector<std::string> before = SplitMessages(file), after = SplitMessages(ReadFile("GZT.DAT"));
  ASSERT_EQ(after.size(), 56u);
  EXPECT_EQ(after.back(), before.back());  // the unlisted ones are still there
  EXPECT_EQ(after.front(), before[1]);
}

TEST_F(MessageCommandsTest, NewsFileDoesNotGrowPast64KiB) {
  // 39 messages of 1600 bytes of text each: about 64 KB, a little room left.
  std::string f;
  for (int i = 1; i <= 39; ++i)
    f += Message("01/01/92 at 12:00:00 am", "M" + std::to_string(i),
                 std::vector<std::string>(25, std::string(62, 'a' + i % 26)));
  f += Message("01/01/92 at 12:00:00 am", "Last", {std::string(60, 'z')});
  ASSERT_LT(f.size(), 65535u - 300);
  test::WriteFile("GZT.DAT", f);
  const uint64_t room = 65535 - f.size();

  // A new message that would pass the limit: the editor says so in its
  // status line, and refuses to save it, staying open for the Sysop to
  // shorten it (here: to give it up).
  std::vector<KeyWord> bigText;
  for (uint64_t i = 0; i < room / 60 + 2; ++i) {
    auto line = Typed(std::string(58, 'b'));
    bigText.insert(bigText.end(), line.begin(), line.end());
    bigText.push_back(key::Enter);
  }
  Run(Add, Cat({Typed("Too big"), {key::Enter}, bigText, {key::CtrlF2}}),
      {{key::Space, key::Esc, KeyOfChar('n')}});
  EXPECT_TRUE(EverShown("GZT.DAT full: ", 24));
  EXPECT_TRUE(EverShown("Not saved, GZT.DAT full: ", 1));
  EXPECT_EQ(ReadFile("GZT.DAT"), f);
  EXPECT_TRUE(SavedTextNames().empty());

  // A small one still fits.
  Run(Add, Cat({Typed("Small"), {key::Enter}, Typed("fits"), {key::CtrlF2}}));
  EXPECT_EQ(ReadFile("GZT.DAT"), Message(" 3/07/93 at  8:04:09 pm", "Small", {"fits"}) + f);

  // Editing that grows a message past the limit is refused; one that shrinks it is taken.
  const std::string now = ReadFile("GZT.DAT");
  Run(Edit, Cat({{key::Enter, key::Enter}, bigText, {key::CtrlF2}}), {{key::Space, key::Esc, KeyOfChar('n')}});
  EXPECT_EQ(ReadFile("GZT.DAT"), now);
  EXPECT_TRUE(EverShown("Not saved, GZT.DAT full: ", 1));
  EXPECT_TRUE(SavedTextNames().empty());
  Run(Edit, {key::Down, key::Enter, key::Enter, CtrlKey('Y'), key::CtrlF2});
  std::vector<std::string> after = SplitMessages(ReadFile("GZT.DAT"));
  EXPECT_EQ(after[1], Message("01/01/92 at 12:00:00 am", "M1", std::vector<std::string>(24, std::string(62, 'b'))));
}

TEST_F(MessageCommandsTest, FullNewsFileRefusesAddBeforeTheHeadline) {
  std::string f;
  while (f.size() < 65535 - 20) f += std::string(70, 'q') + "\r\n";
  f = Message("01/01/92 at 12:00:00 am", "Only", {}) + f;
  test::WriteFile("GZT.DAT", f);
  Run(Add, {}, {{key::Space}});
  EXPECT_TRUE(EverShown("GZT.DAT is at its 64 KiB limit: delete a message first.", 1));
  EXPECT_FALSE(EverShown("Enter HeadLine:", 14));
  EXPECT_EQ(ReadFile("GZT.DAT"), f);
}

}  // namespace
}  // namespace gzt
