/*
 * Turns formula texts into trees of Node, prints them back and renames the calls in them. parse
 * runs a recursive-descent Parser and wraps its result in a StubTree, which callers see through
 * the FormulaTree interface. print and rename_calls cast back to StubTree, so they accept only
 * trees made here. One constant, kStub, serves both the install scope and stub_tree.
 */
#include "stub_formula_language.h"

#include <gtest/gtest.h>

#include <charconv>
#include <vector>

namespace tavix::testing {

namespace {

struct Node;
using NodePtr = std::unique_ptr<Node>;

enum class Kind { Number, Text, Name, Call, Binary, Paren };

// A Call has one kid per argument, a Binary exactly two and a Paren one; the other kinds have
// none. number has meaning only for Kind::Number.
struct Node {
  Kind kind = Kind::Number;
  double number = 0;
  std::string text;  // text, name, called name, or the operator
  std::vector<NodePtr> kids;

  NodePtr copy() const {
    auto n = std::make_unique<Node>();
    n->kind = kind;
    n->number = number;
    n->text = text;
    for (const auto& k : kids) n->kids.push_back(k->copy());
    return n;
  }
  // Compares structure, not value: "(1)" and "1" differ because the Paren is a node of its own.
  bool same(const Node& o) const {
    if (kind != o.kind || text != o.text || kids.size() != o.kids.size()) return false;
    if (kind == Kind::Number && !(number == o.number)) return false;
    for (std::size_t i = 0; i < kids.size(); ++i) {
      if (!kids[i]->same(*o.kids[i])) return false;
    }
    return true;
  }
};

class StubTree final : public FormulaTree {
public:
  explicit StubTree(NodePtr r) : root(std::move(r)) {}
  std::unique_ptr<FormulaTree> clone() const override { return std::make_unique<StubTree>(root->copy()); }
  // A tree of another FormulaTree class makes the cast give null, which counts as unequal.
  bool equals(const FormulaTree& other) const override {
    const auto* o = dynamic_cast<const StubTree*>(&other);
    return o && root->same(*o->root);
  }
  NodePtr root;
};

// The methods share one position, i_, and each leaves it just past what it consumed. The text is
// viewed, not copied, so it must outlive run(); the nodes own their strings.
class Parser {
public:
  explicit Parser(std::string_view s) : s_(s) {}

  // formula() stops quietly at what it cannot use, so leftovers are caught here: "1 2" fails with
  // "unexpected character at 2".
  std::expected<NodePtr, std::string> run() {
    auto n = formula();
    if (!n) return n;
    blanks();
    if (i_ != s_.size()) return fail("unexpected character");
    return n;
  }

private:
  std::unexpected<std::string> fail(const char* what) const {
    return std::unexpected(std::string(what) + " at " + std::to_string(i_));
  }
  void blanks() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  static bool name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
  static bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9') || c == '.'; }

  // Folds to the left: "1-2*3" becomes (1-2)*3, each finished Binary turning into the left operand
  // of the next.
  std::expected<NodePtr, std::string> formula() {
    auto left = term();
    if (!left) return left;
    for (;;) {
      blanks();
      // Any other character is left unread for the caller, which may be waiting for ")" or ",".
      if (i_ == s_.size() || std::string_view("+-*/&").find(s_[i_]) == std::string_view::npos) return left;
      auto n = std::make_unique<Node>();
      n->kind = Kind::Binary;
      n->text = std::string(1, s_[i_++]);
      auto right = term();
      if (!right) return right;
      n->kids.push_back(std::move(*left));
      n->kids.push_back(std::move(*right));
      left = std::move(n);
    }
  }

