// The Setup command's form: the nine text settings of the configuration and
// the page length of page-fit.
#pragma once
#include <string>

#include "config/news_config.h"
#include "kit/kit.h"

namespace gzt {

// Where the form's window goes, (x, y) to (x + 60, y + 14), and its colours.
struct SetupFormLook {
  int x;
  int y;
  TextAttr windowAttr;
  TextAttr frameAttr;
  TextAttr titleAttr;
};

// Runs the form and edits the configuration in place, whichever key ends
// the form.
void RunSetupForm(Kit& kit, NewsConfig& config, const SetupFormLook& look);

}  // namespace gzt
