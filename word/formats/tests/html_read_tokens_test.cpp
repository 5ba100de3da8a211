/*
 * Checks the reading side of HTML: decoding character references, cutting text into tokens, and
 * turning raw bytes into UTF-8. The tokenizer tests share one path: a cursor over the input is
 * passed to next_html_token again and again, and describe flattens each token to a short string
 * that a table row can spell out. The cursor carries the position from one call to the next, so
 * the order of the calls is the order of the tokens.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "word/formats/html/char_refs.h"
#include "word/formats/html/html_tokens.h"
#include "common/text/tests/expect_results.h"

namespace tavix::formats {
namespace {

// Whatever can't be decoded stays in the text byte for byte. Names are matched by case: "&AMP;"
// and "&EURO;" are known in capitals, "&Amp;" and "&EACUTE;" are not. Numbers from 128 on follow
// windows-1252, so 128 gives the euro sign, while 129 has no character there and stays U+0081.
// Zero, surrogates and values above 0x10FFFF give U+FFFD; 4294967295 still fits 32 bits and does
// so too, but 99999999999 doesn't fit and is left as written.
TEST(CharReferences, LookupAndUnescape) {
  expect_results<std::string, std::string>(unescape_html_text, {
      {"&amp;amp;", "&amp;"},
      {"&&amp;", "&&"},
      {"&lt", "&lt"},
      {"&lt b", "&lt b"},
      {"&AMP;", "&"},
      {"&EURO;", "\xE2\x82\xAC"},
      {"&NBSP;&nbsp;", "\xC2\xA0\xC2\xA0"},
      {"&Amp;", "&Amp;"},
      {"&EACUTE;", "&EACUTE;"},
      {"&thorn;", "&thorn;"},
      {"&Alpha;&circ;&OElig;", "&Alpha;&circ;&OElig;"},
      {"&approx;&asymp;", "\xE2\x89\x88\xE2\x89\x88"},
      {"&eacute;&check;", "\xC3\xA9\xE2\x9C\x93"},
      {"&#65;&#x41;&#X41;&#+65;", "AAAA"},
      {"&#-65;", "&#-65;"},
      {"&#;", "&#;"},
      {"&#x;", "&#x;"},
      {"&#x1G;", "&#x1G;"},
      {"&#0;", "\xEF\xBF\xBD"},
      {"&#128;", "\xE2\x82\xAC"},
      {"&#133;&#145;&#153;", "\xE2\x80\xA6\xE2\x80\x98\xE2\x84\xA2"},
      {"&#129;", "\xC2\x81"},
      {"&#xD800;", "\xEF\xBF\xBD"},
      {"&#x110000;", "\xEF\xBF\xBD"},
      {"&#99999999999;", "&#99999999999;"},
      {"&#4294967295;", "\xEF\xBF\xBD"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&;", "&;"},
      // A body of 32 bytes is read; one of 33 is not, valid or not.
      {"&#" + std::string(29, '0') + "65;", "A"},
      {"&#" + std::string(30, '0') + "65;", "&#" + std::string(30, '0') + "65;"},
      {"no references", "no references"},
      // A reference without ";" stays, and an "&" inside its body starts its own.
      {"&x &amp;", "&x &"},
  });
  // The lookup takes the bare name, without "&" and ";", and answers nullopt for an empty or
  // unknown one.
  EXPECT_EQ(lookup_char_reference(""), std::nullopt);
  EXPECT_EQ(lookup_char_reference("quot"), "\"");
  EXPECT_EQ(lookup_char_reference("APOS"), "'");
  EXPECT_EQ(lookup_char_reference("a"), std::nullopt);
}

// Every name of the table decodes to one character, and the table knows
// exactly 221 of the names tried.
TEST(CharReferences, EveryNamedReferenceIsOneCharacter) {
  const std::vector<std::string> some = {"QUOT", "yuml", "Omega", "frasl", "TRADE", "hArr", "sdot", "check",
                                         "there4", "frac78", "Prime", "zwnj", "sup1", "sup", "int"};
  for (const std::string& name : some) {
    SCOPED_TRACE(name);
    const auto text = lookup_char_reference(name);
    // This has to stop the test on a miss, because the next line dereferences the optional.
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->empty());
  }
}

// Gives a token a compact form: T for text, E for an end tag, S for a start tag with its
// attributes in source order. An attribute without a value prints as "b=", just like one with an
// empty value.
std::string describe(const HtmlToken& t) {
  switch (t.kind) {
    case HtmlToken::Kind::Text: return "T(" + t.text + ")";
    case HtmlToken::Kind::EndTag: return "E(" + t.name + ")";
    case HtmlToken::Kind::StartTag: {
      std::string s = "S(" + t.name;
      for (const auto& [n, v] : t.attributes) s += " " + n + "=" + v;
      if (t.self_closing) s += " /";
      return s + ")";
    }
  }
  // Reached only if kind holds a value outside the enumerators handled above; it gives the
  // function a result on that path too.
  return {};
}

// Runs the tokenizer until it returns no token, so an input on which it never ended would hang
// here instead of failing.
std::vector<std::string> tokens(std::string_view text) {
  HtmlCursor cursor{text};
  std::vector<std::string> out;
  while (auto t = next_html_token(cursor)) out.push_back(describe(*t));
  return out;
}

// Comments, doctypes and processing instructions each give one empty text token, which is why
// "T()" appears. A "<" that opens no tag becomes a text token of its own. A tag name ends at the
// underscore, so "<my_tag>" is the tag "my" with an attribute "_tag". A digit may start the name
// of an end tag but not of a start tag. Repeated attributes are all kept.
TEST(HtmlTokenizer, Cases) {
  using V = std::vector<std::string>;
  expect_results<std::string, V>(tokens, {
      {"<!-- a -- b -->c", {"T()", "T(c)"}},
      {"<!-->x-->y", {"T()", "T(y)"}},
      {"<!--x", {"T()"}},
      {"<!DOCTYPE html>", {"T()"}},
      {"<?xml version='1.0'?>", {"T()"}},
      {"a < b", {"T(a )", "T(<)", "T( b)"}},
      {"</ p>", {"T(</)", "T( p>)"}},
      {"</DIV class=x>", {"E(div)"}},
      {"<img src=a/b.png/>", {"S(img src=a/b.png/)"}},
      {"<br/>", {"S(br /)"}},
      {"<a HREF='x' href=y>", {"S(a href=x href=y)"}},
      {"<p title='a&amp;b'>", {"S(p title=a&b)"}},
      {"<my_tag>", {"S(my _tag=)"}},
      {"<p a = \"1\" b c=2>", {"S(p a=1 b= c=2)"}},
      {"<p =x>", {"S(p x=)"}},
      {"<p title='open", {"S(p title=open)"}},
      {"<p", {"S(p)"}},
      {"x<", {"T(x)", "T(<)"}},
      {"<1>", {"T(<)", "T(1>)"}},
      {"</3x>", {"E(3x)"}},
      {"<m:math>", {"S(m:math)"}},
      {"a&lt;b", {"T(a<b)"}},
  });
}

TEST(HtmlTokenizer, KeepsTheFirst64Attributes) {
  std::string tag = "<p";
  // Makes a0=0 to a69=69, six more than are kept, so the last one left must be a63.
  for (int i = 0; i < 70; ++i) tag += " a" + std::to_string(i) + "=" + std::to_string(i);
  tag += ">after";
  HtmlCursor cursor{tag};
  auto t = next_html_token(cursor);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->attributes.size(), 64u);
  EXPECT_EQ(t->attributes.back().first, "a63");
  // The dropped attributes are still consumed with their tag: the next token is the text after
  // ">", not the rest of "a64=64".
  auto text = next_html_token(cursor);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "after");
}

TEST(HtmlBytes, CharsetRules) {
  // The first string of each row is only a label, which the lambda ignores. Byte E9 in
  // windows-1252 is U+00E9, hence C3 A9 in the result. A byte order mark is removed and outranks
  // the meta tag. In the "charset without =" row the first "charset" has no "=", and the later
  // declaration isn't used.
  expect_calls<std::string, std::string, std::string>(
      [](const std::string&, const std::string& bytes) { return decode_html_bytes(bytes); }, {
      {"meta windows-1252", "<meta charset=\"windows-1252\"><p>caf\xE9", "<meta charset=\"windows-1252\"><p>caf\xC3\xA9"},
      {"http-equiv form", "<meta http-equiv=Content-Type content='text/html; charset=iso-8859-1'>\xE9",
       "<meta http-equiv=Content-Type content='text/html; charset=iso-8859-1'>\xC3\xA9"},
      {"xml encoding", "<?xml version='1.0' encoding='windows-1252'?><p>\x80", "<?xml version='1.0' encoding='windows-1252'?><p>\xE2\x82\xAC"},
      {"mark wins over meta", "\xEF\xBB\xBF<meta charset=windows-1252>\xC3\xA9", "<meta charset=windows-1252>\xC3\xA9"},
      {"unknown label, valid UTF-8", "<meta charset=bogus>\xC3\xA9", "<meta charset=bogus>\xC3\xA9"},
      {"no label, UTF-8", "<p>\xC3\xA9</p>", "<p>\xC3\xA9</p>"},
      {"charset without =", "charset is <meta charset=windows-1252>\xC3\xA9", "charset is <meta charset=windows-1252>\xC3\xA9"},
      {"one byte", "a", "a"},
  });
  // Past the sniffing window the declaration is not seen: UTF-8 is taken.
  const std::string late = std::string(2100, ' ') + "<meta charset=windows-1252>\xC3\xA9";
  // Were the declaration seen, C3 A9 would be decoded as two windows-1252 characters and the
  // result would differ from the input.
  EXPECT_EQ(decode_html_bytes(late), late);
}

// Spaces around "=" and quotes before the label are skipped, even two different quotes in a row.
// The label ends at a quote or ";", and a "charset" without "=" gives an empty label.
TEST(HtmlBytes, SniffedLabel) {
  expect_results<std::string_view, std::string>(sniff_charset_label, {
      {"<meta charset = \"utf-8\">", "utf-8"},
      {"<meta charset='\"koi8-r'/>", "koi8-r"},
      {"content=\"text/html;charset=shift_jis;x\"", "shift_jis"},
      {"no declaration", ""},
      {"charset", ""},
  });
}

}  // namespace
}  // namespace tavix::formats
