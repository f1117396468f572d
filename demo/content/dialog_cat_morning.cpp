/*
 * Builds the cat's morning conversation, a small tree with a start node and a side node about the
 * beans. Flags set elsewhere in the story decide what it offers: the beans question disappears
 * once cupboard_open is set.
 */
#include "demo/content/setup.h"

namespace bogrevar {

using namespace tolvane;

// The If must stay ahead of SetFlag("promised_coffee"). The first promise finds the flag unset and
// earns 10 points and 2 minutes; a repeat just ends the talk. With the flag set first, the reward
// would not come.
Dialog CatMorning() {
  return Dialog{
      .Name = "cat_morning",
      .Start = "start",
      .Nodes =
          {
              {.Name = "start",
               .Lines = {{"cat", hu("Mióóóóóóóóu. Késő van.")}},
               .Choices =
                   {
                       {.Text = hu("Mindjárt megy a kávé."),
                        .Actions = {If(Not(Flag("promised_coffee")),
                                       Seq(Progress(10, 2), SetVar("cat.state", hu("Vár")),
                                           SetVar("cat.mood", hu("Reménykedő")))),
                                    SetFlag("promised_coffee"), EndDialog()}},
                       {.Text = hu("Te etted meg a babot?"),
                        .Show = Not(Flag("cupboard_open")),
                        .Actions = {GotoNode("beans")}},
                       {.Text = hu("Hagyj békén."), .Actions = {EndDialog()}},
                   }},
              {.Name = "beans",
               .Lines = {{"cat", hu("A szekrényben van. Mindig ott szokott lenni.")}},
               .Choices = {{.Text = hu("Köszi."), .Actions = {EndDialog()}}}},
          },
  };
}

}  // namespace bogrevar
