#include "engine/core/game.h"

#include "engine/theme/theme.h"
#include "engine/verb/verb.h"

namespace tolvane {

std::unique_ptr<Game> New(Game spec) {
  // 1. The author's record, every field taken over.
  auto g = std::make_unique<Game>(std::move(spec));

  // 2. Registries the author did not supply.
  if (!g->ItemManager) g->ItemManager = NewManager<Item>();
  if (!g->SceneManager) g->SceneManager = NewManager<Scene>();
  if (!g->CharacterManager) g->CharacterManager = NewManager<Character>();
  if (!g->DialogManager) g->DialogManager = NewManager<Dialog>();
  if (!g->ScriptManager) g->ScriptManager = NewManager<Script>();
  if (!g->AssetManager) g->AssetManager = NewManager<Asset>();
  if (!g->VerbManager) g->VerbManager = NewManager<Verb>();
  if (!g->WidgetManager) g->WidgetManager = NewManager<Widget>();
  if (!g->ThemeManager) g->ThemeManager = NewManager<tolvane::Theme>();
  if (!g->StageManager) g->StageManager = NewManager<Stage>();

  // 3. Owned run-time objects are always fresh, whatever the record held.
  g->State = NewState();
  g->Inventory = NewInventory();
  g->Audio = AudioPlayer{};
  g->Input = tolvane::Input{};
  g->loaded = std::make_unique<loadedAssets>(g->Width, g->Height);
  g->chars.clear();
  g->transition = tolvane::transition{};
  g->selectedVerb = "look";
  g->pending = noChange;

  // 4. Default verbs only for a game that brought none.
  if (g->VerbManager->Len() == 0) registerDefaultVerbs(*g);

  // 5. Presets skip names the game registered itself.
  RegisterPresetThemes(*g);

  // 6. Checked by Validate, not here.
  g->activeTheme = g->StartTheme.empty() ? "classic-verbix" : g->StartTheme;

  // 7.
  for (const auto& f : g->Flags) g->State.SetFlag(f);

  // 8.
  return g;
}

bool Game::OnWorldStage() const {
  if (!StageManager) return false;
  const Stage* s = StageManager->Find(currentStage);
  return s && s->World;
}

void Game::SetSpeech(const std::string& speaker, const std::string& text) {
  speech = speechState{.Active = true, .Speaker = speaker, .Text = text};
}

void Game::ClearSpeech() {
  speech = speechState{};
}

void Game::FlashLine(const Text& text) {
  flash = text.String();
  flashTimer = 2.0;
}

}  // namespace tolvane
