/*
 * Works out a bridged pad's four resistor values.
 */
#include "padcalc/core/bridged.h"

#include <array>

namespace padcalc {

std::array<double, 4> bridged_exact(Pad pad, double z0_ohms, double voltage_ratio) {
  const double bridge = z0_ohms * (voltage_ratio - 1.0);
  const double shunt = z0_ohms / (voltage_ratio - 1.0);
  if (pad == Pad::kBridgedT) return {z0_ohms, z0_ohms, shunt, bridge};
  // For 600 ohms and ratio 2: 300, 300, 600 and 300.
  return {z0_ohms / 2.0, z0_ohms / 2.0, shunt, bridge / 2.0};
}

}  // namespace padcalc
