// A compact text form of equation trees for the tests: runs as 'text'
// (with ":p" for a plain style, ":b" bold, ...), structures as name(lists),
// lists as [a,b], absent characters as "-".
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "word/doc/detail/math_text.h"
#include "word/doc/math.h"

namespace tavix::word::testing_dump {

// An absent character still prints something, so a dump tells a missing bracket from one that is
// there.
inline std::string ch(std::optional<char32_t> c) {
  if (!c) return "-";
  std::string s;
  detail::math_append(s, *c);
  return s;
}

// Declared ahead because nodes hold lists and lists hold nodes: dump_node and dump call each other
// down to the leaves.
inline std::string dump(const MList& l);

// Tries one node type after another; run() and as() give null when the node is of another type. A
// run's color and brk are not printed, so two trees that differ only there dump alike, and a test
// that cares must check those fields itself.
inline std::string dump_node(const MNode& n) {
  std::string o;
  if (const auto* r = n.run()) {
    o = "'" + r->text + "'";
    // Only the first letter of the style name is kept, so a plain "sin" reads 'sin':p.
    if (r->sty) o += std::string(":") + std::string(math_sty_name(*r->sty)).substr(0, 1);
    if (r->scr != MathScr::roman) o += "~" + std::string(math_scr_name(r->scr));
    if (r->nor) o += "!nor";
    if (r->lit) o += "!lit";
    return o;
  }
  if (const auto* x = n.as<MNode::Frac>())
    return "frac:" + std::string(frac_kind_name(x->kind)) + "(" + dump(x->num) + "," + dump(x->den) + ")";
  // Empty arguments keep their place, so a lone exponent reads script:sup(['c'],[],['2']).
  if (const auto* x = n.as<MNode::Script>())
    return "script:" + std::string(script_kind_name(x->kind)) + "(" + dump(x->base) + "," + dump(x->sub) + "," +
           dump(x->sup) + ")";
  // The degree is printed even when hidden, which lets tests see whether an edit kept or dropped
  // it.
  if (const auto* x = n.as<MNode::Rad>())
    return std::string("rad") + (x->deg_hide ? ":hide" : "") + "(" + dump(x->deg) + "," + dump(x->e) + ")";
  if (const auto* x = n.as<MNode::Nary>()) {
    o = "nary:" + ch(x->chr);
    // Printed only when set on the node; otherwise the dump shows no limit placement.
    if (x->lim_loc) o += ":" + std::string(lim_loc_name(*x->lim_loc));
    if (x->sub_hide) o += ":nosub";
    if (x->sup_hide) o += ":nosup";
    return o + "(" + dump(x->sub) + "," + dump(x->sup) + "," + dump(x->e) + ")";
  }
  if (const auto* x = n.as<MNode::Delim>()) {
    // The separator is left out when absent, unlike the two brackets, which then print "-". With a
    // bar as separator and an empty second element the result is delim()|(['x'],[]).
    o = "delim" + ch(x->beg) + ch(x->end) + (x->sep ? ch(x->sep) : "") + "(";
    for (std::size_t i = 0; i < x->elems.size(); ++i) o += (i ? "," : "") + dump(x->elems[i]);
    return o + ")";
  }
  if (const auto* x = n.as<MNode::Func>()) return "func(" + dump(x->name) + "," + dump(x->e) + ")";
  if (const auto* x = n.as<MNode::Lim>())
    return std::string("lim:") + (x->upper ? "up" : "low") + "(" + dump(x->e) + "," + dump(x->lim) + ")";
  if (const auto* x = n.as<MNode::Acc>()) return "acc" + ch(x->chr) + "(" + dump(x->e) + ")";
  if (const auto* x = n.as<MNode::Bar>()) return std::string("bar:") + (x->top ? "top" : "bot") + "(" + dump(x->e) + ")";
  if (const auto* x = n.as<MNode::BorderBox>()) return "borderBox(" + dump(x->e) + ")";
  if (const auto* x = n.as<MNode::Boxed>()) return "boxed(" + dump(x->e) + ")";
  if (const auto* x = n.as<MNode::GroupChr>())
    return "groupChr" + ch(x->chr) + (x->top ? ":top" : ":bot") + "(" + dump(x->e) + ")";
  if (const auto* x = n.as<MNode::EqArr>()) {
    o = "eqArr(";
    for (std::size_t i = 0; i < x->rows.size(); ++i) o += (i ? "," : "") + dump(x->rows[i]);
    return o + ")";
  }
  if (const auto* x = n.as<MNode::Matrix>()) {
    o = "matrix(";
    for (std::size_t i = 0; i < x->rows.size(); ++i) {
      // Each row gets its own braces because rows may differ in length, as in
      // matrix({['a'],['b']},{['d']}).
      o += i ? ",{" : "{";
      for (std::size_t j = 0; j < x->rows[i].size(); ++j) o += (j ? "," : "") + dump(x->rows[i][j]);
      o += "}";
    }
    if (!x->col_jc.empty()) {
      o += ":";
      // One letter per column, the first of the alignment's name, and nothing at all when no
      // alignment is stored.
      for (auto c : x->col_jc) o += std::string(col_jc_name(c)).substr(0, 1);
    }
    return o + ")";
  }
  if (const auto* x = n.as<MNode::Phant>()) return std::string("phant") + (x->show ? ":show" : "") + "(" + dump(x->e) + ")";
  // Reached by a node type that none of the branches above handles.
  return "?";
}

// Neighbouring runs stay separate entries, so ['a','b'] and ['ab'] differ and a missed merge shows
// up.
inline std::string dump(const MList& l) {
  std::string o = "[";
  for (std::size_t i = 0; i < l.size(); ++i) o += (i ? "," : "") + dump_node(l[i]);
  return o + "]";
}

// A tree, named for a failure, and the text a writer gives for it.
struct WrittenCase {
  const char* name;
  MList in;
  const char* text;
};

// `write(tree)` gives each case's text.
template <class Write>
void expect_written(const Write& write, std::initializer_list<WrittenCase> cases) {
  // EXPECT_EQ does not stop the loop, so one failing case does not hide the later ones.
  for (const WrittenCase& c : cases) EXPECT_EQ(write(c.in), c.text) << c.name;
}

// Reading each text, writing the tree and reading what was written gives
// the same tree again.
template <class Read, class Write>
void expect_round_trips(const Read& read, const Write& write, std::initializer_list<const char*> texts) {
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    const MList first = read(t);
    const std::string written = write(first);
    // Trees are compared, not texts, because the writer may spell the same equation differently
    // from the input.
    EXPECT_EQ(dump(read(written)), dump(first)) << "written: " << written;
  }
}

}  // namespace tavix::word::testing_dump
