/*
 * Gives each error value its one definition; the header's extern declarations matter here, since a
 * const at namespace scope would otherwise be private to this source file.
 */
#include "engine/model/errors.h"

namespace tolvane {

const Error ErrUnknownAsset("tolvane: unknown asset");
const Error ErrUnknownScene("tolvane: unknown scene");
const Error ErrUnknownCharacter("tolvane: unknown character");
const Error ErrUnknownScript("tolvane: unknown script");
const Error ErrNoStartScene("tolvane: StartScene not set or unknown scene");
const Error ErrNoStartStage("tolvane: StartStage not set or unknown stage");
const Error ErrUnknownProp("tolvane: unknown prop");
const Error ErrBadProp("tolvane: bad prop");

}  // namespace tolvane
