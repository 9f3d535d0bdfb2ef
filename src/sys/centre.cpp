#include "sys/centre.h"

namespace gzt {

std::string Centre(const std::string& text, int width) {
  int len = static_cast<int>(text.size());
  if (len >= width) return text;
  int before = (width - len) / 2;
  return std::string(static_cast<size_t>(before), ' ') + text +
         std::string(static_cast<size_t>(width - len - before), ' ');
}

}  // namespace gzt
