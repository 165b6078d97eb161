#include <string>

#include "padcalc/core/stepped.h"
#include "padcalc/output/stepped_writers.h"

namespace padcalc {

std::string write_stepped_svg(const SteppedDesign&, bool) {
  return {};
}

}  // namespace padcalc
