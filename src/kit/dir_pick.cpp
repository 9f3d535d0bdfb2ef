/*
 * Runs a window over one directory at a time and hands back the name of the file chosen. PickFile
 * lists the starting directory, opens the window and loops: Draw paints the list, a key is read,
 * MoveOf turns it into a move, and the move changes the DirView. Enter on a directory lists the
 * new one and swaps path and entries together. The view carries an absolute path, so listing needs
 * no change of the process's directory and a parent is found by cutting text.
 */
#include "kit/dir_pick.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "term/keys.h"

namespace gzt {

namespace {

// The two match-all masks are tested first because as a shell pattern *.* demands a dot and would
// miss README. In other masks case counts: *.TXT does not match a.txt.
bool MatchesMask(const std::string& mask, const std::string& name) {
  if (mask == "*.*" || mask == "*") return true;
  return ::fnmatch(mask.c_str(), name.c_str(), 0) == 0;
}

// Compares the shared length with case folded, then puts the shorter name first: ab, ABC, abd.
// Names that differ in case alone fall to a byte comparison, so their order is fixed too.
bool LessIgnoringCase(const DirEntry& a, const DirEntry& b) {
  const size_t n = std::min(a.name.size(), b.name.size());
  for (size_t i = 0; i < n; ++i) {
    int x = std::tolower(static_cast<unsigned char>(a.name[i]));
    int y = std::tolower(static_cast<unsigned char>(b.name[i]));
    if (x != y) return x < y;
  }
  if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
  return a.name < b.name;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string Canonical(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// Works on the text alone, so dir must be absolute and without a trailing slash, as Canonical
// returns it: /usr/lib gives /usr, and /usr gives /.
std::string ParentOf(const std::string& dir) {
  size_t slash = dir.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
}

// What the window shows of a name in one column: a blank, the name (a
// directory with "/"), cut with "~" when it does not fit.
std::string CellText(const DirEntry& e) {
  std::string shown = e.name + (e.directory && e.name != ".." ? "/" : "");
  // Room is 17 of the 18 columns: a 20-character name becomes its first 16 plus ~, after the
  // leading blank. The directory slash counts towards the length, so the cut can remove it.
  const size_t room = kDirPickColumnWidth - 1;
  if (shown.size() > room) shown = shown.substr(0, room - 1) + "~";
  shown.insert(0, 1, ' ');
  shown.resize(kDirPickColumnWidth, ' ');
  return shown;
}

std::string TitleFor(const std::string& dir, int inner) {
  std::string t = " " + dir + " ";
  // A long path keeps its end: with 18 columns and a 20-character path the last 15 remain, and
  // blank, ~ and closing blank fill the 18. The minimum of 4 keeps the unsigned room - 3 at 1 or
  // more.
  const size_t room = static_cast<size_t>(std::max(inner, 4));
  if (t.size() > room) t = " ~" + dir.substr(dir.size() - (room - 3)) + " ";
  return t;
}

enum class Move { None, Left, Right, Up, Down, PageUp, PageDown, First, Last, Enter, Esc, Search };

struct MoveKey {
  KeyWord key;
  Move move;
};

constexpr MoveKey kMoveKeys[] = {
    {key::Left, Move::Left},     {key::Right, Move::Right},    {key::Up, Move::Up},
    {key::Down, Move::Down},     {key::PgUp, Move::PageUp},    {key::PgDn, Move::PageDown},
    {key::Home, Move::First},    {key::End, Move::Last},
};

Move MoveOf(KeyWord k) {
  // The table is matched on the whole key word first. A key it lacks that carries character 0 ends
  // as None in the default, since a search needs a character from 0x20 up.
  for (const auto& m : kMoveKeys)
    if (m.key == k) return m.move;
  switch (const uint8_t ch = KeyChar(k)) {
    case 0x13: return Move::Left;   // ^S
    case 0x04: return Move::Right;  // ^D
    case 0x05: return Move::Up;     // ^E
    case 0x18: return Move::Down;   // ^X
    case 0x12: return Move::PageUp;
    case 0x03: return Move::PageDown;
    case 0x0D: return Move::Enter;
    case 0x1B: return Move::Esc;
    default: return ch >= 0x20 ? Move::Search : Move::None;
  }
}

struct DirView {
  std::string dir;
  std::vector<DirEntry> entries;
  int cur = 0;       // index of the highlighted entry
  int firstRow = 0;  // first list row shown
  // What the window showed when last drawn, so that a scroll of the same
  // directory's list is told to the screen as a move.
  int drawnFirst = -1;
  std::string drawnDir;
};

void Draw(Kit& kit, const DirPickSpec& params, DirView& v, int rows) {
  const Window& w = kit.TopWindow();
  const int inner = w.innerRight() - w.innerLeft() + 1;
  DrawFrame(kit.screen, w.params.left, w.params.top, w.params.right, w.params.bottom, kit.frame, params.colors.frame,
            TitleFor(v.dir, inner), params.colors.title);
  const int curRow = v.cur / params.columns;
  if (curRow < v.firstRow) v.firstRow = curRow;
  if (curRow >= v.firstRow + rows) v.firstRow = curRow - rows + 1;
  // Negative when the list moves up the screen: first row 0 to 1 gives -1. A jump of a whole
  // window or more leaves no row in common, so no move is noted; the loops below rewrite the cells
  // either way.
  const int by = v.drawnFirst - v.firstRow;
  if (v.drawnDir == v.dir && v.drawnFirst >= 0 && by != 0 && (by < 0 ? -by : by) < rows)
    kit.screen.NoteMove(w.innerLeft(), w.innerTop(), w.innerRight(), w.innerTop() + rows - 1, by, 0);
  v.drawnFirst = v.firstRow;
  v.drawnDir = v.dir;
  const PickColors& c = params.colors;
  for (int r = 0; r < rows; ++r)
    for (int col = 0; col < params.columns; ++col) {
      const int i = (v.firstRow + r) * params.columns + col;
      const int x = 1 + col * kDirPickColumnWidth;
      if (i >= static_cast<int>(v.entries.size())) {
        kit.WindowWrite(x, r + 1, std::string(kDirPickColumnWidth, ' '), c.window);
        continue;
      }
      const DirEntry& e = v.entries[static_cast<size_t>(i)];
      const bool here = i == v.cur;
      // Without colours a directory's pair looks alike (two bright yellows):
      // the highlight shows where the selection is; the "/" still says directory.
      const bool alt = e.directory && !(here && !kit.HasColors());
      const TextAttr attr = alt ? (here ? c.alternateHighlight : c.alternate) : (here ? c.highlight : c.window);
      kit.WindowWrite(x, r + 1, CellText(e), attr);
    }
}

int FindByChar(const DirView& v, uint8_t ch) {
  const int n = static_cast<int>(v.entries.size());
  const int want = std::toupper(ch);
  // Starts after the current entry and tries that one last, so typing the same letter again steps
  // through the matches and wraps round.
  for (int step = 1; step <= n; ++step) {
    const int i = (v.cur + step) % n;
    const std::string& name = v.entries[static_cast<size_t>(i)].name;
    if (!name.empty() && std::toupper(static_cast<unsigned char>(name[0])) == want) return i;
  }
  return v.cur;
}

}  // namespace

bool ListDirectory(const std::string& dir, const DirPickSpec& params, std::vector<DirEntry>& out) {
  out.clear();
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  std::vector<DirEntry> dirs, files, hiddenDirs, hiddenFiles;
  const bool wantDirs = (params.attrMask & kAttrDirectory) != 0;
  const bool wantHidden = (params.attrMask & kAttrHidden) != 0;
  while (const dirent* de = ::readdir(d)) {
    const std::string name = de->d_name;
    if (name == "." || name == "..") continue;
    const bool hidden = name[0] == '.';
    if (hidden && !wantHidden) continue;
    struct stat st;
    // stat follows symbolic links, so a link is listed as what it points to, and a dangling one
    // fails here and is left out.
    if (::stat(JoinPath(dir, name).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (wantDirs) (hidden ? hiddenDirs : dirs).push_back({name, true});
    } else if (S_ISREG(st.st_mode) && MatchesMask(params.mask, name)) {
      (hidden ? hiddenFiles : files).push_back({name, false});
    }
  }
  ::closedir(d);
  // Added by hand because the loop skipped it, and so listed even when dot-entries are not wanted.
  if (wantDirs && dir != "/") out.push_back({"..", true});
  for (auto* group : {&dirs, &files, &hiddenDirs, &hiddenFiles}) {
    std::sort(group->begin(), group->end(), LessIgnoringCase);
    out.insert(out.end(), group->begin(), group->end());
  }
  return true;
}

int PickFile(Kit& kit, const DirPickSpec& params, std::string& name) {
  name.clear();
  const int columns = std::max(params.columns, 1);
  WindowSpec w;
  w.left = params.left;
  w.top = params.top;
  w.right = params.left + columns * kDirPickColumnWidth + 1;
  w.bottom = params.bottom;
  w.windowAttr = params.colors.window;
  w.frameAttr = params.colors.frame;
  w.titleAttr = params.colors.title;
  const int rows = params.bottom - params.top - 1;
  if (rows < 1 || w.right > kScreenWidth) return kPickFileNoWindow;

  DirView v;
  v.dir = Canonical(".");
  if (v.dir.empty() || !ListDirectory(v.dir, params, v.entries) || v.entries.empty()) return kPickFileNoFiles;
  // Compared on Enter with the directory in view. Both are canonical, so walking away and back
  // gives the same text and a bare name again.
  const std::string startDir = v.dir;
  if (!kit.OpenWindow(w)) return kPickFileNoWindow;

  Screen& s = kit.screen;
  const CursorShape oldShape = s.cursorShape;
  const int oldCol = s.cursorCol, oldRow = s.cursorRow;
  s.cursorShape = CursorShape::Hidden;
  const int page = rows * columns;
  for (bool done = false; !done;) {
    Draw(kit, params, v, rows);
    const KeyWord k = kit.ReadKey();
    const int last = static_cast<int>(v.entries.size()) - 1;
    switch (MoveOf(k)) {
      case Move::None: break;
      case Move::Left: v.cur = std::max(0, v.cur - 1); break;
      case Move::Right: v.cur = std::min(last, v.cur + 1); break;
      // Up and Down keep the column and do nothing when no entry lies there: with 3 columns and 11
      // entries, Down from 8 would reach 11, past last = 10. Paging stops at the first or last
      // entry instead.
      case Move::Up: if (v.cur >= columns) v.cur -= columns; break;
      case Move::Down: if (v.cur + columns <= last) v.cur += columns; break;
      case Move::PageUp: v.cur = std::max(0, v.cur - page); break;
      case Move::PageDown: v.cur = std::min(last, v.cur + page); break;
      case Move::First: v.cur = 0; break;
      case Move::Last: v.cur = last; break;
      case Move::Search: if (last >= 0) v.cur = FindByChar(v, KeyChar(k)); break;
      case Move::Esc: done = true; break;
      case Move::Enter: {
        if (last < 0) break;
        const DirEntry e = v.entries[static_cast<size_t>(v.cur)];
        if (!e.directory) {
          name = v.dir == startDir ? e.name : JoinPath(v.dir, e.name);
          done = true;
          break;
        }
        // A link to a directory is resolved here, so a later .. goes to the parent of the link's
        // target, not to the directory that held the link.
        const std::string target = e.name == ".." ? ParentOf(v.dir) : Canonical(JoinPath(v.dir, e.name));
        // Listed into a vector of its own, so a failure leaves the view's path, entries and
        // highlight as they were.
        std::vector<DirEntry> entries;
        if (target.empty() || !ListDirectory(target, params, entries)) {
          kit.Beep();  // unreadable: stay where we are
          break;
        }
        // Coming up from a directory, highlight the one we left.
        const std::string left = e.name == ".." ? v.dir.substr(v.dir.rfind('/') + 1) : std::string();
        v.dir = target;
        v.entries = std::move(entries);
        // The first entry is the fallback, for instance when the directory just left is a
        // dot-entry that is not listed. Draw scrolls from row 0 if the match lies lower.
        v.cur = 0;
        v.firstRow = 0;
        for (size_t i = 0; i < v.entries.size(); ++i)
          if (v.entries[i].directory && v.entries[i].name == left) v.cur = static_cast<int>(i);
        break;
      }
    }
  }
  kit.CloseWindow();
  s.cursorShape = oldShape;
  s.GotoXY(oldCol, oldRow);
  return kPickFileOk;
}

}  // namespace gzt
