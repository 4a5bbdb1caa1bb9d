#pragma once
// The code page a document's bytes are shown and typed in, chosen when the file is loaded: a
// file that declares Windows-1252 in its first bytes (DeclaresWindows1252) is Windows-1252;
// any other whose bytes are all valid UTF-8, pure ASCII included, is UTF-8; the rest is
// Windows-1252, where every byte is a character of its own. A new document is UTF-8. Either
// way the bytes load and save unchanged: the code page only says what they show.
#include <string_view>

namespace text {

enum class CodePage { Windows1252, Utf8 };

CodePage ChooseCodePage(std::string_view bytes);
// The same for a file read in pieces: its first bytes (at least kDeclarationBytes of them, or
// the whole file) and whether all of it was valid UTF-8 (Utf8Validator).
CodePage ChooseCodePage(std::string_view firstBytes, bool validUtf8);

} // namespace text
