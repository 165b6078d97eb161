// Inputs that the fuzz targets found to break the key decoder or the program, kept as ordinary
// tests so that they stay fixed.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "app/veldran.h"
#include "headless.h"
#include "platform/keydecode.h"
#include "platform/keys.h"

namespace veldran {
namespace {

using platform::decode_key;
using platform::Decoded;

// A terminal sends a NUL byte for Ctrl+Space or Ctrl+@. Decoded as a lone 0, it is the first
// half of an extended key without its second half, and whatever key follows is eaten as the
// scan code. It must decode to a whole key: nothing, or 0 and a scan code.
TEST(FuzzRegressions, NulByteDecodesToAWholeKey) {
  const std::vector<platform::KeySequence> table;  // the built-in rules alone
  for (std::string_view pending : {std::string_view("\0", 1), std::string_view("\0"
                                                                               "6",
                                                                               2)}) {
    for (bool expired : {false, true}) {
      const Decoded d = decode_key(pending, expired, table);
      EXPECT_EQ(d.used, 1u);
      const bool whole = d.codes.empty() || (d.codes.size() == 2 && d.codes[0] == keys::kExtended);
      EXPECT_TRUE(whole) << "a NUL byte gave " << d.codes.size() << " codes";
    }
  }
}

class FuzzRegressionsProgram : public headless::Headless {};

// Ctrl+Space typed in the middle of a number: the digits after it all count.
TEST_F(FuzzRegressionsProgram, NulByteInANumberKeepsTheNextDigit) {
  const std::vector<platform::KeySequence> table;  // the built-in rules alone
  const std::string_view bytes(
      "6\0"
      "00\r",
      5);
  std::vector<int> codes;
  for (std::size_t at = 0; at < bytes.size();) {
    const Decoded d = decode_key(bytes.substr(at), true, table);
    ASSERT_GT(d.used, 0u);
    codes.insert(codes.end(), d.codes.begin(), d.codes.end());
    at += d.used;
  }
  keys({'I'});
  keys(codes);
  EXPECT_FALSE(run());
  EXPECT_EQ(pd.z1, 600.0);
}

}  // namespace
}  // namespace veldran
