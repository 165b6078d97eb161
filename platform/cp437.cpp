/*
 * Translates code page 437 bytes for display as Unicode, as plain ASCII or as the letters that
 * select line-drawing glyphs in a terminal's alternate character set, and turns Unicode back into
 * bytes for the upper range. The functions keep no state; the two Unicode directions share kHigh,
 * one indexing it and the other searching it, so a change to the table affects both.
 */
#include "platform/cp437.h"

namespace veldran::platform {

namespace {

// Code page 437 below 32 (glyphs rather than controls) and from 127 up.
constexpr char32_t kLow[32] = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};
// Entry k stands for byte 127 + k, so the order is fixed and the 129 entries end at byte 255.
constexpr char32_t kHigh[129] = {
    U'⌂', U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç',      U'ê', U'ë', U'è', U'ï', U'î', U'ì',
    U'Ä', U'Å', U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û',      U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£',
    U'¥', U'₧', U'ƒ', U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ',      U'ª', U'º', U'¿', U'⌐', U'¬', U'½',
    U'¼', U'¡', U'«', U'»', U'░', U'▒', U'▓', U'│', U'┤',      U'╡', U'╢', U'╖', U'╕', U'╣', U'║',
    U'╗', U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬', U'├',      U'─', U'┼', U'╞', U'╟', U'╚', U'╔',
    U'╩', U'╦', U'╠', U'═', U'╬', U'╧', U'╨', U'╤', U'╥',      U'╙', U'╘', U'╒', U'╓', U'╫', U'╪',
    U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀', U'α', U'ß',      U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ',
    U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩', U'≡',      U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷',
    U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

}  // namespace

char32_t cp437_to_unicode(std::uint8_t byte) {
  // Bytes 32 to 126 equal their Unicode code points and need no table. Byte 0xC4 (196) reads
  // kHigh[69], the single horizontal line.
  if (byte < 32) return kLow[byte];
  if (byte < 127) return byte;
  return kHigh[byte - 127];
}

// Each byte gives exactly one character, so columns keep their width; corners, junctions and
// accented letters come out as '?'.
char cp437_to_ascii(std::uint8_t byte) {
  if (byte >= 32 && byte < 127) return static_cast<char>(byte);
  switch (byte) {
    case 0x18:
      return '^';
    case 0x19:
      return 'v';
    case 0x1A:
      return '>';
    case 0x1B:
      return '<';
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xDB:
      return '#';
    case 0xB3:
    case 0xBA:
      return '|';
    case 0xC4:
    case 0xCD:
      return '-';
    case 0x00:
    case 0xFF:
      return ' ';
    default:
      return '?';
  }
}

char cp437_to_acs(std::uint8_t byte) {
  switch (byte) {
    case 0xB0:
      return 'h';  // light shade: board of squares
    case 0xB1:
    case 0xB2:
      return 'a';  // medium and dark shade: checker board
    case 0xDB:
      return '0';  // full block
    case 0x18:
      return '-';  // arrows: up, down, right, left
    case 0x19:
      return '.';
    case 0x1A:
      return '+';
    case 0x1B:
      return ',';
    case 0xC4:
      return 'q';  // single box lines and corners
    case 0xB3:
      return 'x';
    case 0xDA:
      return 'l';
    case 0xBF:
      return 'k';
    case 0xC0:
      return 'm';
    case 0xD9:
      return 'j';
    case 0xC3:
      return 't';
    case 0xB4:
      return 'u';
    case 0xC2:
      return 'w';
    case 0xC1:
      return 'v';
    case 0xC5:
      return 'n';
    case 0xF8:
      return 'f';  // degree
    case 0xF1:
      return 'g';  // plus or minus
    default:
      return 0;
  }
}

// Only bytes 127 to 255 are searched: U'é' gives 130, while U'A' and the glyphs of kLow give -1.
int unicode_to_cp437(char32_t ch) {
  for (int byte = 127; byte < 256; ++byte)
    if (kHigh[byte - 127] == ch) return byte;
  return -1;
}

}  // namespace veldran::platform
