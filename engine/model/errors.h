// The error values content errors wrap: validation reports them, saves and their messages read
// them.
#pragma once

#include "platform/sys/error.h"

namespace tolvane {

extern const Error ErrUnknownAsset;
extern const Error ErrUnknownScene;
extern const Error ErrUnknownCharacter;
extern const Error ErrUnknownScript;
extern const Error ErrNoStartScene;
extern const Error ErrNoStartStage;
extern const Error ErrUnknownProp;
extern const Error ErrBadProp;

}  // namespace tolvane
