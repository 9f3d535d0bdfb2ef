// The "Edit News" window as the message commands use it: loading, the key
// bindings, saving to the session's own file, quitting with and without
// changes, a failed save, the session ending under the editor.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <vector>

#include "editor/engine.h"
#include "screens/front_end.h"
#include "term/keys.h"
#include "sys/program_exit.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::Row;

// Names of the saved-text files in the working directory.
std::vector<std::string> SavedFiles() {
  std::vector<std::string> names;
  DIR* d = ::opendir(".");
  while (const dirent* e = d ? ::readdir(d) : nullptr)
    if (std::string(e->d_name).rfind("GZT{E}.", 0) == 0) names.emplace_back(e->d_name);
  if (d) ::closedir(d);
  return names;
}

class EditMessageTest : public test::KitTest {
 protected:
  MessageEditor editor;
  MessageTable table{};
  EditFile file;
  std::vector<Screen> shown;  // the screen at every key read

  void SetUp() override {
    KitTest::SetUp();
    term.onRead = [this](const Screen& s) { shown.push_back(s); };
  }
  void Keys(const std::vector<KeyWord>& ks) { term.keys.assign(ks.begin(), ks.end()); }
  bool Edit(const std::string& name, int entry) {
    const bool saved = EditMessageText(kit, editor, table, name, entry, file);
    EXPECT_TRUE(term.keys.empty()) << term.keys.size() << " keys left";
    return saved;
  }
  // The saved file up to and with its 0x1A: the text as the news file
  // takes it. Empty when nothing was written.
  std::string Saved() const {
    if (!file.written() || !test::FileExists(file.path())) return "";
    const std::string bytes = test::ReadFile(file.path());
    return bytes.substr(0, bytes.find('\x1A') + 1);
  }
  bool Asked() const {
    for (const auto& s : shown)
      if (Row(s, 1).find("Keep changes? [Y/N]") != std::string::npos) return true;
    return false;
  }
  // A news file whose message 1 has three text lines.
  void ThreeLineMessage() {
    test::WriteFile("GZT.DAT", "\xFE\xFD\xFE\xFD\r\nstamp\r\nHead\r\none\r\ntwo\r\nthree\r\n");
    table[1].Headline = "Head";
    table[1].TextOffset = 19;
    table[1].TextSize = 17;
  }
};

TEST_F(EditMessageTest, WindowTitleTextAndRestoredScreen) {
  ThreeLineMessage();
  Screen before = kit.screen;
  Keys({key::Esc});
  EXPECT_FALSE(Edit("GZT.DAT", 1));
  // Row 1 is the editor's message row: blanked, never restored.
  before.Write(1, 1, std::string(80, ' '), 0x00);
  ASSERT_EQ(shown.size(), 1u);
  const Screen& s = shown[0];
  // Wide enough for a text area of 74 columns: a full line of 73 and the
  // cursor after it.
  EXPECT_EQ(s.At(2, 6).ch, kit.frame.upperLeft);
  EXPECT_EQ(s.At(79, 24).ch, kit.frame.lowerRight);
  const std::string title = " Edit News  \xFE <Esc> Quit \xFE <F1> Help \xFE <F2> Save ";
  EXPECT_EQ(Row(s, 6, 3, 78).find(title), (76 - title.size()) / 2);
  EXPECT_TRUE(test::AllAttr(s, 3 + static_cast<int>((76 - title.size()) / 2), 6,
                            2 + static_cast<int>((76 - title.size()) / 2 + title.size()), 6, 0x4F));
  // Three lines and the empty fourth, in the text area 4-77 x 7-23.
  EXPECT_EQ(Row(s, 7, 4, 77), "one" + std::string(71, ' '));
  EXPECT_EQ(Row(s, 9, 4, 77), "three" + std::string(69, ' '));
  EXPECT_EQ(Row(s, 10, 4, 77), std::string(74, ' '));
  EXPECT_TRUE(test::AllAttr(s, 4, 7, 77, 23, 0x1F));
  EXPECT_TRUE(test::AllAttr(s, 3, 7, 3, 23, 0x13));  // the window's own margin
  EXPECT_TRUE(test::AllAttr(s, 78, 7, 78, 23, 0x13));
  EXPECT_EQ(Row(s, 1), std::string(80, ' '));
  EXPECT_EQ(test::ScreenDiff(kit.screen, before), "");
  EXPECT_TRUE(SavedFiles().empty());
}

