// Translation files from outside: whatever the bytes, reading reports and skips what it cannot
// use, and what it keeps writes back and reads the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/i18n/po.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolvane;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const PoFile f = ParsePo(bytes, "in.po");
  for (const std::string& p : f.Problems) FUZZ_CHECK(p.rfind("in.po:", 0) == 0, p);
  for (const PoEntry& e : f.Entries) {
    FUZZ_CHECK(validUtf8(e.Context) && validUtf8(e.Id) && validUtf8(e.Str), e.Context);
  }
  const PoFile again = ParsePo(WritePo(f.Entries, "xx"), "again.po");
  FUZZ_CHECK(again.Problems.empty(), again.Problems.front());
  FUZZ_CHECK(again.Entries.size() == f.Entries.size(), std::string(bytes));
  for (size_t i = 0; i < f.Entries.size(); ++i) {
    const PoEntry& a = f.Entries[i];
    const PoEntry& b = again.Entries[i];
    FUZZ_CHECK(a.Context == b.Context && a.Id == b.Id && a.Str == b.Str && a.Fuzzy == b.Fuzzy,
               a.Context);
  }
  return 0;
}
