#include "src/app/translate.h"

#include <atomic>
#include <unordered_map>

#include "sheet/core/conventions.h"
#include "src/ricevute/received.h"

namespace tavix {

namespace detail {
// Defined in the source generated from ui_texts.tsv.
extern const std::string_view kUiTextTable;
}  // namespace detail

namespace {

// Relaxed is enough: the value is one byte that only selects a branch.
std::atomic<FormulaLang> g_language{FormulaLang::It};

// The table's texts, each ended by a NUL in place of its tab or line feed, so
// that a translation can go straight to a C interface (the widgets take
// NUL-terminated labels); the map's keys and values point into `texts`.
struct TextMap {
  std::string texts;
  std::unordered_map<std::string_view, std::string_view> english;
};

TextMap* build_map(std::string_view table) {
  auto* result = new TextMap{std::string(table), {}};
  char* text = result->texts.data();
  const std::size_t size = result->texts.size();
  for (std::size_t start = 0; start < size;) {
    std::size_t end = result->texts.find('\n', start);
    if (end == std::string::npos) end = size;
    const std::size_t next = end + 1;
    if (end > start && text[end - 1] == '\r') --end;
    const std::size_t tab = result->texts.find('\t', start);
    if (end > start && tab < end) {
      text[tab] = '\0';
      if (end < size) text[end] = '\0';
      // A later line with the same Italian text wins.
      result->english.insert_or_assign(std::string_view(text + start, tab - start),
                                       std::string_view(text + tab + 1, end - tab - 1));
    }
    start = next;
  }
  return result;
}

// Built on the first English lookup; the initialisation of a local static is
// guarded, so two threads racing to the first lookup build it once. It is
// never freed: translations are handed out until the process ends.
const TextMap& text_map() {
  static const TextMap* const map = build_map(detail::kUiTextTable);
  return *map;
}

}  // namespace

void set_ui_language(FormulaLang language) {
  g_language.store(language, std::memory_order_relaxed);
  // The invoice readers and the e-invoice export build their messages below
  // this table, from their own pair of templates: they follow the same switch.
  ricevute::set_invoice_texts_english(language == FormulaLang::En);
  // Formulas read and write the numbers and dates inside texts as the
  // interface does (criteria, VALORE, TESTO, "1,5"+1).
  set_formula_text_conventions(language == FormulaLang::En ? TextConventions::English : TextConventions::Italian);
}

FormulaLang ui_language() { return g_language.load(std::memory_order_relaxed); }

std::string_view translate_ui_text(std::string_view text) {
  if (ui_language() == FormulaLang::It) return text;
  const auto& english = text_map().english;
  if (auto it = english.find(text); it != english.end()) return it->second;
  return text;
}

const char* translate_ui_text(const char* text) {
  if (text == nullptr || ui_language() == FormulaLang::It) return text;
  return translate_ui_text(std::string_view(text)).data();
}

std::string_view ui_text_table() { return detail::kUiTextTable; }

ArgumentList parse_argument_list(std::string_view argument_text) {
  return parse_argument_list(argument_text, [](std::string_view text) { return translate_ui_text(text); });
}

std::string format_ui_text(std::string_view italian_template, std::initializer_list<std::string_view> values) {
  const std::string_view t = translate_ui_text(italian_template);
  std::string out;
  out.reserve(t.size() + 32);
  const std::string_view* next = values.begin();
  std::size_t i = 0;
  while (i < t.size()) {
    const std::size_t open = t.find('{', i);
    const std::size_t close = open == std::string_view::npos ? std::string_view::npos : t.find('}', open);
    if (close == std::string_view::npos || next == values.end()) {
      out.append(t.substr(i));
      break;
    }
    out.append(t.substr(i, open - i));
    out.append(*next++);
    i = close + 1;
  }
  return out;
}

std::string_view InterfaceTexts::language() const { return ui_language() == FormulaLang::En ? "en" : "it"; }

std::string_view InterfaceTexts::translate(std::string_view italian) const { return translate_ui_text(italian); }

}  // namespace tavix
