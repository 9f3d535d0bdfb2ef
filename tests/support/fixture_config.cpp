/*
 * Builds a NewsConfig from fixed names plus the caller's output path and style; the other fields
 * keep their defaults.
 */
#include "support/fixture_config.h"

namespace gzt::test {

NewsConfig FixtureConfig(const std::string& outputPath, uint8_t style) {
  NewsConfig c;
  c.bbsName = "Corvalis BBS";
  c.sysopName = "Ansel Quorry";
  c.outputPath = outputPath;
  c.ansiFileName = "GZT.ANS";
  c.asciiFileName = "GZT.ASC";
  c.style = style;
  return c;
}

}  // namespace gzt::test
