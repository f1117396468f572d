// The play-script parser on arbitrary text: a script or an error naming a line of the text,
// never both, never a crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/play/script.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolvane;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const ParsedPlayScript p = ParsePlayScript(text);
  if (!p.ok()) {
    FUZZ_CHECK(p.script.lines.empty(), "an error and a script at once");
    FUZZ_CHECK(!p.error->message.empty(), "an error without a message");
    FUZZ_CHECK(p.error->line >= 1 && p.error->line <= lines, p.error->Text());
    return 0;
  }
  int previous = 0;
  for (const PlayLine& l : p.script.lines) {
    FUZZ_CHECK(l.line > previous && l.line <= lines, "line " + std::to_string(l.line));
    previous = l.line;
    FUZZ_CHECK(l.tickForm != TickForm::Relative || l.tick >= 0, l.text);
    for (char32_t c : l.typed) FUZZ_CHECK(c <= 0x10FFFF, l.text);
  }
  return 0;
}
