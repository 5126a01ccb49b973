#pragma once

#include <cstddef>

namespace platform {

// Maps in, in one system call, the pages of a freshly allocated block that is
// about to be filled: touching them one by one costs a page fault each, which
// on a virtual machine is more than ten times the cost of writing the page.
// A block of 2 MB or more also asks for transparent huge pages inside it,
// which cut the faults of a multi-megabyte pack buffer by up to 512 times
// (the cost that dominates loading one on a virtual machine). A hint only:
// where the system offers no such call nothing happens, and the block's
// contents are unchanged either way.
void prefaultForWriting(void* block, size_t bytes);

}  // namespace platform
