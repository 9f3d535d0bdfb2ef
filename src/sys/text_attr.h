// A PC text attribute: foreground in bits 0-3, background in bits 4-6, blink
// in bit 7. The screen, the configuration and the bulletins' colour codes
// all speak it.
#pragma once
#include <cstdint>

namespace gzt {

using TextAttr = uint8_t;

}  // namespace gzt
