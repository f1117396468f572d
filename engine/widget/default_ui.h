// The interface a game gets when it registers no widget of its own. Run puts it up; its layout is
// fixed in logical pixels from the top left, whatever the game's size (only the status line's
// centring and the dialog box's width follow Width). On a 320 x 200 screen:
//
//   y 0..139    the scene: keep hotspots and walkable floor above y 140
//   y 142       status line, centred: the hover hint ("Look at door") or a flash message
//   (4, 152)    verb bar: 2 columns of 60 x 14 buttons, one per registered verb, in verb order
//               (look, use / talk, take by default)
//   (132, 152)  inventory bar: 8 slots of 22 x 22, 2 apart (x 132, 156, ... 300)
//   (0, 140)    dialog box, Width x 60, over the bars while a dialog is open
//               speech bubble: above the speaker's head, at most 200 wide
//               end card over the whole screen (Escape or a click on it quits, as its last line
//               says); the pointer on top of everything
//   keys        Tab / Shift+Tab to the next / previous hotspot, Enter a left click, Space a right
//               click, arrows move the pointer, I to the next item, 1-9 a dialog's choice; a
//               controller and a touch screen point and click as well (pointing.h, input.h)
//   F1          toggles outlines of the scene's hotspots (a developer's aid)
//   Escape      (when nothing else takes it) the player's options, centred (options.h)
//
// docs/default_ui.png is a labelled frame of it.
#pragma once

namespace tolvane {

class Game;

void RegisterDefaultUI(Game& g);
// A game of its own widgets that uses the radial verb menu gets the options screen too.
void OfferOptionsWithRadial(Game& g);

}  // namespace tolvane
