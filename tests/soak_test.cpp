// Soak run: random keystrokes through the whole program headless, from a fixed seed so that a
// failure repeats. The program's state is checked every time it shows the screen (the checks
// of tests/support/program_driver.h: values within their limits, the fixed rows and the
// attributes intact, the fields showing the stored values, the pager showing its pages), and the
// heap must not grow over the second half of the run.
//
// By default 50 000 keys. VELDRAN_SOAK_KEYS sets the number for a long run, for example
//   VELDRAN_SOAK_KEYS=1000000 ./veldran_tests --gtest_filter='Soak.*'
// (a value that is not a number runs one million keys).
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/program_driver.h"

namespace veldran {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr std::size_t kShortRun = 50'000;
constexpr std::size_t kLongRun = 1'000'000;
constexpr std::size_t kBytesPerRun = 2048;     // one program run, until a quit or its last key
constexpr std::size_t kHeapSlack = 64 * 1024;  // bytes the heap may move by between two samples

std::size_t soak_keys() {
  const char* text = std::getenv("VELDRAN_SOAK_KEYS");
  if (text == nullptr) return kShortRun;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text, &end, 10);
  return end != text && n > 0 ? static_cast<std::size_t>(n) : kLongRun;
}

std::size_t heap_in_use() {
  return mallinfo2().uordblks;
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  char two[3];
  for (std::uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}

// Removes the scratch directory of the screen copies at the end of the test.
struct ScratchDir {
  std::string path = fuzzing::make_scratch_dir();
  ~ScratchDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

TEST(Soak, RandomKeysKeepEveryInvariantAndTheHeapFlat) {
  const std::size_t total = soak_keys();
  ScratchDir dir;
  std::mt19937 rng(20260920u);
  std::size_t done = 0, runs = 0, prompts = 0, pages = 0, tables = 0;
  std::size_t heap_at_half = 0;
  bool half = false;
  std::vector<std::uint8_t> bytes(kBytesPerRun);
  while (done < total) {
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(rng());
    const fuzzing::RunResult r = fuzzing::run_program(
        fuzzing::batches_from_bytes(bytes.data(), bytes.size(), dir.path, total - done), false);
    ASSERT_EQ(r.violation, "")
        << "run " << runs << " after " << done
        << " keys; its bytes (xxd -r -p them into a file to replay with fuzz_program):\n"
        << hex(bytes);
    done += r.delivered + 1;  // a run ended at once by a quit still moves on
    prompts += r.prompts;
    pages += r.pager_pages;
    tables += r.tables;
    ++runs;
    if (!half && done >= total / 2) {
      heap_at_half = heap_in_use();
      half = true;
    }
  }
  // The random keys reach the main states, or the checks above prove little.
  EXPECT_GT(prompts, total / 50);
  EXPECT_GT(pages, 0u);
  EXPECT_GT(tables, 0u);

  // Under the sanitizers the heap figures are theirs, not the program's.
  if (kSanitized) return;
  const std::size_t heap_at_end = heap_in_use();
  EXPECT_LT(heap_at_end, heap_at_half + kHeapSlack)
      << "the heap grew from " << heap_at_half << " to " << heap_at_end << " bytes over "
      << total - total / 2 << " keys";
}

}  // namespace
}  // namespace veldran
