// Checks on a bulletin file as a terminal would lay it out.
#pragma once
#include <string>

namespace gzt::test {

// The column after the last one a file line reaches: a byte of code page 437
// takes a column, ESC [ n C moves n columns on, other escape sequences take
// none. A tab counts as one column here; ExpectBulletinColumns refuses it.
int ReachedColumns(const std::string& line);

// Every line of the file (CR LF ends) reaches at most 79 columns and holds
// no tab byte; failures name the file and the line.
void ExpectBulletinColumns(const std::string& fileBytes, const std::string& what);

}  // namespace gzt::test
