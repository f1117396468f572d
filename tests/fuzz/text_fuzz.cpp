// Text formatting and UTF-8 on arbitrary bytes: decoding, counting, quoting, printf-style and
// per-language formatting, measuring, wrapping and drawing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/i18n/font.h"
#include "engine/i18n/text.h"
#include "engine/util/format.h"
#include "fuzz_check.h"
#include "platform/gfx/image.h"
#include "platform/sys/text.h"

namespace {

// Splits the input at 0xFF bytes (never valid UTF-8), so one input carries several strings.
std::vector<std::string> pieces(const uint8_t* data, size_t size, size_t want) {
  std::vector<std::string> out(want);
  size_t k = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && k + 1 < want) {
      ++k;
      continue;
    }
    out[k] += static_cast<char>(data[i]);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolvane;
  const auto p = pieces(data, size, 4);
  const std::string& s = p[0];

  // Decoding never loses count, and what it gives encodes to valid UTF-8 that decodes the same.
  const std::vector<char32_t> cps = DecodeUtf8(s);
  FUZZ_CHECK(cps.size() == CodePointCount(s), s);
  std::string enc;
  for (char32_t c : cps) AppendUtf8(enc, c);
  FUZZ_CHECK(DecodeUtf8(enc) == cps, s);
  FUZZ_CHECK(validUtf8(enc), s);
  FUZZ_CHECK(TextWidth(s) == static_cast<int>(cps.size()) * GlyphW, s);

  const std::string q = Quote(s);
  FUZZ_CHECK(q.size() >= 2 && q.front() == '"' && q.back() == '"', q);
  FUZZ_CHECK(validUtf8(q), q);

  // printf-style with every kind of argument, and the per-language form of it.
  const std::vector<FmtArg> args = {p[1], static_cast<long long>(size), 2.5 * size, size % 2 == 0,
                                    Error(p[2])};
  (void)Sprintf(s, args);
  (void)Errorf(s, args);
  const Text fmt{{"en", s}, {"hu", p[1]}};
  const Text arg{{"hu", p[2]}, {"en", p[3]}};
  const Text out = Format(fmt, {arg, p[3], static_cast<long long>(size), 0.1 * size});
  FUZZ_CHECK(out.T.size() == fmt.T.size(), s);
  (void)out.In("hu");
  (void)ShortestFloat(static_cast<double>(size) / 7.0);

  // Wrapped lines stay within the width unless one word alone is wider (a text of nothing but
  // blanks comes back as it was).
  const int width = GlyphW * static_cast<int>(2 + size % 40);
  for (const std::string& line : WrapText(s, width)) {
    if (TextWidth(line) <= width) continue;
    const size_t first = line.find_first_not_of(" \n");
    const size_t last = line.find_last_not_of(" \n");
    FUZZ_CHECK(first == std::string::npos ||
                   line.substr(first, last - first + 1).find_first_of(" \n") == std::string::npos,
               line);
  }
  static Image img(64, 48);
  drawText(img, p[1], static_cast<int>(size % 80) - 20, static_cast<int>(size % 60) - 20,
           std::nullopt);
  return 0;
}
