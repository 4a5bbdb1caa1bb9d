/*
 * Fills a message pattern by replacing its first "%s"; a pattern without one comes back unchanged.
 */
#include "platform/Types.h"

AnsiString Format(const AnsiString& pattern, const AnsiString& arg)
{
    const auto at = pattern.find("%s");
    if (at == AnsiString::npos)
        return pattern;
    return pattern.substr(0, at) + arg + pattern.substr(at + 2);
}
