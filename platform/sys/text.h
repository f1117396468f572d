// UTF-8 and string quoting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The code point each invalid byte of UTF-8 input decodes to (maps to no glyph).
inline constexpr char32_t InvalidCodePoint = 0xFFFD;

std::vector<char32_t> DecodeUtf8(std::string_view s);
// Number of code points DecodeUtf8 would return.
size_t CodePointCount(std::string_view s);
void AppendUtf8(std::string& out, char32_t cp);

// The string in double quotes; double quotes, backslashes and non-printable characters written
// as backslash escapes (\a \b \f \n \r \t \v, other ASCII controls as \x01, others as \u00ad or
// \U000e0001), printable characters (non-ASCII letters too) unchanged, invalid bytes as \xNN.
std::string Quote(std::string_view s);

}  // namespace tolvane
