// Everything a game needs.
#pragma once

#include "engine/action/builtin.h"
#include "engine/action/def.h"
#include "engine/action/queue.h"
#include "engine/condition/conditions.h"
#include "engine/core/engine.h"
#include "engine/core/game.h"
#include "engine/core/validate.h"
#include "engine/i18n/font.h"
#include "engine/i18n/text.h"
#include "engine/widget/def.h"
