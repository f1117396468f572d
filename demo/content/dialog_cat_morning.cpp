#include "demo/content/setup.h"

namespace bogrevar {

using namespace tolvane;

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
                        .Actions = {SetFlag("promised_coffee"), EndDialog()}},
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