TEST_F(EditMessageTest, StatusLineOfANewText) {
  table[0].Headline = "0123456789";
  Keys({key::Esc});
  EXPECT_FALSE(Edit("GZT.DAT", 0));
  const Screen& s = shown.at(0);
  // No key pending, the line, column and fill, the headline, the modes.
  EXPECT_EQ(Row(s, 24, 3, 78), "    " + std::string(" Line: 1   Column: 1     0% ") + std::string(12, ' ') + "0123456789" +
                                   std::string(13, ' ') + "Ins Wrap ");
  EXPECT_TRUE(test::AllAttr(s, 3, 24, 78, 24, 0x4F));
  EXPECT_EQ(s.At(2, 24).ch, kit.frame.lowerLeft);
  EXPECT_EQ(s.At(79, 24).ch, kit.frame.lowerRight);
}

// The status line shows a first key waiting for its second, insert or
// overwrite, and whether word wrap is on, as the keys change them.
TEST_F(EditMessageTest, StatusLineShowsPrefixAndModes) {
  table[0].Headline = "Modes";
  Keys({CtrlKey('K'), KeyOfChar('h'), key::Ins, CtrlKey('O'), KeyOfChar('w'), CtrlKey('Q'), KeyOfChar('x'), key::Esc});
  Edit("GZT.DAT", 0);
  ASSERT_EQ(shown.size(), 8u);
  auto prefix = [&](size_t i) { return Row(shown[i], 24, 3, 6); };
  auto modes = [&](size_t i) { return Row(shown[i], 24, 70, 78); };
  EXPECT_EQ(prefix(0), "    ");
  EXPECT_EQ(modes(0), "Ins Wrap ");
  EXPECT_EQ(prefix(1), " ^K ");  // waiting for the key after ^K
  EXPECT_EQ(prefix(2), "    ");
  EXPECT_EQ(modes(3), "Ovr Wrap ");
  EXPECT_EQ(prefix(4), " ^O ");
  EXPECT_EQ(modes(5), "Ovr      ");
  EXPECT_EQ(prefix(6), " ^Q ");
  EXPECT_EQ(prefix(7), "    ");
  EXPECT_TRUE(test::AllAttr(shown[1], 3, 24, 78, 24, 0x4F));
}

// With GZT.DAT nearly full, the status line warns once the text would not
// fit, and F2 does not save it; the Sysop can shorten it and save then.
TEST_F(EditMessageTest, TheRoomLeftInGztDatIsKnownWhileEditing) {
  // 150 bytes left: 36 for the new message's marker, stamp and headline
  // lines, 114 for its text.
  std::string dat = "\xFE\xFD\xFE\xFD\r\nstamp\r\nHead\r\n";
  while (dat.size() + 72 <= 65535 - 150) dat += std::string(70, 'q') + "\r\n";
  dat += std::string(65535 - 150 - dat.size() - 2, 'q') + "\r\n";
  test::WriteFile("GZT.DAT", dat);
  const uint64_t room = 65535 - dat.size();
  table[0].Headline = "New";
  std::vector<KeyWord> keys;
  for (int i = 0; i < 60; ++i) keys.push_back(KeyOfChar('w'));
  keys.push_back(KeyOfChar(' '));
  for (int i = 0; i < 60; ++i) keys.push_back(KeyOfChar('v'));
  keys.push_back(key::F2);  // refused: the message waits for a key
  Keys(keys);
  // The keys after the message come once it shows (it drops keys typed ahead).
  std::vector<KeyWord> after = {key::Space, CtrlKey('Y')};
  for (char c : std::string("short")) after.push_back(KeyOfChar(static_cast<uint8_t>(c)));
  after.push_back(key::F2);
  after.push_back(key::Esc);
  term.onRead = [&](const Screen& s) {
    shown.push_back(s);
    if (term.keys.empty() && !after.empty() && Row(s, 1).find("Not saved") != std::string::npos) {
      term.keys.assign(after.begin(), after.end());
      after.clear();
    }
  };
  EXPECT_TRUE(Edit("GZT.DAT", 0));
  EXPECT_EQ(Saved(), std::string(60, 'w') + "\r\nshort\x1A");
  bool warned = false, refused = false;
  for (const Screen& s : shown) {
    warned |= Row(s, 24).find("GZT.DAT full: ") != std::string::npos;
    refused |= Row(s, 1).find("Not saved, GZT.DAT full: ") != std::string::npos;
  }
  EXPECT_TRUE(warned);
  EXPECT_TRUE(refused);
  EXPECT_EQ(room, 150u);
  // Typing the first word alone does not warn yet.
  EXPECT_EQ(Row(shown.at(40), 24).find("full"), std::string::npos);
  EXPECT_EQ(Row(shown.back(), 24).find("full"), std::string::npos);
}