  std::expected<NodePtr, std::string> term() {
    blanks();
    if (i_ == s_.size()) return fail("missing operand");
    auto n = std::make_unique<Node>();
    const char c = s_[i_];
    if (c >= '0' && c <= '9') {
      const char* end = s_.data() + s_.size();
      // Reads the longest number it can and leaves the rest, so "2x" gives 2 and run() then
      // rejects the x. A sign never gets here: "-1" fails as an unexpected character.
      auto [p, ec] = std::from_chars(s_.data() + i_, end, n->number);
      if (ec != std::errc()) return fail("bad number");
      i_ = static_cast<std::size_t>(p - s_.data());
      return n;
    }
    if (c == '"') {
      // There is no escape, so a text cannot contain a quote.
      const std::size_t close = s_.find('"', i_ + 1);
      if (close == std::string_view::npos) return fail("unclosed text");
      n->kind = Kind::Text;
      n->text = std::string(s_.substr(i_ + 1, close - i_ - 1));
      i_ = close + 1;
      return n;
    }
    if (c == '(') {
      ++i_;
      auto inner = formula();
      if (!inner) return inner;
      blanks();
      if (i_ == s_.size() || s_[i_] != ')') return fail("expected )");
      ++i_;
      // The parentheses stay in the tree because print_node adds none for a Binary; without them
      // "1-(2-3)" would print as "1-2-3".
      n->kind = Kind::Paren;
      n->kids.push_back(std::move(*inner));
      return n;
    }
    if (!name_start(c)) return fail("unexpected character");
    const std::size_t start = i_;
    while (i_ < s_.size() && name_char(s_[i_])) ++i_;
    n->text = std::string(s_.substr(start, i_ - start));
    blanks();
    if (i_ == s_.size() || s_[i_] != '(') {
      n->kind = Kind::Name;
      return n;
    }
    ++i_;
    n->kind = Kind::Call;
    blanks();
    // An empty list is accepted only here. In the loop a comma must be followed by a formula, so
    // "f(1,)" fails.
    if (i_ < s_.size() && s_[i_] == ')') {
      ++i_;
      return n;
    }
    for (;;) {
      auto arg = formula();
      if (!arg) return arg;
      n->kids.push_back(std::move(*arg));
      blanks();
      if (i_ == s_.size()) return fail("expected )");
      if (s_[i_] == ')') {
        ++i_;
        return n;
      }
      if (s_[i_] != ',') return fail("expected , or )");
      ++i_;
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

void print_node(const Node& n, std::string& out) {
  switch (n.kind) {
    case Kind::Number: {
      // The shortest form of a double takes at most 24 characters, so the buffer is large enough
      // and ec needs no check.
      char buf[32];
      auto [p, ec] = std::to_chars(buf, buf + sizeof buf, n.number);
      out.append(buf, p);
      break;
    }
    case Kind::Text: out += '"' + n.text + '"'; break;
    case Kind::Name: out += n.text; break;
    case Kind::Call:
      out += n.text + "(";
      for (std::size_t i = 0; i < n.kids.size(); ++i) {
        if (i) out += ',';
        print_node(*n.kids[i], out);
      }
      out += ')';
      break;
    case Kind::Binary:
      print_node(*n.kids[0], out);
      out += n.text;
      print_node(*n.kids[1], out);
      break;
    case Kind::Paren:
      out += '(';
      print_node(*n.kids[0], out);
      out += ')';
      break;
  }
}

// Kids come first, so nested calls are renamed too. A Name node is left alone even if it spells
// the same as a call, and an empty result from the rule keeps the old name.
void rename_node(Node& n, const CallRenameRule& rule) {
  for (auto& k : n.kids) rename_node(*k, rule);
  if (n.kind != Kind::Call) return;
  if (auto name = rule(n.text)) n.text = std::move(*name);
}

}  // namespace

std::expected<std::unique_ptr<FormulaTree>, std::string> StubFormulaLanguage::parse(std::string_view text) const {
  auto root = Parser(text).run();
  if (!root) return std::unexpected(root.error());
  return std::make_unique<StubTree>(std::move(*root));
}

std::string StubFormulaLanguage::print(const FormulaTree& tree) const {
  std::string out;
  print_node(*static_cast<const StubTree&>(tree).root, out);
  return out;
}

// Edits the tree in place and hands the same object back; null passes through.
std::unique_ptr<FormulaTree> StubFormulaLanguage::rename_calls(std::unique_ptr<FormulaTree> tree,
                                                               const CallRenameRule& rule) const {
  if (tree) rename_node(*static_cast<StubTree&>(*tree).root, rule);
  return tree;
}

namespace {
const StubFormulaLanguage kStub;
}

// The initializer reads the old language before the body replaces it. Nested scopes must end in
// reverse order, as local objects do.
StubLanguageScope::StubLanguageScope() : previous_(formula_language()) { install_formula_language(&kStub); }
StubLanguageScope::~StubLanguageScope() { install_formula_language(previous_); }

// A text that does not parse is recorded as a failed expectation and gives null; the calling test
// carries on.
std::unique_ptr<FormulaTree> stub_tree(std::string_view text) {
  auto t = kStub.parse(text);
  EXPECT_TRUE(t.has_value()) << text;
  return t ? std::move(*t) : nullptr;
}

}  // namespace tavix::testing
