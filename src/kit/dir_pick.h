// The directory pick window: the files and directories of a directory in
// columns, walked through with Enter on a directory (".." goes up); Enter
// on a file chooses it, Esc leaves. The process's current directory is never
// changed, so files the program finds there stay where they were.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/pick_list.h"

namespace gzt {

// File attribute bits of the attribute mask.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;   // on this platform: names starting with "."
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

// Results of PickFile.
constexpr int kPickFileOk = 0;        // a file was chosen, or Esc (empty name)
constexpr int kPickFileNoFiles = 1;   // the starting directory lists nothing (or cannot be read)
constexpr int kPickFileNoWindow = 3;  // the window does not fit the screen

struct DirPickSpec {
  // "*.*" (or "*") matches every name, as it did on DOS; other masks are
  // shell patterns.
  std::string mask = "*.*";
  // Directories are listed only with kAttrDirectory; dot-files only with
  // kAttrHidden, and then after all other entries.
  uint8_t attrMask = 0x3F;
  int left = 20, top = 8, bottom = 20;  // frame included
  int columns = 3;
  PickColors colors;
};

// Width of one name column; the window is columns * this wide inside.
constexpr int kDirPickColumnWidth = 18;

struct DirEntry {
  std::string name;
  bool directory = false;
};

// The entries of dir as the window lists them: ".." first (not at "/"),
// then directories, then files, each group sorted with case ignored, then
// the dot-entries the same way when the mask has kAttrHidden. Only regular
// files are files here: a device or pipe would hang the reader. Returns
// false when the directory cannot be read.
bool ListDirectory(const std::string& dir, const DirPickSpec& params, std::vector<DirEntry>& out);

// Runs the window in the current directory. On a chosen file, name is the
// bare name when it lies in the current directory, else its absolute path.
int PickFile(Kit& kit, const DirPickSpec& params, std::string& name);

}  // namespace gzt