TEST_F(EditMessageTest, StatusLineAtLine1234) {
  std::string text;
  for (int i = 1; i < 1234; ++i) text += "x\r\n";
  test::WriteFile("long.txt", text + "y");
  Keys({key::CtrlPgDn, key::Esc});
  Edit("long.txt", kImportEntry);
  EXPECT_EQ(Row(shown.at(1), 24, 7, 34), " Line: 123 Column: 2     5% ");
}

TEST_F(EditMessageTest, QuittingAndSaving) {
  const KeyWord a = KeyOfChar('a'), b = KeyOfChar('b');
  struct Case {
    const char* what;
    std::vector<KeyWord> keys;
    bool saved, asked;
    const char* file;  // nullptr: not written
  } cases[] = {
      {"Esc, no change", {key::Esc}, false, false, nullptr},
      {"Ctrl-Break, no change", {key::CtrlBreak}, false, false, nullptr},
      {"Esc after typing and deleting on the line", {a, key::Backspace, key::Esc}, false, false, nullptr},
      {"F2 then Esc", {a, key::F2, key::Esc}, true, false, "a\x1A"},
      {"^K S then Esc", {a, CtrlKey('K'), KeyOfChar('s'), key::Esc}, true, false, "a\x1A"},
      {"F2, more, Esc, N", {a, key::F2, b, key::Esc, KeyOfChar('N')}, true, true, "a\x1A"},
      {"change, Esc, N", {a, key::Esc, KeyOfChar('n')}, false, true, nullptr},
      {"change, Esc, Y", {a, key::Esc, KeyOfChar('Y')}, true, true, "a\x1A"},
      {"Esc and Enter ignored at the question", {a, key::Esc, key::Esc, key::Enter, KeyOfChar('y')}, true, true,
       "a\x1A"},
      {"Ctrl-F2 saves and leaves", {a, key::CtrlF2}, true, false, "a\x1A"},
      {"^K X saves and leaves", {a, CtrlKey('K'), CtrlKey('X')}, true, false, "a\x1A"},
      {"Alt-F2 quits like Esc", {a, key::AltF2, KeyOfChar('y')}, true, true, "a\x1A"},
      {"^K Q quits like Esc", {a, CtrlKey('K'), KeyOfChar('q'), KeyOfChar('n')}, false, true, nullptr},
      {"Ctrl-Break after a change asks", {a, key::CtrlBreak, KeyOfChar('y')}, true, true, "a\x1A"},
      {"F2 twice keeps the last", {a, key::F2, b, key::F2, key::Esc}, true, false, "ab\x1A"},
      {"Enter makes two lines", {a, key::Enter, b, key::CtrlF2}, true, false, "a\r\nb\x1A"},
      // Undo back to the text as loaded or saved: nothing to keep.
      {"typing undone: no question", {a, b, key::Enter, a, CtrlKey('U'), CtrlKey('U'), CtrlKey('U'), key::Esc}, false, false,
       nullptr},
      {"undone back to the save: no question", {a, key::F2, b, key::Enter, CtrlKey('U'), CtrlKey('U'), key::Esc}, true,
       false, "a\x1A"},
      {"undone past the save: asked", {a, key::F2, CtrlKey('U'), key::Esc, KeyOfChar('y')}, true, true, "\x1A"},
      {"redone after the undo: asked", {a, CtrlKey('U'), KeyOfChar(0x1E), key::Esc, KeyOfChar('n')}, false, true,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    file.Remove();
    shown.clear();
    Keys(c.keys);
    EXPECT_EQ(Edit("GZT.DAT", 0), c.saved);
    EXPECT_EQ(Asked(), c.asked);
    if (c.file)
      EXPECT_EQ(Saved(), c.file);
    else
      EXPECT_TRUE(SavedFiles().empty());
    // One file however often the text was saved.
    EXPECT_EQ(SavedFiles().size(), c.file ? 1u : 0u);
    EXPECT_FALSE(kit.HasWindow());
  }
}

TEST_F(EditMessageTest, SavingShowsItsNoticeUntilTheNextKey) {
  Keys({KeyOfChar('a'), key::F2, KeyOfChar('b'), key::F2, key::Esc});
  Edit("GZT.DAT", 0);
  // The read after F2 sees the notice on row 1, in the notice colours.
  const std::string notice = " Saved: the message is stored when you leave the editor. ";
  EXPECT_EQ(Row(shown.at(2), 1), notice + std::string(80 - notice.size(), ' '));
  EXPECT_TRUE(test::AllAttr(shown.at(2), 1, 1, static_cast<int>(notice.size()), 1, 0x74));
  // The next key takes it down; the next save shows it again.
  EXPECT_EQ(Row(shown.at(3), 1), std::string(80, ' '));
  EXPECT_EQ(Row(shown.at(4), 1), notice + std::string(80 - notice.size(), ' '));
  EXPECT_EQ(Row(kit.screen, 1), std::string(80, ' '));
  EXPECT_EQ(Saved(), "ab");
}

TEST_F(EditMessageTest, EditOfAStoredMessageSavesItsLinesWithLineEnds) {
  ThreeLineMessage();
  Keys({key::F2, key::Esc});
  EXPECT_TRUE(Edit("GZT.DAT", 1));
  EXPECT_EQ(Saved(), "one\r\ntwo\r\nthree\r\n\x1A");
}

TEST_F(EditMessageTest, ImportShowsTextUpToThe1A) {
  test::WriteFile("in.txt", std::string("abc\x1A" "def", 7));
  Keys({key::F2, key::Esc});
  EXPECT_TRUE(Edit("in.txt", kImportEntry));
  EXPECT_EQ(Row(shown.at(0), 7, 4, 77), "abc" + std::string(71, ' '));
  EXPECT_EQ(Row(shown.at(0), 8, 4, 77), std::string(74, ' '));
  EXPECT_EQ(Saved(), "abc\x1A");
}

TEST_F(EditMessageTest, ImportOfAFileThatCannotBeOpenedStartsEmpty) {
  Keys({key::F2, key::Esc});
  EXPECT_TRUE(Edit("missing.txt", kImportEntry));
  EXPECT_EQ(Saved(), "\x1A");
}

TEST_F(EditMessageTest, LargestTextIsAcceptedAtOneHundredPercent) {
  std::string text;
  while (text.size() + 66 <= 65518) text += std::string(64, 'w') + "\r\n";
  text += std::string(65518 - text.size(), 'z');
  ASSERT_EQ(text.size(), 65518u);
  test::WriteFile("fits.txt", text);
  Keys({key::Esc});
  EXPECT_FALSE(Edit("fits.txt", kImportEntry));
  EXPECT_EQ(Row(shown.at(0), 24, 7, 34).substr(23), "100% ");
}

TEST_F(EditMessageTest, LoadFailuresStopWithTheirMessage) {
  test::WriteFile("big.txt", std::string(65519, 'a'));
  ::mkdir("adir", 0755);
  const std::string longDir(90, 'd');
  struct Case {
    std::string name;
    std::string message;
  } cases[] = {
      {"big.txt", "big.txt is too large to edit"},
      {"nodir/x.txt", "nodir/x.txt is an invalid pathname"},
      // Messages name at most 79 characters of the file name.
      {longDir + "/x", longDir.substr(0, 79) + " is an invalid pathname"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Edit(c.name, kImportEntry);
      ADD_FAILURE() << "did not stop";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, 1);
      EXPECT_EQ(e.lines, std::vector<std::string>{c.message});
    }
    std::string row = c.message.substr(0, 76);
    row.resize(76, ' ');
    EXPECT_EQ(Row(term.lastPresented, 7, 3, 78), row);
    while (kit.HasWindow()) kit.CloseWindow();
  }
  EXPECT_EQ(term.reads, 0);
}

