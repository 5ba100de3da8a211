#include <gtest/gtest.h>

#include <string>

#include "word/formats/data_uri.h"
#include "word/formats/markdown/markdown_reader.h"
#include "common/text/tests/expect_results.h"

namespace tavix::formats {
namespace {

// Runs as text, formatted ones in braces with their flags: "{bi:x}" bold
// italic, "{s:x}" strike, "{c:x}" code, "{u:x}" underlined, "{^:x}"
// superscript, "{_:x}" subscript, "{>u:x}" linked to u; pictures as
// "<pic alt>", bookmarks as "#name".
std::string describe(const FlowInlines& inlines) {
  std::string out;
  for (const FlowInline& inl : inlines) {
    if (const auto* t = std::get_if<FlowText>(&inl)) {
      const FlowFormat& f = t->format;
      std::string flags;
      if (f.bold) flags += 'b';
      if (f.italic) flags += 'i';
      if (f.strike) flags += 's';
      if (f.code) flags += 'c';
      if (f.underline) flags += 'u';
      if (f.superscript) flags += '^';
      if (f.subscript) flags += '_';
      if (f.link) flags += ">" + *f.link;
      out += flags.empty() ? t->text : "{" + flags + ":" + t->text + "}";
    } else if (const auto* p = std::get_if<FlowPicture>(&inl)) {
      out += "<pic " + p->alt + ">";
    } else if (const auto* b = std::get_if<FlowBookmark>(&inl)) {
      out += "#" + b->name;
    }
  }
  return out;
}

std::string inl(std::string_view text) { return describe(read_markdown_inlines(text, FlowFormat{}, 0)); }

// What pandoc writes for the formats Markdown has no syntax of its own
// for: a bracketed span with the class "underline", "^...^" superscript
// and "~...~" subscript (a text without white space between single
// marks). A span's other attributes go; what is no attribute block, and
// marks around white space or nothing, stay as they are.
TEST(MarkdownInline, PandocSpansAndScripts) {
  expect_results<std::string, std::string>(inl, {
      {"[sottolineato]{.underline}", "{u:sottolineato}"},
      {"a [**b** c]{.underline} d", "a {bu:b}{u: c} d"},
      {"[x]{#id .smallcaps lang=it}", "x"},
      {"[x]{.mark .underline}", "{u:x}"},
      {"[x]{not attributes}", "[x]{not attributes}"},
      {"[x]{.underline", "[x]{.underline"},
      {"[t](u){.underline}", "{>u:t}{.underline}"},
      {"x^2^ e H~2~O", "x{^:2} e H{_:2}O"},
      {"E = mc^2^.", "E = mc{^:2}."},
      {"a^b c^", "a^b c^"},
      {"^^", "^^"},
      {"2^10", "2^10"},
      {"x^*i*^", "x{i^:i}"},
      {"~~barrato~~ e ~a b~", "{s:barrato} e ~a b~"},
      {"a\\^b^", "a^b^"},
  });
}

TEST(MarkdownInline, WorkedExamples) {
  expect_results<std::string, std::string>(inl, {
      {"*a*", "{i:a}"},
      {"**a**", "{b:a}"},
      {"***a***", "{bi:a}"},
      {"~~a~~", "{s:a}"},
      {"~a~", "{_:a}"},  // pandoc's subscript
      {"~~~a~~~", "~~~a~~~"},
      {"*a**", "{i:a}*"},
      {"**a*", "*{i:a}"},
      {"foo_bar_", "foo_bar_"},
      {"foo*bar*", "foo{i:bar}"},
      {"_a_ and __b__", "{i:a} and {b:b}"},
      {"*a _b* c_", "{i:a _b} c_"},
      {"`a``b`", "{c:a``b}"},
      {"`` ` ``", "{c:`}"},
      {"` a `", "{c:a}"},
      {"`  `", "{c:  }"},
      {"`a\nb`", "{c:a b}"},
      {"`open", "`open"},
      {"`*not em*`", "{c:*not em*}"},
      {"\\*a\\*", "*a*"},
      {"\\a", "\\a"},
      {"end\\", "end\\"},
      {"&amp;", "&"},
      {"&copy; &#233;", "\xC2\xA9 \xC3\xA9"},
      {"&bogus;", "&bogus;"},
      {"&" + std::string(33, 'a') + ";", "&" + std::string(33, 'a') + ";"},
      {"<https://x.org/a>", "{>https://x.org/a:https://x.org/a}"},
      {"<MAILTO:ann@x.org>", "{>MAILTO:ann@x.org:MAILTO:ann@x.org}"},
      {"<ann@x.org>", "{>mailto:ann@x.org:ann@x.org}"},
      {"<a b>", "<a b>"},
      {"<span>", "<span>"},
      {"a<br>b<BR/>c<br />d", "a\nb\nc\nd"},
      {"<a id=\"x\"></a>t", "#xt"},
      {"<a name='y'></A>", "#y"},
      {"<a href=\"u\">t</a>", "<a href=\"u\">t</a>"},
      {"[t](u \"title\")", "{>u:t}"},
      {"[t](<u v>)", "{>u v:t}"},
      {"[t](u", "[t](u"},
      {"[t][r]", "[t][r]"},
      {"[t]( u 'x' )", "{>u:t}"},
      {"[t](a(b)c)", "{>a(b)c:t}"},
      {"[t](a\\)b)", "{>a)b:t}"},
      {"[a [b](c) d](e)", "{>e:a [b](c) d}"},
      {"*[t](u)*", "{i>u:t}"},
      {"[*t*](u)", "{i>u:t}"},
      {"[x](javascript:alert(1))", "x"},
      {"![alt](photo.png)", "alt"},
      {"![a *b*](p.png)", "a b"},
      {"[`]`](u)", "{c>u:]}"},
  });
}

TEST(MarkdownInline, EmbeddedImage) {
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                         0, 0, 0, 4, 0, 0, 0, 4, 8, 2, 0, 0, 0};
  const auto inlines = read_markdown_inlines("x ![a dot](data:image/png;base64," + encode_base64(png) + ") y",
                                             FlowFormat{}, 0);
  EXPECT_EQ(describe(inlines), "x <pic a dot> y");
  const auto& picture = std::get<FlowPicture>(inlines.at(1));
  EXPECT_FLOAT_EQ(picture.width, 3.0f);
  // Bytes that are no picture give the alt text.
  EXPECT_EQ(inl("![alt](data:text/plain,hello)"), "alt");
}

TEST(MarkdownInline, HostileInputIsLinear) {
  // Each of these would be quadratic (or worse) without the indexes and
  // the budget; they finish at once and stay literal.
  const std::string backticks(1'000'000, '`');
  const std::string brackets(200'000, '[');
  std::string links;
  for (int i = 0; i < 50'000; ++i) links += "[](<";
  const std::string angles(200'000, '<');
  std::string openers;
  for (int i = 0; i < 100'000; ++i) openers += "*a_";
  std::string mixed;
  for (int i = 0; i < 50'000; ++i) mixed += "`` [x](";
  for (const std::string* text : std::initializer_list<const std::string*>{&backticks, &brackets, &links, &angles, &openers}) {
    const auto inlines = read_markdown_inlines(*text, FlowFormat{}, 0);
    EXPECT_EQ(FlowParagraph::plain_text(inlines).size(), text->size());
  }
  EXPECT_FALSE(read_markdown_inlines(mixed, FlowFormat{}, 0).empty());
  // Links nested past the depth bound stay literal inside.
  std::string nested;
  for (int i = 0; i < 40; ++i) nested += "[";
  nested += "x";
  for (int i = 0; i < 40; ++i) nested += "](u)";
  EXPECT_FALSE(read_markdown_inlines(nested, FlowFormat{}, 0).empty());
}

TEST(MarkdownInline, Helpers) {
  EXPECT_EQ(unescape_backslashes("a\\)b\\q\\\\"), "a)b\\q\\");
  expect_calls<std::string_view, std::string_view, std::optional<std::string>>(html_attribute_value, {
      {"a id=\"x\" name=y", "id", "x"},
      {"a ID='q'", "id", "q"},
      {"a name=y>", "name", "y"},
      {"a href=u", "id", std::nullopt},
      {"a id", "id", ""},
  });
}

}  // namespace
}  // namespace tavix::formats
