// The page template's filling: a template and its filler that disagree give no page.
#include <gtest/gtest.h>

#include "Html.h"

namespace orvanel::report {
namespace {

TEST(HtmlTest, FillsEachSlotOrNothing) {
  EXPECT_EQ(FillTemplate("<p>{{a}} and {{b}}{{a}}</p>", {{"a", "1"}, {"b", "{{a}}"}}),
            "<p>1 and {{a}}1</p>");
  struct Case {
    const char* page;
    std::map<std::string, std::string> slots;
  };
  const Case disagreements[] = {
      {"<p>{{a}} {{b}}</p>", {{"a", "1"}}},              // a slot without its value
      {"<p>{{a}}</p>", {{"a", "1"}, {"b", "2"}}},         // a value without its slot
      {"<p>{{a</p>", {{"a", "1"}}},                       // a slot not closed
  };
  for (const Case& c : disagreements) EXPECT_EQ(FillTemplate(c.page, c.slots), std::nullopt) << c.page;
}

TEST(HtmlTest, EscapesWhatWouldBeMarkup) {
  EXPECT_EQ(EscapeHtml("<a href=\"x\" title='y'>&amp;</a>"),
            "&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;amp;&lt;/a&gt;");
}

}  // namespace
}  // namespace orvanel::report
