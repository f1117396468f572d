// The content checks Run makes before any window opens (Game::Validate) and the errors they wrap.
#pragma once

#include "engine/model/errors.h"
