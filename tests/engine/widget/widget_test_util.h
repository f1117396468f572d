// Helpers for the widget tests: language scopes, drawing a widget alone, image comparison.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/i18n/text.h"
#include "engine/model/widget.h"
#include "platform/gfx/image.h"
#include "support/game_fixture.h"

namespace tolvane {

// Readable failure messages for geometry.
inline void PrintTo(const Rectangle& r, std::ostream* os) {
  *os << "(" << r.X << ", " << r.Y << ", " << r.W << ", " << r.H << ")";
}
inline void PrintTo(const Point& p, std::ostream* os) {
  *os << "(" << p.X << ", " << p.Y << ")";
}

}  // namespace tolvane

namespace tolvane::widgettest {

// Sets the process-wide language for a scope.
class LangScope {
 public:
  explicit LangScope(const std::string& lang, const std::string& fallback = "")
      : old_(Lang), oldFallback_(Fallback) {
    Lang = lang;
    Fallback = fallback;
  }
  ~LangScope() {
    Lang = old_;
    Fallback = oldFallback_;
  }
  LangScope(const LangScope&) = delete;
  LangScope& operator=(const LangScope&) = delete;

 private:
  std::string old_, oldFallback_;
};

// The registered widget of that name as its record type (fails the test when it is not one).
template <class T>
T& WidgetAs(Game& g, const std::string& name) {
  T* w = dynamic_cast<T*>(g.WidgetManager->MustRef(name).get());
  EXPECT_NE(w, nullptr) << name;
  return *w;
}

// The widget drawn alone onto a transparent screen.
template <class W>
Image DrawAlone(Game& g, W& w) {
  Image img(g.Width, g.Height);
  UICtx ctx{.Game = &g, .DT = 1.0 / 60.0};
  w.Draw(img, ctx);
  return img;
}

// What the given drawing calls paint onto a transparent screen.
inline Image Painted(const Game& g, const std::function<void(Image&)>& paint) {
  Image img(g.Width, g.Height);
  paint(img);
  return img;
}

inline int CountDifferences(const Image& a, const Image& b, std::string* first = nullptr) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.At(x, y) == b.At(x, y)) continue;
      if (n++ == 0 && first) {
        *first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + a.At(x, y).Hex() +
                 " vs " + b.At(x, y).Hex();
      }
    }
  }
  return n;
}

// Pixel-for-pixel equality, reporting the first difference.
inline ::testing::AssertionResult SameImage(const Image& a, const Image& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) {
    return ::testing::AssertionFailure() << "sizes differ";
  }
  std::string first;
  int n = CountDifferences(a, b, &first);
  if (n == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << n << " pixels differ, first at " << first;
}

inline bool Blank(const Image& img) {
  return CountDifferences(img, Image(img.Width(), img.Height())) == 0;
}

inline UICtx Ui(Game& g) {
  return UICtx{.Game = &g, .DT = 1.0 / 60.0};
}

// Puts a picture straight into the image cache under an asset name, as if it had loaded.
inline void CachePicture(Game& g, const std::string& asset, const Image& img) {
  g.rt().draw.loaded->images.insert_or_assign(asset, img);
}

// A w x h picture of one opaque colour.
inline Image Solid(int w, int h, Color c) {
  Image img(w, h);
  img.Fill(c);
  return img;
}

}  // namespace tolvane::widgettest
