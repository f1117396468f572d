// The title's menu of whole-game choices: a new game, continuing the latest save, the options
// screen and quitting. Shown on a title stage, or under the end card (When says which). Up and Down
// pick a row (a row that cannot be used is greyed and passed over), Tab puts the pointer on the
// next row (for a pad, whose shoulder is Tab and whose A a click), Enter or a click does it; a
// row's own key does it from anywhere. Optional lines above the rows show story variables ("Score:
// 80"). Continue and Options are greyed while there is no save or no options screen. What it
// shows, and each row as it is picked, is given to the screen reader.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/tolvane.h"

namespace bogrevar {

enum TitleMenuChoice : int {
  TitleMenuNew,       // the world starts anew on WorldStage
  TitleMenuContinue,  // the newest of the first Slots save slots is loaded, on WorldStage
  TitleMenuOptions,   // the engine's options screen opens (when the game offers it)
  TitleMenuQuit,
};

struct TitleMenuRow {
  TitleMenuChoice Choice = TitleMenuNew;
  tolvane::Text Label;
  tolvane::Key Key = tolvane::Key::Unknown;  // does the row wherever the selection is
};

// A story variable drawn above the rows: Line with its %s replaced by the value.
struct TitleMenuStat {
  tolvane::Text Line;
  std::string Var;
};

struct TitleMenu {
  std::string Name;
  tolvane::ConditionPtr When;
  std::string WorldStage;  // the stage New and Continue go to
  tolvane::Text Heading;   // drawn above everything; may be empty
  std::vector<TitleMenuStat> Stats;
  std::vector<TitleMenuRow> Rows;
  int Top = 0;          // y of the heading (or of the first line); 0: centred on the screen
  int Slots = 9;        // save slots Continue looks through
  bool Backing = true;  // a panel behind the lines
  // An end card keeps the script slot for good, so a menu under it must tick during scripts.
  bool Awake = false;

  // Run-time state.
  int Row = -1;                     // the selected row; -1 until first shown
  std::optional<int> continueSlot;  // the newest loadable save when the menu appeared
  std::string seenOn;               // where it was last shown: the stage, and whether ended
  tolvane::Point lastPointer{-1, -1};
  int saidRow = -1;     // the row last given to a screen reader; -1: the menu is to be read anew
  int optionsSeen = 0;  // the options' openings when it was last read: back from them, read anew

  void Tick(tolvane::UICtx& ctx);
  void Draw(tolvane::Image& dst, tolvane::UICtx& ctx);
  void Describe(tolvane::WidgetVisitor& v) const;
  const std::string& GetName() const { return Name; }
  tolvane::ConditionPtr VisibleWhen() const { return When; }
  tolvane::Layer Layer() const { return tolvane::LayerCurtain; }
  bool TicksDuringScript() const { return Awake; }

  // Whether row i can be used now (Continue needs a save, Options an options screen).
  bool Usable(const tolvane::Game& g, size_t i) const;
  // The lines as drawn (heading, stats, rows), and the rectangle of row i on screen.
  std::vector<std::string> StatTexts(const tolvane::Game& g) const;
  tolvane::Rectangle RowRect(const tolvane::Game& g, size_t i) const;
  // The newest save among the first count slots that would load, or nothing.
  static std::optional<int> NewestSlot(const tolvane::Game& g, int count);
  // What a screen reader hears when the menu shows: the end text under an end card, the heading
  // and the stats, then the selected row.
  std::string Reading(const tolvane::Game& g) const;
};

}  // namespace bogrevar
