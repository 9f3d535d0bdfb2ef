/*
 * Changes only the caller's configuration in memory; no file or bulletin is written here.
 */
#include "screens/style_select.h"

#include "kit/popups.h"

namespace gzt {

void SelectStyle(Kit& kit, NewsConfig& config, int style, const std::string& displayName) {
  config.style = static_cast<uint8_t>(style);
  ShowNotice(kit, " Selecting ", displayName, 500);
}

}  // namespace gzt
