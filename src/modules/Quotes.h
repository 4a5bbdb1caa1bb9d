#pragma once

#include <cstdint>
#include <string>

// Status-bar one-liners. Indices 0..39 are valid; anything else gives "".
std::string GetQuote(uint32_t index);

// A fresh index in 0..39 on every call, different from run to run.
uint32_t RandomQuoteIndex();
