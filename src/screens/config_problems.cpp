/*
 * Walks what CheckOutputFiles reports and holds the program for a key per problem.
 */
#include "screens/config_problems.h"

#include "config/config_checks.h"
#include "kit/popups.h"

namespace gzt {

void ShowConfigProblems(Kit& kit, const NewsConfig& config) {
  for (const ConfigProblem& p : CheckOutputFiles(config)) PressAnyKey(kit, ProblemOnRow1(p));
}

}  // namespace gzt
