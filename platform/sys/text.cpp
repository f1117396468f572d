/*
 * Decodes and encodes UTF-8 and writes strings in quoted form. decodeOne alone judges what is
 * valid: DecodeUtf8, CodePointCount and Quote step by the length it returns, or by one byte when
 * it returns 0, so they agree on where each code point starts. AppendUtf8 goes the other way, and
 * Quote uses it for the characters that printable lets through.
 */
#include "platform/sys/text.h"

#include <cstdint>

namespace tolvane {

namespace {

// Decodes one code point at s[i]; returns its length in bytes, 0 when s[i] starts no valid
// sequence (then the caller takes that one byte as invalid).
size_t decodeOne(std::string_view s, size_t i, char32_t& cp) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t len;
  char32_t v, min;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, and bytes above 0xF4 only values past
  // 0x10FFFF, so they fall through to 0, as do stray continuation bytes.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2, v = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3, v = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4, v = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; k++) {
    const unsigned char cc = b(i + k);
    if ((cc & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
    v = (v << 6) | (cc & 0x3F);
  }
  // min catches overlong forms: E0 80 80 decodes to 0, below 0x800. The last test refuses
  // surrogates, such as ED A0 80 for 0xD800.
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  cp = v;
  return len;
}

// Characters written as escapes although they are valid: controls, format characters, separators
// other than the ASCII space, private use and non-characters. A small table rather than the full
// Unicode database; unassigned code points count as printable.
bool printable(char32_t r) {
  if (r < 0x20 || r == 0x7F) return false;
  if (r < 0x7F) return true;
  struct Range {
    char32_t lo, hi;
  };
  static constexpr Range kHidden[] = {
      {0x80, 0xA0},       {0xAD, 0xAD},       {0x600, 0x605},      {0x61C, 0x61C},
      {0x6DD, 0x6DD},     {0x70F, 0x70F},     {0x1680, 0x1680},    {0x180E, 0x180E},
      {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x2064},    {0x2066, 0x206F},
      {0x3000, 0x3000},   {0xD800, 0xF8FF},   {0xFDD0, 0xFDEF},    {0xFEFF, 0xFEFF},
      {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x1BCA0, 0x1BCA3},  {0x1D173, 0x1D17A},
      {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xF0000, 0x10FFFF},
  };
  for (const Range& g : kHidden) {
    if (r >= g.lo && r <= g.hi) return false;
  }
  return (r & 0xFFFE) != 0xFFFE;  // U+xxFFFE and U+xxFFFF are non-characters
}

}  // namespace

std::vector<char32_t> DecodeUtf8(std::string_view s) {
  std::vector<char32_t> out;
  // Each code point takes at least one byte, so the vector never has to grow.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    size_t n = decodeOne(s, i, cp);
    if (n == 0) {
      out.push_back(InvalidCodePoint);
      i++;
    } else {
      out.push_back(cp);
      i += n;
    }
  }
  return out;
}

size_t CodePointCount(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); count++) {
    char32_t cp;
    size_t n = decodeOne(s, i, cp);
    i += n == 0 ? 1 : n;
  }
  return count;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values past the Unicode range have no valid UTF-8 form, so the replacement
  // character is written for them.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC, for example, splits into 2, 2 and 0x2C and is written E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Quote(std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    size_t n = decodeOne(s, i, cp);
    if (n == 0) {
      // The raw byte is written, not the replacement character, so a bad 0xFF shows as \xff while
      // a genuine U+FFFD passes unchanged.
      const unsigned char c = static_cast<unsigned char>(s[i]);
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
      i++;
      continue;
    }
    i += n;
    switch (cp) {
      case '"':
        out += "\\\"";
        // This continues the for loop, not the switch; i has already moved past the character.
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\a':
        out += "\\a";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\v':
        out += "\\v";
        continue;
      default:
        break;
    }
    if (printable(cp)) {
      AppendUtf8(out, cp);
    } else if (cp < 0x80) {
      // Only 0x00 to 0x1F and 0x7F get here, so two digits are enough.
      out += "\\x";
      out += hex[cp >> 4];
      out += hex[cp & 15];
    } else {
      const int digits = cp < 0x10000 ? 4 : 8;
      out += digits == 4 ? "\\u" : "\\U";
      // Highest digit first: U+200B takes shifts 12, 8, 4 and 0 and gives 200b.
      for (int d = digits - 1; d >= 0; d--) out += hex[(cp >> (4 * d)) & 15];
    }
  }
  out += '"';
  return out;
}

}  // namespace tolvane
