// The end text over the whole screen once the game has ended; it swallows clicks. Its text is
// wrapped to the screen (a line that fits stays whole, a longer one is broken at spaces to fit
// within 8 pixels of either side), keeps its own line breaks, and each line is centred; the
// lines are centred together around the screen's middle.
#pragma once

#include <optional>
#include <string>

#include "engine/i18n/engine_texts.h"
#include "engine/i18n/text.h"
#include "engine/model/action.h"
#include "engine/model/widget.h"
#include "platform/gfx/image.h"

namespace tolvane {

// What an end card offers once the game has ended: Escape or a left click anywhere on it does it.
enum EndCardOffer : int {
  EndCardOffersNothing = 0,  // the card stays until the window is closed
  EndCardOffersQuit = 1,
  EndCardOffersRestart = 2,  // the game starts anew, as at launch
};

struct EndCard {
  std::string Name;
  ConditionPtr When;
  EndCardOffer Offer = EndCardOffersNothing;
  // Drawn near the bottom while there is an offer. Never given: the engine's line for the offer
  // ("Esc or click: quit"); an empty text: none.
  std::optional<Text> Hint;

  void Tick(UICtx& ctx);
  void Draw(Image& dst, UICtx& ctx);
  // Nothing of the game's to tell: the clicks it swallows do nothing of the story.
  void Describe(WidgetVisitor&) const {}
  const std::string& GetName() const { return Name; }
  ConditionPtr VisibleWhen() const { return When; }
  tolvane::Layer Layer() const { return LayerCurtain; }
  // The show-end action keeps the script slot for good, so an offer is only heard awake.
  bool TicksDuringScript() const { return Offer != EndCardOffersNothing; }

  // The end text's lines as drawn on a screen width pixels wide.
  static std::vector<std::string> Lines(const std::string& text, int width);
  // The hint drawn for the offer, or empty.
  std::string HintLine(const TextOverrides& words = TextOverrides{}) const;
};

}  // namespace tolvane
