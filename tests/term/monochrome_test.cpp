// The looks of the program's attributes on a terminal without colours: every
// pair the program tells apart by colour alone looks different.
#include "term/monochrome.h"

#include <gtest/gtest.h>

namespace gzt {
namespace {

struct Pair {
  TextAttr a, b;
  const char* what;
};

const Pair kMustDiffer[] = {
    {0x74, 0x1F, "highlighted menu item / menu item"},
    {0x1E, 0x1F, "hot letter / menu item"},
    {0x1E, 0x74, "hot letter / highlighted menu item"},
    {0x74, 0x13, "highlighted headline / headline"},
    {0x1E, 0x13, "directory / file in the file picker"},
    {0x74, 0x1E, "highlighted entry / directory"},
    {0x4F, 0x13, "title or editor status / frame"},
    {0x74, 0x1F, "marked block / editor text"},
    {0x4F, 0x1F, "control character / editor text"},
    {0x0E, 0x00, "row-1 message / blank row"},
    {0x70, 0x0F, "Setup field / prompt (the monochrome form colours)"},
};

TEST(Monochrome, ThePairsTheProgramTellsApartByColourLookDifferent) {
  for (const Pair& p : kMustDiffer)
    EXPECT_NE(MonoLookOf(p.a), MonoLookOf(p.b)) << p.what;
}

TEST(Monochrome, WindowsStayPlainAndTheShadowIsNoBar) {
  for (TextAttr a : {TextAttr{0x07}, TextAttr{0x13}, TextAttr{0x1F}, TextAttr{0x39}, TextAttr{0x19}, TextAttr{0x00}})
    EXPECT_EQ(MonoLookOf(a), MonoLook{}) << int(a);
  EXPECT_TRUE(MonoLookOf(0x74).reverse);
  EXPECT_TRUE(MonoLookOf(0x1E).bold);
  EXPECT_TRUE(MonoLookOf(0x9F).blink);
}

TEST(Monochrome, EachLookIsAnAttributeTheMonochromePenShowsSo) {
  // The pen of a terminal without colours: any background reverse, a bright
  // foreground bold, bit 7 blink.
  for (int a = 0; a < 256; ++a) {
    const MonoLook look = MonoLookOf(static_cast<TextAttr>(a));
    const TextAttr m = MonoAttr(static_cast<TextAttr>(a));
    EXPECT_EQ(((m >> 4) & 7) != 0, look.reverse) << a;
    EXPECT_EQ((m & 8) != 0, look.bold) << a;
    EXPECT_EQ((m & 0x80) != 0, look.blink) << a;
  }
  Screen s;
  s.Write(1, 1, "ab", 0x74);
  ToMonochrome(s);
  EXPECT_EQ(s.At(1, 1), (Cell{'a', MonoAttr(0x74)}));
  EXPECT_EQ(s.At(2, 1).ch, 'b');
}

}  // namespace
}  // namespace gzt
