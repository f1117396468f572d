#include "engine/i18n/engine_texts.h"

#include <algorithm>

namespace tolvane {

namespace {

std::vector<EngineText>& registry() {
  static std::vector<EngineText> r;
  return r;
}

}  // namespace

EngineTextEntry::EngineTextEntry(const char* id, const Text& t) {
  registry().push_back({id, &t});
}

std::vector<EngineText> EngineTexts() {
  std::vector<EngineText> out = registry();
  // Registered as the program's files start up, in no fixed order.
  std::sort(out.begin(), out.end(),
            [](const EngineText& a, const EngineText& b) { return a.Id < b.Id; });
  return out;
}

}  // namespace tolvane
