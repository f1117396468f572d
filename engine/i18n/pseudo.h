// A made-up language for testing layouts before any translation exists.
#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// s with its letters accented and stretched: 40% more of them, every letter still readable, so a
// box that holds the pseudo text holds most real translations. Line breaks and %s placeholders
// stay as they are.
std::string PseudoText(std::string_view s);

}  // namespace tolvane
