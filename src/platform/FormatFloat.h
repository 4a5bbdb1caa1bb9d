#pragma once

#include <string>

// Picture formatting as used by the About box: '#' and '0' digit placeholders,
// ',' among them groups thousands, '.' starts the decimals, text in double or
// single quotes is copied as is. Rounds half away from zero; the decimal point
// is always '.', since nothing here shows fractions to the user yet.
// This overload takes the thousands separator from the system locale.
std::string FormatFloat(const std::string& picture, double value);

// Same, with an explicit thousands separator (8-bit text, inserted as is).
std::string FormatFloat(const std::string& picture, double value, const std::string& thousandsSeparator);
