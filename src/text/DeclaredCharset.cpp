/*
 * Goes through the head of a page from one '<' to the next and stops at the first declaration that
 * ValueOf can read. Comments are jumped over; ASP directives and meta tags are cut at their
 * closing mark, and the lower-case value found in them is compared whole with a fixed list. A
 * comment, directive or tag still open at the end of the head gives false.
 */
#include "text/DeclaredCharset.h"

#include <algorithm>
#include <array>
#include <string>

namespace text {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameNoCase(char a, char b) { return Lower(a) == Lower(b); }

// Where lowerWord stands in text at or after from, in any letter case.
std::size_t FindNoCase(std::string_view text, std::string_view lowerWord, std::size_t from = 0)
{
    if (from > text.size())
        return kNone;
    const auto found =
        std::search(text.begin() + std::ptrdiff_t(from), text.end(), lowerWord.begin(), lowerWord.end(), SameNoCase);
    return found == text.end() ? kNone : std::size_t(found - text.begin());
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The characters a value may consist of; the colon is needed for iso_8859-1:1987.
bool InName(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == ':';
}

// The value after the first "name =" in text, unquoted, in lower case; false when there is none.
bool ValueOf(std::string_view text, std::string_view lowerName, std::string& value)
{
    for (std::size_t at = FindNoCase(text, lowerName); at != kNone; at = FindNoCase(text, lowerName, at + 1)) {
        std::size_t i = at + lowerName.size();
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        // The word without '=' after it is not the attribute: in name="charset" charset=latin1 the
        // first hit is followed by a quote, and the search goes on to the second.
        if (i == text.size() || text[i] != '=')
            continue;
        ++i;
        while (i < text.size() && (IsSpace(text[i]) || text[i] == '"' || text[i] == '\''))
            ++i;
        value.clear();
        // A closing quote, a space or a semicolon ends the value. It may be empty, and still
        // counts as found.
        while (i < text.size() && InName(text[i]))
            value += Lower(text[i++]);
        return true;
    }
    return false;
}

// The labels of the WHATWG Encoding Standard that browsers decode as Windows-1252.
constexpr std::array<std::string_view, 17> kWindows1252Labels = {
    "ansi_x3.4-1968", "ascii",        "cp1252",   "cp819",      "csisolatin1",     "ibm819", "iso-8859-1",
    "iso-ir-100",     "iso8859-1",    "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1",     "latin1",
    "us-ascii",       "windows-1252", "x-cp1252",
};

// ASP's code pages of Windows-1252 and ISO-8859-1.
constexpr std::array<std::string_view, 2> kWindows1252CodePages = {"1252", "28591"};

template <std::size_t N>
bool OneOf(std::string_view value, const std::array<std::string_view, N>& names)
{
    return std::find(names.begin(), names.end(), value) != names.end();
}

} // namespace

bool DeclaresWindows1252(std::string_view bytes)
{
    const std::string_view head = bytes.substr(0, kDeclarationBytes);
    std::string value;
    for (std::size_t at = head.find('<'); at != kNone; at = head.find('<', at + 1)) {
        const std::string_view rest = head.substr(at);
        if (rest.starts_with("<!--")) {
            // The search for the next '<' resumes from the end of the comment, so tags inside it
            // are not seen.
            at = head.find("-->", at + 4);
            if (at == kNone)
                return false;
        } else if (rest.starts_with("<%@")) {
            const std::size_t close = rest.find("%>");
            if (close == kNone)
                return false;
            // The first value decides even when it is not in the list: after CodePage=65001 a
            // later meta tag is no longer asked. A directive without a code page lets the scan go
            // on.
            if (ValueOf(rest.substr(0, close), "codepage", value))
                return OneOf(value, kWindows1252CodePages);
        } else if (FindNoCase(rest.substr(0, 5), "<meta") == 0 && rest.size() > 5 &&
                   (IsSpace(rest[5]) || rest[5] == '/')) {
            // The check of the sixth byte has kept out longer names such as <metadata>.
            const std::size_t close = rest.find('>');
            if (close == kNone)
                return false;
            if (ValueOf(rest.substr(0, close), "charset", value))
                return OneOf(value, kWindows1252Labels);
        }
    }
    return false;
}

} // namespace text
