// A stream for the messages that waits, as the output does, while its descriptor is a full
// non-blocking pipe, instead of dropping what does not fit.
#pragma once

#include <cstdio>

namespace padcalc {

// A line-buffered stream writing to fd (left open by fclose), whose writes wait in poll where
// the descriptor, set non-blocking by whichever program shares it, is full; nullptr when no
// stream can be made.
std::FILE* open_message_stream(int fd);

}  // namespace padcalc
