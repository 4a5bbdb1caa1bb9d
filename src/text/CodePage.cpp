#include "text/CodePage.h"

#include "text/DeclaredCharset.h"
#include "text/Utf8Validator.h"

namespace text {

CodePage ChooseCodePage(std::string_view bytes)
{
    // The declaration first: a file that has one is not read a second time.
    if (DeclaresWindows1252(bytes))
        return CodePage::Windows1252;
    return IsValidUtf8(bytes) ? CodePage::Utf8 : CodePage::Windows1252;
}

CodePage ChooseCodePage(std::string_view firstBytes, bool validUtf8)
{
    return validUtf8 && !DeclaresWindows1252(firstBytes) ? CodePage::Utf8 : CodePage::Windows1252;
}

} // namespace text