// Over the file size limit every save fails; the Sysop stays in the editor
// with the text as it was, nothing is left on disk, and once the limit is
// lifted F2 saves. Asked "Keep changes?", Y after a failure also stays.
TEST_F(EditMessageTest, AFailedSaveKeepsTheSysopEditing) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct Restore {
    rlimit limit;
    ~Restore() { ::setrlimit(RLIMIT_FSIZE, &limit); }
  } restore{old};
  rlimit low = old;
  low.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
  // The message drops keys typed ahead of it: each answer comes once it shows.
  std::vector<std::vector<KeyWord>> after = {
      {key::Space, CtrlKey('K'), KeyOfChar('x')}, {key::Space, key::Esc, KeyOfChar('y')}, {key::Space, key::F2, key::Esc}};
  int failures = 0;
  std::vector<std::string> onDisk;
  term.onRead = [&](const Screen& s) {
    shown.push_back(s);
    if (Row(s, 1).rfind("Cannot save: File too large. Press any key...", 0) != 0) return;
    EXPECT_EQ(s.cursorShape, CursorShape::Normal);
    EXPECT_EQ(s.cursorCol, 47);
    EXPECT_EQ(s.cursorRow, 1);
    const auto files = SavedFiles();
    onDisk.insert(onDisk.end(), files.begin(), files.end());
    if (++failures == 3) ::setrlimit(RLIMIT_FSIZE, &old);
    if (term.keys.empty() && !after.empty()) {
      Keys(after.front());
      after.erase(after.begin());
    }
  };
  Keys({KeyOfChar('a'), key::Enter, KeyOfChar('b'), key::F2});
  const bool saved = Edit("GZT.DAT", 0);
  EXPECT_EQ(failures, 3);
  EXPECT_TRUE(onDisk.empty()) << onDisk.front();
  EXPECT_TRUE(saved);
  EXPECT_EQ(Saved(), "a\r\nb\x1A");
  // The buffer was left alone by every failure.
  const Screen& last = shown.at(shown.size() - 2);
  EXPECT_EQ(Row(last, 7, 4, 5), "a ");
  EXPECT_EQ(Row(last, 8, 4, 5), "b ");
}

