// The worksheet functions the interface offers by name: the formula help
// line, the function wizard and the function menus of the ribbon read this
// one table. The names come from the translation table of src/formula_it, so
// the help and the formula conversion never disagree about a name.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tavix::wizard {

struct CatalogueEntry {
  std::string_view english;      // the name stored in formulas
  std::string_view italian;      // the name the Italian formula language shows
  std::string_view category;     // one of kCategoryNames[1..8]
  std::string_view syntax;       // Italian: "num1; [num2]; ..."; empty without arguments
  std::string_view description;  // one Italian sentence; a translation key
};

inline constexpr std::size_t kCatalogueSize = 93;

// The catalogue in its fixed order (category by category).
std::span<const CatalogueEntry> function_catalogue() noexcept;

// The entry whose English name is exactly `english`; none otherwise.
std::optional<std::size_t> catalogue_index(std::string_view english) noexcept;

// The wizard's category filter, in display order: index 0 lists every
// function, 1..8 are the catalogue's category names. Italian texts, shown
// translated.
inline constexpr std::array<std::string_view, 9> kCategoryNames{
    "Tutte", "Matematiche", "Statistiche", "Logiche", "Testo", "Data e ora", "Ricerca", "Finanziarie", "Informative"};

// One entry of an AutoSum menu: the label, its description and the English
// function the engine's AutoSum command writes.
struct AutoSumEntry {
  std::string_view label;
  std::string_view description;
  std::string_view function;
};

inline constexpr std::array<AutoSumEntry, 5> kAutoSumEntries{{
    {"Somma", "Totale dei numeri", "SUM"},
    {"Media", "Media aritmetica", "AVERAGE"},
    {"Conteggio numeri", "Quante celle hanno un numero", "COUNT"},
    {"Massimo", "Il valore più grande", "MAX"},
    {"Minimo", "Il valore più piccolo", "MIN"},
}};

}  // namespace tavix::wizard
