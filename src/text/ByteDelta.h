#pragma once
// A run of bytes written as its differences from another run like it: what an undo step keeps
// of the text a Replace All removed, against the text the edit put in its place.
#include <optional>
#include <string>
#include <string_view>

namespace text::delta {

// The delta that makes bytes out of base; none when the two are not alike enough for it to be
// much smaller than bytes.
std::optional<std::string> Encode(std::string_view bytes, std::string_view base);
// Writes the bytes that Encode was given into out (room for all of them), made out of base.
void Decode(std::string_view delta, std::string_view base, char* out);

} // namespace text::delta
