// The property element readers and writers of the Word package: any
// elements (wrapped in a root that declares the Word namespaces) are read
// without a crash, and what a reader makes of an element, written and read
// again, writes the same text: after one pass through the model every
// element is stable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/docx_fragment.h"
#include "fuzz/fuzz_check.h"
#include "word/docx/detail/wml/content_control_xml.h"
#include "word/docx/detail/wml/omml.h"
#include "word/docx/detail/wml/paragraph_props_xml.h"
#include "word/docx/detail/wml/row_cell_props_xml.h"
#include "word/docx/detail/wml/run_props_xml.h"
#include "word/docx/detail/wml/section_props_xml.h"
#include "word/docx/detail/wml/table_props_xml.h"

using namespace tavix;

namespace {

template <class Write>
void check_stable(std::string_view name, const XmlElement& element, Write write) {
  const std::string first = write(element);
  const std::string second = write(fuzz::reparsed_element(name, first));
  fuzz::check(first == second, "properties written twice differ", first, second);
}

void exercise(const ReadContext& ctx, const XmlElement& e) {
  const std::string_view n = e.name;
  if (n == "w:pPr") {
    check_stable(n, e, [&](const XmlElement& x) {
      std::string out;
      write_para_props_children(out, read_para_props(ctx, x).para, true);
      return out;
    });
  } else if (n == "w:rPr") {
    check_stable(n, e, [&](const XmlElement& x) {
      std::string out;
      write_char_props_children(out, read_char_props(ctx, x));
      return out;
    });
  } else if (n == "w:tblPr" || n == "w:tblPrEx") {
    check_stable("w:tblPr", e, [&](const XmlElement& x) {
      std::string out;
      write_tbl_pr_children(out, read_tbl_pr(ctx, x));
      return out;
    });
  } else if (n == "w:trPr") {
    check_stable(n, e, [&](const XmlElement& x) {
      std::string out;
      write_tr_pr_children(out, read_tr_pr(x));
      return out;
    });
  } else if (n == "w:tcPr") {
    check_stable(n, e, [&](const XmlElement& x) {
      std::string out;
      write_tc_pr_children(out, read_tc_pr(ctx, x).props);
      return out;
    });
  } else if (n == "w:sectPr") {
    check_stable(n, e, [&](const XmlElement& x) {
      std::string out;
      write_sect_pr_children(out, read_sect_pr(x).props);
      return out;
    });
  } else if (n == "w:sdtPr") {
    // The kept markup (run properties, unmapped children) is copied as the
    // XML tree wrote it; its stability is the tree's, so the check compares
    // what the control maps.
    const auto mapped = [](word::ContentControl c) {
      c.rpr_xml.clear();
      c.run_props.reset();
      c.extra.clear();
      c.end_pr_xml.clear();
      return c;
    };
    const word::ContentControl first = read_sdt_pr(&e, false, &ctx);
    std::string out;
    write_sdt_start(out, mapped(first));
    out += "</w:sdtContent></w:sdt>";
    const XmlElement body = fuzz::reparsed_element("w:body", out);
    const XmlElement* sdt = body.child("w:sdt");
    fuzz::check(sdt != nullptr, "a written content control is missing", out);
    const word::ContentControl second = read_sdt_pr(sdt->child("w:sdtPr"), false, &ctx);
    fuzz::check(mapped(first) == mapped(second), "a content control read twice differs", out);
  } else if (n == "m:oMath") {
    word::Math m = read_omath(e, word::MathJc::centerGroup);
    (void)equation_uniform_color(m);
  } else if (n == "m:oMathPara") {
    (void)read_math_para_jc(e);
  } else if (n == "m:mathPr") {
    (void)read_math_props(e);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto root = parse_xml_tree(fuzz::in_namespaced_root("w:document", input));
  if (!root) return 0;
  ReadContext ctx;
  ctx.theme_colors = {{0, 0, 0}, {255, 255, 255}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
  ctx.theme_fonts.minor_latin = "Aptos";
  for (const XmlNode& node : root->children)
    if (const XmlElement* e = node.element()) exercise(ctx, *e);
  return 0;
}
