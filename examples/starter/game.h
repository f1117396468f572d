// The starter game: a locked cellar, a crate with a key in it, a talking parrot and a way out.
#pragma once

#include <memory>

#include "engine/tolvane.h"

namespace starter {

// The game, fully registered and not yet run: what tolvane::Main asks for.
std::unique_ptr<tolvane::Game> Build();

}  // namespace starter
