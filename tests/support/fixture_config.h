// The configuration the bulletin fixtures were built with.
#pragma once
#include <cstdint>
#include <string>

#include "config/news_config.h"

namespace gzt::test {

// Corvalis BBS and its Sysop, GZT.ANS and GZT.ASC in outputPath, the
// default colours and control codes.
NewsConfig FixtureConfig(const std::string& outputPath, uint8_t style);

}  // namespace gzt::test
