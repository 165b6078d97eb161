// The information viewer: pages of 24 lines of 80 characters with a reverse-video footer.
#pragma once

namespace veldran {

// Draws page `pg` (from 0) of the page table `msg` with its footer; `n` is the last page index.
void page(const char* msg, int pg, int n);

// Shows the pages of `msg` from the first one and pages through them until Esc.
int help(const char* msg, int n);

}  // namespace veldran
