#include "engine/i18n/pseudo.h"

#include "platform/sys/text.h"

namespace tolvane {

namespace {

// Accented forms the built-in font draws.
char32_t accented(char32_t c) {
  switch (c) {
    case 'a':
      return U'\u00e1';
    case 'e':
      return U'\u00e9';
    case 'i':
      return U'\u00ed';
    case 'o':
      return U'\u00f6';
    case 'u':
      return U'\u00fc';
    case 'y':
      return U'\u00fd';
    case 'c':
      return U'\u00e7';
    case 'n':
      return U'\u00f1';
    case 's':
      return U'\u0161';
    case 'z':
      return U'\u017e';
    case 'A':
      return U'\u00c1';
    case 'E':
      return U'\u00c9';
    case 'I':
      return U'\u00cd';
    case 'O':
      return U'\u00d6';
    case 'U':
      return U'\u00dc';
    case 'Y':
      return U'\u00dd';
    case 'C':
      return U'\u00c7';
    case 'N':
      return U'\u00d1';
    case 'S':
      return U'\u0160';
    case 'Z':
      return U'\u017d';
    default:
      return c;
  }
}

}  // namespace

std::string PseudoText(std::string_view s) {
  const std::vector<char32_t> in = DecodeUtf8(s);
  std::string out;
  // Spread over the text, so long words grow as much as short ones.
  int owed = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    const char32_t c = in[i];
    if (c == '%' && i + 1 < in.size()) {
      AppendUtf8(out, c);
      AppendUtf8(out, in[++i]);
      continue;
    }
    // A phrase's placeholder names a slot and a form, which must stay as written.
    if (c == '{') {
      size_t j = i + 1;
      while (j < in.size() && in[j] != '}' && in[j] != '{') ++j;
      if (j < in.size() && in[j] == '}') {
        for (; i <= j; ++i) AppendUtf8(out, in[i]);
        --i;
        continue;
      }
    }
    AppendUtf8(out, accented(c));
    if (c == '\n') continue;
    // Two in every five: 40% more, the extra letters doubled ones, never spaces.
    owed += 2;
    if (owed >= 5 && c != ' ') {
      owed -= 5;
      AppendUtf8(out, accented(c));
    }
  }
  return out;
}

}  // namespace tolvane