// GZT.DAT found along PATH: a save that fails says where it was to go.
TEST_F(EditMessageTest, AFailedSaveBesideANewsFileElsewhereNamesItsDirectory) {
  ASSERT_EQ(::mkdir("board", 0755), 0);
  test::WriteFile("board/GZT.DAT", "");
  ::setenv("PATH", (dir + "/board").c_str(), 1);
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct Restore {
    rlimit limit;
    ~Restore() { ::setrlimit(RLIMIT_FSIZE, &limit); }
  } restore{old};
  rlimit low = old;
  low.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
  std::string told;
  term.onRead = [&](const Screen& s) {
    shown.push_back(s);
    if (Row(s, 1).rfind("Cannot save: ", 0) != 0 || !told.empty()) return;
    told = Row(s, 1);
    Keys({key::Space, key::Esc, KeyOfChar('n')});
  };
  Keys({KeyOfChar('a'), key::F2});
  Edit("GZT.DAT", 0);
  EXPECT_NE(told.find("File too large (in "), std::string::npos) << told;
  EXPECT_NE(told.find("board/). Press any key..."), std::string::npos) << told;
}

// The session ends (hang-up or SIGTERM) while the editor waits for a key:
// the text as it stands, the line being typed included, is in the file with
// its headline and what it is for, whether or not F2 came before.
TEST_F(EditMessageTest, AnEndedSessionKeepsTheTextAndHeadline) {
  struct Case {
    const char* what;
    std::vector<KeyWord> keys;
    std::string text;
  } cases[] = {
      {"typed, never saved", {KeyOfChar('h'), KeyOfChar('i')}, "hi"},
      {"saved, then more typed", {KeyOfChar('h'), key::F2, key::Enter, KeyOfChar('x')}, "h\r\nx"},
      {"saved, nothing more", {KeyOfChar('h'), key::F2}, "h"},
      {"at the question", {KeyOfChar('q'), key::Esc}, "q"},
  };
  table[0].Headline = "Hello";
  term.endSessionSignal = SIGHUP;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    file.Remove();
    file.purpose = TextPurpose{true, "01/27/92 at 12:00:00 am", "Old"};
    Keys(c.keys);
    // The kit remembers a session that ended: each case is a session of its own.
    Kit session(term, clock);
    EXPECT_THROW(static_cast<void>(EditMessageText(session, editor, table, "GZT.DAT", 0, file)), SessionEnded);
    SavedText t;
    ASSERT_EQ(SavedFiles().size(), 1u);
    ASSERT_TRUE(ParseSavedText(test::ReadFile(file.path()), t));
    EXPECT_EQ(t.text, c.text);
    EXPECT_EQ(t.headline, "Hello");
    EXPECT_TRUE(t.purpose.edit);
    EXPECT_EQ(t.purpose.stamp, "01/27/92 at 12:00:00 am");
    EXPECT_EQ(t.purpose.oldHeadline, "Old");
  }
  // Nothing typed: nothing to keep.
  file.Remove();
  Keys({key::Down});
  EXPECT_THROW(Edit("GZT.DAT", 0), SessionEnded);
  EXPECT_TRUE(SavedFiles().empty());
}

