#include "padcalc/text/numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "padcalc/text/text.h"

namespace padcalc {

namespace {

// The plain steps: the shortest fixed decimal as std::to_chars gives it, and the words for the
// values that have none. The fast paths below must give the same text to the byte.
char* put_plain_number(char* out, double v) {
  if (v == 0.0) {  // no "-0"; the L pad's R3 and the U pad's values between equal impedances
    *out = '0';
    return out + 1;
  }
  if (std::isnan(v)) return std::copy_n("nan", 3, out);
  if (std::isinf(v)) return v > 0 ? std::copy_n("inf", 3, out) : std::copy_n("-inf", 4, out);
  return std::to_chars(out, out + kNumberRoom, v, std::chars_format::fixed).ptr;
}

// ---- the fast paths, each for a part of the doubles, nullptr for the rest

// Products of a 55-bit mantissa and up to 10^19 need 128 bits.
__extension__ typedef unsigned __int128 Wide;

// 10^0 to 10^19, exact, as integers: the mantissas here are integers, their products exact in
// 128 bits (the series' powers of ten are doubles, engine/powers_of_ten.h).
constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t p = 1;
  for (std::uint64_t& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

// The fast paths' digits: at most 17 of them, ending at kDigitsEnd, with zeros in front of
// them from the start, and room after them so that they can be copied in fixed-size blocks
// (the bytes past the digits are never shown).
constexpr std::size_t kDigitsEnd = 24;
constexpr std::size_t kBlock = 24;  // more than any run of digits or zeros a fast path writes
using DigitText = std::array<char, kDigitsEnd + kBlock>;

// Writes sixteen decimal digits at out: the eight of each of first_eight and last_eight (each
// below 10^8, with its leading zeros).
#if defined(__SSE2__)
// All sixteen digits split at once in the lanes of one SSE2 register (every x86-64 has
// it): the first eight in the low half, the last eight in the high half; each half into two
// lanes of four digits, then four of two, then eight of one, by multiplications that divide
// exactly in the lanes' ranges, in place of a division per digit.
void put_sixteen(char* out, std::uint32_t first_eight, std::uint32_t last_eight) {
  const __m128i eights = _mm_set_epi64x(last_eight, first_eight);
  // Each half into two of four digits (x / 10^4 as x * ceil(2^44 / 10^4) / 2^44, exact below
  // 10^8), one in each 32-bit lane.
  const __m128i upper_fours = _mm_srli_epi64(_mm_mul_epu32(eights, _mm_set1_epi32(0x68db8bad)), 44);
  const __m128i lower_fours =
      _mm_sub_epi32(eights, _mm_mul_epu32(upper_fours, _mm_set1_epi32(10000)));
  const __m128i fours = _mm_or_si128(upper_fours, _mm_slli_epi64(lower_fours, 32));
  // Each four into two of two, one in each 16-bit lane (x / 100 as x * 5243 / 2^19).
  const __m128i upper_pairs = _mm_srli_epi16(_mm_mulhi_epu16(fours, _mm_set1_epi32(5243)), 3);
  const __m128i lower_pairs =
      _mm_sub_epi16(fours, _mm_mullo_epi16(upper_pairs, _mm_set1_epi32(100)));
  const __m128i pairs = _mm_or_si128(upper_pairs, _mm_slli_epi32(lower_pairs, 16));
  // Each pair into two digits, one in each byte (x / 10 as x * 6554 / 2^16).
  const __m128i tens = _mm_mulhi_epu16(pairs, _mm_set1_epi16(6554));
  const __m128i ones = _mm_sub_epi16(pairs, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
  const __m128i values = _mm_or_si128(tens, _mm_slli_epi16(ones, 8));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi8(values, _mm_set1_epi8('0')));
}
#else
// Elsewhere the same splits in the lanes of a 64-bit word, eight digits at a time.

// The eight decimal digits of n (below 10^8), each as its value 0 to 9, first digit in the
// lowest byte.
std::uint64_t eight_digit_values(std::uint32_t n) {
  const std::uint64_t fours = n / 10000 | static_cast<std::uint64_t>(n % 10000) << 32;
  const std::uint64_t hundreds_of_fours = ((fours * 10486) >> 20) & 0x0000007f0000007fULL;
  const std::uint64_t pairs = ((fours - 100 * hundreds_of_fours) << 16) + hundreds_of_fours;
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000f000f000f000fULL;
  return tens + ((pairs - 10 * tens) << 8);
}

void put_sixteen(char* out, std::uint32_t first_eight, std::uint32_t last_eight) {
  const std::uint64_t first_text = eight_digit_values(first_eight) + 0x3030303030303030ULL;
  const std::uint64_t last_text = eight_digit_values(last_eight) + 0x3030303030303030ULL;
  std::memcpy(out, &first_text, 8);
  std::memcpy(out + 8, &last_text, 8);
}
#endif

// How many decimal digits n has (1 for 0): its bits give that count or one less
// (1233 / 2^12 is just above log10(2)), one comparison the rest.
int digit_count(std::uint64_t n) {
  const std::uint64_t nonzero = n | 1;  // as many digits as n
  const int guess = ((64 - std::countl_zero(nonzero)) * 1233) >> 12;
  return guess + (nonzero >= kPowersOfTen[static_cast<std::size_t>(guess)] ? 1 : 0);
}

// The 17 decimal digits of v (below 10^17: no shortest decimal has more), with the zeros in
// front of them, written so that they end at kDigitsEnd. The text is the same work for any
// v; how many digits it has comes from digit_count, which does not wait for the text.
[[gnu::always_inline]] inline void put_digits(std::uint64_t v, DigitText& text) {
  static_assert(std::endian::native == std::endian::little, "digits are stored first byte first");
  const auto first_nine = static_cast<std::uint32_t>(v / 100000000);
  const std::uint32_t top = first_nine / 100000000;  // 0 to 9
  const std::uint64_t zeros_and_top = 0x3030303030303030ULL + (std::uint64_t{top} << 56);
  std::memcpy(text.data(), &zeros_and_top, 8);
  put_sixteen(text.data() + kDigitsEnd - 16, first_nine - top * 100000000,
              static_cast<std::uint32_t>(v % 100000000));
}

// Writes -digits x 10^-decimals (the sign only if negative) in fixed notation at out and
// returns the end: the count digits from put_digits that end at digits_end, without trailing
// zeros after a point; decimals below kDigitsEnd. A value below 1 is written from the zeros
// in front of its digits ("0.0" and on to the first digit). Put together with fixed-size
// copies and no branches: the writers call this for nearly every number they write.
[[gnu::always_inline]] inline char* put_fixed(char* out, bool negative, const char* digits_end,
                                              std::size_t count, std::size_t decimals) {
  *out = '-';
  char* const p = out + (negative ? 1 : 0);
  const std::size_t shown = std::max(count, decimals + 1);
  const char* const shown_first = digits_end - shown;
  const std::size_t whole = shown - decimals;
  std::memcpy(p, shown_first, kBlock);
  p[whole] = '.';  // past the end of an integer, never shown
  std::memcpy(p + whole + 1, shown_first + whole, kBlock);
  return p + shown + (decimals != 0 ? 1 : 0);
}

// A value that is a decimal of at most three places, as series values and typed figures are
// (820, 0.16, 12.5), written from its integer digits: the same text as the shortest form,
// several times faster. Returns the end of the text written at out, or nullptr for any other
// value.
char* put_short_decimal(char* out, double v) {
  // A decimal of fewer places is one of three places too: one test rejects all other values.
  if (!(std::fabs(v) < 1e12) || v == 0.0) return nullptr;
  // v x 1000 to the nearest integer (below 2^51 in size, so adding and taking away 1.5 x 2^52
  // rounds it): any integer that passes the test below is the one.
  const double thousandths = (v * 1000.0 + 0x1.8p52) - 0x1.8p52;
  if (thousandths / 1000.0 != v) return nullptr;
  const auto units = static_cast<std::uint64_t>(std::fabs(thousandths));
  DigitText text;  // only the digits written are shown
  put_digits(units, text);
  // The zeros at the end of the three places, which are not shown.
  const std::size_t zeros = static_cast<std::size_t>(units % 10 == 0) +
                            static_cast<std::size_t>(units % 100 == 0) +
                            static_cast<std::size_t>(units % 1000 == 0);
  const std::size_t count = static_cast<std::size_t>(digit_count(units)) - zeros;
  return put_fixed(out, thousandths < 0, text.data() + kDigitsEnd - zeros, count, 3 - zeros);
}

// The fractions' fast path takes 2^-23 <= |v| < 2^53: v = 4m / 2^shift with a shift from 2
// to kLargestShift. Below 2^-23 a shortest decimal may have more places than put_fixed writes.
constexpr int kLargestShift = 77;

// For each shift from 0 to kLargestShift: the fewest decimal places p with
// 3 x 10^p >= 2^(shift + 1), at which the interval of a v = 4m / 2^shift, 4 or 3 units of
// 2^-shift wide, holds two integers; and 10^p x 2^(64 - shift), by which 4m is multiplied to
// give v at p places with its point between the two halves of 128 bits (so that no shift is
// needed to read them). Past a shift of 64 that unit is still a whole number: 10^p holds 2^p,
// and p stays above shift - 64.
struct PlacesOfShift {
  int places = 0;
  Wide unit = 0;  // one unit of 2^-shift at p places, in 2^-64
};
constexpr std::array<PlacesOfShift, kLargestShift + 1> kPlacesOfShift = [] {
  std::array<PlacesOfShift, kLargestShift + 1> all{};
  for (int shift = 0; shift <= kLargestShift; ++shift) {
    PlacesOfShift& at = all[static_cast<std::size_t>(shift)];
    Wide power = 1;  // 10^places
    while (3 * power < (static_cast<Wide>(1) << (shift + 1))) {
      ++at.places;
      power *= 10;
    }
    at.unit = shift <= 64 ? power << (64 - shift) : power >> (shift - 64);
    if (shift > 64 && at.places < shift - 64) throw "10^p x 2^(64 - shift) is no whole number";
  }
  return all;
}();

// The halves of x: its whole part and its fraction in 2^-64.
std::uint64_t whole_of(Wide x) {
  return static_cast<std::uint64_t>(x >> 64);
}
std::uint64_t fraction_of(Wide x) {
  return static_cast<std::uint64_t>(x);
}

// The shortest decimal in fixed notation that reads back as exactly v, for a v that is not
// an integer with 2^-23 <= |v| < 2^53 (nullptr for any other): the digits std::to_chars gives,
// worked out in exact integer arithmetic on the interval of reals that round to v, several
// times faster. Values outside the range would not fit the products and the text used.
char* put_shortest_fraction(char* out, double v) {
  const double magnitude = std::fabs(v);
  if (!(magnitude >= 0x1p-23 && magnitude < 0x1p53)) return nullptr;
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const int biased_exponent = static_cast<int>(bits >> 52);
  const std::uint64_t m = fraction | (std::uint64_t{1} << 52);
  const int shift = 2 - (biased_exponent - 1075);  // v = 4m / 2^shift, 2 to kLargestShift
  // An integer has no bits of m below the point, which lies shift - 2 bits up; below 1 (a
  // shift of 55 and more) every bit of m is.
  if (shift < 55 && (m & ((std::uint64_t{1} << (shift - 2)) - 1)) == 0) return nullptr;
  // The interval of the reals that round to v, in units of 2^-shift; it is narrower below a
  // power of two, and its ends belong to it when m is even (ties round to even).
  const bool two_below = fraction != 0;  // the interval reaches 1 or 2 units below
  const bool ends_inside = m % 2 == 0;
  const PlacesOfShift& at = kPlacesOfShift[static_cast<std::size_t>(shift)];
  const int places = at.places;
  const Wide mid = static_cast<Wide>(4 * m) * at.unit;
  const Wide low = mid - at.unit - (two_below ? at.unit : 0);
  const Wide high = mid + (at.unit << 1);
  // The admissible integers at this many places: from first to last.
  std::uint64_t first = whole_of(low);
  if (fraction_of(low) != 0 || !ends_inside) ++first;
  std::uint64_t last = whole_of(high);
  if (fraction_of(high) == 0 && !ends_inside) --last;
  // v at this many places: digits and a fraction rest / 2^64.
  std::uint64_t digits = whole_of(mid);
  const std::uint64_t rest = fraction_of(mid);
  const std::uint64_t half = std::uint64_t{1} << 63;
  // Drop digits of v while a multiple of the coarser unit stays admissible, remembering the
  // last digit dropped and whether all below it were 0.
  int dropped = 0;
  int dropped_digit = 0;
  bool zeros_below = rest == 0;
  for (;;) {
    // A multiple of ten lies in [first, last] when the one at or below last does.
    const std::uint64_t last_tens = last / 10;
    if (last_tens * 10 < first) break;
    first = (first + 9) / 10;
    last = last_tens;
    zeros_below = zeros_below && dropped_digit == 0;
    dropped_digit = static_cast<int>(digits % 10);
    digits /= 10;
    ++dropped;
  }
  // Of the admissible values with that many digits, the nearest to v (a tie to even).
  const bool odd = digits % 2 == 1;
  // (Both ways worked out and one chosen, with & and | for && and ||: which way a number
  // goes is a toss of a coin, and branches would guess wrong one time in two.)
  const bool up_from_rest = (rest > half) | ((rest == half) & odd);
  const bool up_from_dropped = (dropped_digit > 5) | ((dropped_digit == 5) & (!zeros_below | odd));
  digits += (dropped == 0 ? up_from_rest : up_from_dropped) ? 1 : 0;
  digits = std::clamp(digits, first, last);
  // digits x 10^-(places - dropped), never an integer, its last digit never 0.
  DigitText text;  // only the digits written are shown
  put_digits(digits, text);
  return put_fixed(out, v < 0, text.data() + kDigitsEnd,
                   static_cast<std::size_t>(digit_count(digits)),
                   static_cast<std::size_t>(places - dropped));
}

}  // namespace

std::string plain_number(double v) {
  std::string text;
  append_number(text, v);
  return text;
}

char* put_number(char* out, double v, bool try_short) {
  // One fast path in two parts: they turn down values that are not finite, 0 and integers of
  // 10^12 and up. Measured side by side (bench/padcalc_batch.py --against), the two together
  // give the six pads' csv batch 1.50 times its rate (json 1.44, equal impedances 1.38); the
  // fractions' part alone 1.38 times, the short decimals' alone 1.07, and the short decimals
  // 1.09 on top of the fractions.
  if (v == 0.0) return put_plain_number(out, v);  // turned down by both parts
  if (char* end = try_short ? put_short_decimal(out, v) : nullptr; end != nullptr) return end;
  if (char* end = put_shortest_fraction(out, v); end != nullptr) return end;
  return put_plain_number(out, v);
}

void append_number(std::string& out, double v, bool try_short) {
  char text[kNumberRoom];
  out.append(text, put_number(text, v, try_short));
}

std::string fixed_text(double v, int decimals, bool plus) {
  // std::to_chars with a precision rounds as printf does, from the exact binary value.
  char text[kNumberRoom + 64];
  char* const start = text + (plus && !std::signbit(v) ? 1 : 0);
  text[0] = '+';
  const auto result =
      std::to_chars(start, text + sizeof text, v, std::chars_format::fixed, decimals);
  if (result.ec != std::errc{}) return format(plus ? "%+.*f" : "%.*f", decimals, v);
  return std::string(text, result.ptr);
}

std::string ohms_text(double ohms) {
  return plain_number(ohms) + (ohms == 1.0 ? " ohm" : " ohms");
}

}  // namespace padcalc
