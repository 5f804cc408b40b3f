// Memory that a real-time thread will write for the first time: its pages are made ready
// beforehand on another thread, so the first write takes no page fault.
#pragma once

#include <cstddef>

// Any thread but the audio thread. Gives every whole page inside [p, p + bytes) its own
// writable memory without changing a byte, so it is safe while another thread writes there.
// Returns false where the kernel cannot do it (older than 5.14): the pages then fault on first
// write as before.
bool prefaultForWriting(void* p, size_t bytes);
