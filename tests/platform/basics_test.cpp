// Colours, error values and key names.
#include <gtest/gtest.h>

#include "platform/gfx/color.h"
#include "platform/sys/error.h"
#include "platform/window/key.h"

namespace tolvane {
namespace {

TEST(ColorTest, ParsesAndPrintsHex) {
  EXPECT_EQ(Color::Parse("ff8000c8"), (Color{255, 128, 0, 200}));
  EXPECT_EQ(Color::Parse("FFaB0001"), (Color{255, 171, 0, 1}));
  EXPECT_EQ((Color{255, 171, 0, 1}).Hex(), "ffab0001");
  EXPECT_EQ(Color{}.Hex(), "00000000");
  // The last three are eight characters long like a good value, so it is the wrong character and
  // not the length that refuses them.
  for (const char* bad : {"", "ff8000", "ff8000c80", "gg8000c8", "#ff8000c", " f8000c8"}) {
    EXPECT_FALSE(Color::Parse(bad).has_value()) << bad;
  }
}

// Is follows the chain of wrapped causes and compares identity, not text: other reads the same as
// base but does not match. A copy keeps the identity of its source.
TEST(ErrorTest, WrappingKeepsTheIdentityAtAnyDepth) {
  const Error base("tolvane: unknown scene");
  const Error other("tolvane: unknown scene");  // same text, different value
  const Error once("validate: kitchen: tolvane: unknown scene", base);
  // Wrapping adds no text by itself; the message names the cause because once.Text() is put into
  // it here.
  const Error twice("run: " + once.Text(), once);
  EXPECT_TRUE(Is(twice, base));
  EXPECT_TRUE(Is(twice, once));
  EXPECT_FALSE(Is(twice, other));
  EXPECT_FALSE(Is(base, once));
  const Error copy = base;
  EXPECT_TRUE(Is(copy, base));
  EXPECT_FALSE(Is(std::optional<Error>(), base));
  EXPECT_EQ(twice.Text(), "run: validate: kitchen: tolvane: unknown scene");
  Result<int> r = Error("x", base);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.error().Is(base));
  Result<int> v = 5;
  EXPECT_EQ(*v, 5);
}

TEST(KeyTest, NamesRoundTripAndZeroIsA) {
  EXPECT_EQ(static_cast<int>(Key::A), 0);
  EXPECT_STREQ(KeyName(Key{}), "A");
  // Needs the key values to run without gaps from 0 to Unknown, each with a distinct name;
  // otherwise two values would come back as one.
  for (int i = 0; i <= static_cast<int>(Key::Unknown); i++) {
    EXPECT_EQ(KeyFromName(KeyName(static_cast<Key>(i))), static_cast<Key>(i)) << i;
  }
  EXPECT_STREQ(KeyName(Key::F5), "F5");
  EXPECT_STREQ(KeyName(Key::KPEnter), "KPEnter");
  EXPECT_STREQ(KeyName(Key::Digit0), "Digit0");
  EXPECT_STREQ(KeyName(static_cast<Key>(999)), "Unknown");
  EXPECT_EQ(KeyFromName("f5"), Key::Unknown);
  EXPECT_EQ(KeyFromName(nullptr), Key::Unknown);
}

}  // namespace
}  // namespace tolvane
