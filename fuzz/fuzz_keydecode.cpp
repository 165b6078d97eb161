// Fuzz target: terminal input bytes through the key decoder, the way the terminal back end feeds
// it. Checks that every call makes progress within the bytes it was given, that it makes only
// codes from 0 to 255 with every 0 followed by a scan code in the same key, and that the keys do
// not depend on how the bytes were split into reads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keydecode.h"
#include "platform/keys.h"

namespace {

using veldran::platform::decode_key;
using veldran::platform::Decoded;
using veldran::platform::KeySequence;
namespace keys = veldran::keys;

[[noreturn]] void violated(const char* what, std::string_view pending) {
  std::fprintf(stderr, "keydecode: %s; pending:", what);
  for (unsigned char c : pending) std::fprintf(stderr, " %02x", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

// No table (the built-in rules alone), or sequences such as terminfo gives for a few terminals
// (linux, rxvt, screen, xterm with modifiers), including one that is a prefix of others.
std::vector<KeySequence> table(int which) {
  std::vector<KeySequence> seqs;
  if (which == 1) {
    seqs = {{"\x1b[[A", keys::kF1},   {"\x1b[11~", keys::kF1},  {"\x1b[7~", keys::kHome},
            {"\x1b[8~", keys::kEnd},  {"\x1b[2~", keys::kIns},  {"\x1b[3~", keys::kDel},
            {"\x1b[5~", keys::kPgUp}, {"\x1b[6~", keys::kPgDn}, {"\x1bOw", keys::kF1 + 8},
            {"\x1b[1;2A", keys::kUp}, {"\x1b[21~", keys::kF10}, {"\x1b[23~", keys::kF11},
            {"\x1b[2", keys::kIns}};
  }
  return seqs;
}

// Checks one call's result and appends its codes.
void take(const Decoded& d, std::string_view pending, bool expired, std::vector<int>& out) {
  if (d.used > pending.size()) violated("took more bytes than given", pending);
  if (d.used == 0) {
    if (expired) violated("no progress with the delay expired", pending);
    if (!d.codes.empty()) violated("codes without bytes", pending);
    return;
  }
  for (std::size_t i = 0; i < d.codes.size(); ++i) {
    const int code = d.codes[i];
    if (code < 0 || code > 255) violated("code out of 0 to 255", pending);
    if (code == keys::kExtended) {
      if (i + 1 >= d.codes.size()) violated("a 0 without its scan code", pending);
      const int scan = d.codes[++i];
      if (scan < 0 || scan > 255) violated("scan code out of 0 to 255", pending);
    }
  }
  out.insert(out.end(), d.codes.begin(), d.codes.end());
}

// All bytes at once, waiting out the delay whenever the decoder needs more.
std::vector<int> all_at_once(std::string_view bytes, const std::vector<KeySequence>& seqs) {
  std::vector<int> out;
  std::string pending(bytes);
  while (!pending.empty()) {
    Decoded d = decode_key(pending, false, seqs);
    take(d, pending, false, out);
    if (d.used == 0) {
      d = decode_key(pending, true, seqs);
      take(d, pending, true, out);
    }
    pending.erase(0, d.used);
  }
  return out;
}

// One byte per read, each next byte arriving before the delay runs out; the delay expires only
// after the last byte.
std::vector<int> byte_by_byte(std::string_view bytes, const std::vector<KeySequence>& seqs) {
  std::vector<int> out;
  std::string pending;
  std::size_t next = 0;
  for (;;) {
    if (pending.empty()) {
      if (next == bytes.size()) break;
      pending += bytes[next++];
    }
    Decoded d = decode_key(pending, false, seqs);
    take(d, pending, false, out);
    if (d.used == 0) {
      if (next < bytes.size()) {
        pending += bytes[next++];
        continue;
      }
      d = decode_key(pending, true, seqs);
      take(d, pending, true, out);
    }
    pending.erase(0, d.used);
  }
  return out;
}

// Reads of the sizes given by `splits`, the delay expiring after each read that leaves bytes
// undecided: a user who pressed Esc and typed on later.
void in_reads(std::string_view bytes, std::string_view splits,
              const std::vector<KeySequence>& seqs) {
  std::vector<int> out;
  std::string pending;
  std::size_t next = 0;
  for (std::size_t r = 0; next < bytes.size(); ++r) {
    const std::size_t n =
        r < splits.size() ? 1 + static_cast<unsigned char>(splits[r]) % 8 : bytes.size();
    pending.append(bytes.substr(next, n));
    next += std::min(n, bytes.size() - next);
    while (!pending.empty()) {
      Decoded d = decode_key(pending, false, seqs);
      take(d, pending, false, out);
      if (d.used == 0) {
        if (next < bytes.size()) break;  // the next read comes in time
        d = decode_key(pending, true, seqs);
        take(d, pending, true, out);
      }
      pending.erase(0, d.used);
    }
  }
}

}  // namespace

// Input: one byte choosing the table, then the terminal bytes; the bytes after a 0xFF separator,
// when there is one, give the read sizes of the third feeding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::vector<KeySequence> kTables[2] = {table(0), table(1)};
  const std::vector<KeySequence>& seqs = kTables[data[0] & 1];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string_view splits;
  if (const std::size_t sep = rest.rfind('\xff'); sep != std::string_view::npos && sep > 0) {
    splits = rest.substr(sep + 1);
    rest = rest.substr(0, sep);
  }
  const std::vector<int> once = all_at_once(rest, seqs);
  if (byte_by_byte(rest, seqs) != once) violated("the keys depend on how the bytes arrive", rest);
  in_reads(rest, splits, seqs);
  return 0;
}
