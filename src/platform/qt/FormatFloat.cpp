#include "platform/FormatFloat.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <cstdio>

namespace {

// A number format's picture ("#,###\" KB\""), taken apart.
struct TNumberPicture {
    std::string Prefix, Suffix;
    int MinIntDigits = 0; // '0's before the decimal point
    int MaxDecimals = 0;  // placeholders after it
    int MinDecimals = 0;  // '0's after it
    bool Grouping = false;
    bool Numeric = false; // saw any placeholder at all
};

TNumberPicture ParsePicture(const std::string& picture)
{
    TNumberPicture p;
    bool inDecimals = false;
    for (size_t i = 0; i < picture.size(); ++i) {
        const char c = picture[i];
        std::string* literal = p.Numeric ? &p.Suffix : &p.Prefix;
        if (c == '"' || c == '\'') {
            const size_t close = picture.find(c, i + 1);
            const size_t end = close == std::string::npos ? picture.size() : close;
            literal->append(picture, i + 1, end - i - 1);
            i = end;
        } else if (c == '#' || c == '0') {
            p.Numeric = true;
            if (inDecimals) {
                // A double has no more than 18 meaningful decimals to show.
                if (p.MaxDecimals == 18)
                    continue;
                ++p.MaxDecimals;
                if (c == '0')
                    p.MinDecimals = p.MaxDecimals;
            } else if (c == '0' || p.MinIntDigits > 0) {
                // Once a '0' appears, every integer place after it is forced too.
                ++p.MinIntDigits;
            }
        } else if (c == ',' && p.Numeric && !inDecimals) {
            p.Grouping = true;
        } else if (c == '.' && !inDecimals) {
            p.Numeric = true;
            inDecimals = true;
        } else {
            literal->push_back(c);
        }
    }
    return p;
}

// Digits of |value| rounded to `decimals` places, half away from zero, with no decimal point.
std::string RoundedDigits(double value, int decimals)
{
    const double scaled = std::fabs(value) * std::pow(10.0, decimals);
    char buffer[400];
    // Beyond 2^53 a double holds only whole numbers, so there is nothing left to round.
    if (scaled < 9007199254740992.0)
        std::snprintf(buffer, sizeof buffer, "%.0f", std::round(scaled));
    else
        std::snprintf(buffer, sizeof buffer, "%.0f", scaled);
    return buffer;
}

std::string GroupThousands(const std::string& digits, const std::string& separator)
{
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out.push_back(digits[i]);
    }
    return out;
}

// Our text is 8-bit; a separator outside Latin-1 (e.g. a narrow no-break space) becomes a blank.
std::string ToEightBit(const QString& text)
{
    std::string out;
    for (const QChar ch : text)
        out.push_back(ch.unicode() < 256 ? static_cast<char>(ch.unicode()) : ' ');
    return out;
}

} // namespace

std::string FormatFloat(const std::string& picture, double value)
{
    return FormatFloat(picture, value, ToEightBit(QLocale::system().groupSeparator()));
}

std::string FormatFloat(const std::string& picture, double value, const std::string& thousandsSeparator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";

    const TNumberPicture p = ParsePicture(picture);
    if (!p.Numeric) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.15g", value);
        return p.Prefix + buffer + p.Suffix;
    }

    std::string digits = RoundedDigits(value, p.MaxDecimals);
    if (digits.size() <= static_cast<size_t>(p.MaxDecimals))
        digits.insert(0, p.MaxDecimals + 1 - digits.size(), '0');
    std::string intPart = digits.substr(0, digits.size() - p.MaxDecimals);
    std::string fraction = digits.substr(digits.size() - p.MaxDecimals);

    const bool isZero = digits.find_first_not_of('0') == std::string::npos;

    // '#' places print nothing for a zero, so "#,###" shows 0 as an empty number.
    if (intPart == "0")
        intPart.clear();
    if (intPart.size() < static_cast<size_t>(p.MinIntDigits))
        intPart.insert(0, p.MinIntDigits - intPart.size(), '0');
    while (fraction.size() > static_cast<size_t>(p.MinDecimals) && fraction.back() == '0')
        fraction.pop_back();

    std::string number = p.Grouping ? GroupThousands(intPart, thousandsSeparator) : intPart;
    if (!fraction.empty())
        number += '.' + fraction;
    if (value < 0 && !isZero)
        number.insert(0, 1, '-');
    return p.Prefix + number + p.Suffix;
}
