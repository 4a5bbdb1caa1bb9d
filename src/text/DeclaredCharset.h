#pragma once
// Whether a page declares itself Windows-1252 in its first kDeclarationBytes: the first
// declaration there decides, and these are read, in any letter case, with or without quotes
// and with spaces around the '=':
// - an HTML meta tag's charset, as <meta charset=...> or within the Content-Type of
//   <meta http-equiv="Content-Type" content="text/html; charset=...">; meta tags inside an
//   HTML comment do not count;
// - an ASP directive's CodePage, as <%@ CodePage=1252 %> or <%@ Language=VBScript CodePage=1252 %>
//   (1252, or 28591 for ISO-8859-1).
// The charset names that count are those browsers read as Windows-1252: windows-1252, cp1252,
// iso-8859-1, latin1, us-ascii and their other spellings. A page that declares any other
// charset, UTF-8 among them, has its bytes decide.
#include <cstddef>
#include <string_view>

namespace text {

inline constexpr std::size_t kDeclarationBytes = 4096;

bool DeclaresWindows1252(std::string_view bytes);

} // namespace text
