// Writes docs/default_ui.png: a frame of the starter game with the default interface's parts
// outlined and numbered, and a legend below it, scaled up three times.
//   build/tools/ui_picture/tolvane-ui-picture docs/default_ui.png
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/i18n/font.h"
#include "engine/run/loop.h"
#include "game.h"
#include "platform/gfx/picture.h"
#include "platform/sys/files.h"

namespace tolvane::embedded {
const EmbeddedTree& starterAssets();
}

namespace {

using namespace tolvane;

// Each part outlined in its own colour, the legend line beside a swatch of it: nothing is written
// over the frame itself.
struct part {
  Rectangle r;  // logical pixels
  Color c;
  std::string label;
};

const Color kInk{240, 236, 224, 255};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  AssetFS = &embedded::starterAssets();
  Lang = "en";
  auto g = starter::Build();
  if (auto err = prepareRun(*g)) {
    std::fprintf(stderr, "%s\n", err->Text().c_str());
    return 1;
  }
  engine e(*g);
  // Holding the key, pointing at the crate, with a line in the hero's bubble: the bars, the hint
  // in the status line and a speech bubble in one frame. The line is set directly rather than
  // said, since hover hints are not computed while an action runs.
  for (int i = 0; i < 30; ++i) e.Update();
  g->Inventory.Add("key");
  g->SetSpeech("hero", "The crate, maybe?");
  FrameInput over{.MouseX = 70, .MouseY = 96};
  for (int i = 0; i < 3; ++i) e.Update(over);
  Image frame(g->Width, g->Height);
  e.Draw(frame);

  const std::vector<part> parts = {
      {{0, 0, 320, 140}, {255, 200, 60, 255}, "scene: hotspots, exits, characters (y 0-139)"},
      {{}, {90, 220, 255, 255}, "status line, y 142: hover hint or flash"},
      {{3, 151, 122, 30}, {255, 110, 200, 255}, "verb bar at (4,152): 60x14 buttons"},
      {{131, 151, 190, 24}, {120, 240, 120, 255}, "inventory bar at (132,152): 8 slots of 22"},
      {{145, 59, 110, 24}, {255, 150, 70, 255}, "speech bubble above the speaker"},
      {{61, 87, 18, 18}, {255, 80, 80, 255}, "pointer (the held item when one is)"},
  };
  const int legendLine = 13, pad = 4;
  const int legendH = pad * 2 + legendLine * int(parts.size() + 1);
  Image out1(g->Width, g->Height + legendH);
  out1.Fill(Color{16, 14, 20, 255});
  out1.DrawImage(frame, Geo{});
  for (const part& p : parts) {
    if (p.r.W > 0) out1.StrokeRect(p.r.X, p.r.Y, p.r.W, p.r.H, 1, p.c);
  }
  // The status line's text runs into the bars below it, so it is bracketed left and right.
  const int tw = TextWidth(g->HoverHint());
  const int tx = (g->Width - tw) / 2;
  out1.FillRect(tx - 3, 143, 1, 11, parts[1].c);
  out1.FillRect(tx + tw + 2, 143, 1, 11, parts[1].c);
  int y = g->Height + pad;
  for (const part& p : parts) {
    out1.FillRect(4, y + 2, 9, 9, p.c);
    drawText(out1, p.label, 18, y - 2, kInk);
    y += legendLine;
  }
  drawText(out1, "a dialog opens its box over the bars: (0,140) 320x60", 4, y - 2, kInk);

  const int s = 3;
  Image out(out1.Width() * s, out1.Height() * s);
  out.DrawImage(out1, Geo{.ScaleX = s, .ScaleY = s});
  if (auto err = WritePng(out, argv[1])) {
    std::fprintf(stderr, "%s\n", err->Text().c_str());
    return 1;
  }
  return 0;
}
