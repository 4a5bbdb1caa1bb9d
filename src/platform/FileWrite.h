#pragma once
// Writing a whole buffer to a file descriptor.
#include <string_view>

// From the descriptor's offset on, in as many writes as it takes; false when one fails (errno
// says why).
bool WriteAll(int fd, std::string_view bytes);