TEST_F(EditMessageTest, HelpShowsFourPagesAndReturnsToTheSamePlace) {
  ThreeLineMessage();
  Keys({key::Down, key::End, key::F1, key::Space, key::Space, key::Space, key::Space, key::Esc});
  Edit("GZT.DAT", 1);
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_NE(Row(shown[3], 6).find("The Message Editor offers"), std::string::npos);
  EXPECT_NE(Row(shown[4], 6).find("^-Key or Key Combination"), std::string::npos);
  EXPECT_NE(Row(shown[5], 8).find("^KB    Mark the start of a block"), std::string::npos);
  EXPECT_NE(Row(shown[6], 8).find("^U     Undo the last change"), std::string::npos);
  EXPECT_EQ(test::ScreenDiff(shown[7], shown[2]), "");  // edit window, title, status line and cursor
  EXPECT_EQ(shown[7].cursorCol, shown[2].cursorCol);
  EXPECT_EQ(shown[7].cursorRow, 8);
  EXPECT_EQ(shown[7].cursorCol, 7);  // after "two"
}

TEST_F(EditMessageTest, LaterEditsStartEmptyAndBindTheirKeysOnce) {
  Keys({KeyOfChar('a'), KeyOfChar('b'), key::F2, key::Esc});
  Edit("GZT.DAT", 0);
  const EditorKeyTable afterFirst = editor.settings.keyTable;
  Keys({KeyOfChar('x'), key::F2, key::Esc});
  Edit("GZT.DAT", 0);
  // Binding the window's keys again at every edit would fill the table.
  EXPECT_EQ(editor.settings.keyTable, afterFirst);
// The new text started empty, not with what the first edit left.
  EXPECT_EQ(Saved(), "x\x1A");
  // F1 now belongs to the editor's help, not the engine's.
  shown.clear();
  Keys({key::F1, key::Space, key::Space, key::Space, key::Space, key::Esc});
  Edit("GZT.DAT", 0);
  EXPECT_NE(Row(shown.at(1), 5).find(" Editor Help "), std::string::npos);
}

}  // namespace
}  // namespace gzt
