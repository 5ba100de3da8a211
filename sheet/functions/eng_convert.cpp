// CONVERT and its unit table.
//
// Resolving a unit by the rules (exact names, then 8 binary prefixes, then 21
// decimal prefixes, each tried against 103 rows) would cost thousands of
// comparisons per cell. Instead every text the rules accept is put into one
// hash index on first use, in the rules' own order with the first entry
// winning, so a lookup gives what the ordered search would have found.
#include "sheet/functions/detail/eng_convert.h"

#include <deque>
#include <iterator>
#include <string>
#include <unordered_map>

#include "sheet/functions/detail/eng_impl.h"

namespace tavix::eng {

namespace {

using R = PrefixRule;
using C = UnitCategory;

// Turns the text of a unit into a table row plus a prefix multiplier, and uses two such matches to
// convert a number. A row's factor is the size of the unit in the base of its category, so a
// linear conversion multiplies into that base and divides out of it. Temperature rows carry a
// factor of 1.0 that the conversion does not read, because those scales go through kelvin by
// formula. The first lookup builds the index from this table and the two prefix lists, and later
// lookups only read it. Matches point into this table, so its static lifetime is what keeps them
// valid.
constexpr UnitDef kUnits[] = {
    // Mass (gram)
    {R::Decimal, 1, {"g"}, 1.0, C::Mass},
    {R::None, 0, {"sg"}, 14593.9029372064, C::Mass},
    {R::None, 0, {"lbm"}, 453.59237, C::Mass},
    {R::Decimal, 1, {"u"}, 1.6605390666e-24, C::Mass},
    {R::None, 0, {"ozm"}, 28.349523125, C::Mass},
    {R::None, 0, {"grain"}, 0.06479891, C::Mass},
    {R::None, 0, {"cwt", "shweight"}, 45359.237, C::Mass},
    {R::None, 0, {"uk_cwt", "lcwt", "hweight"}, 50802.34544, C::Mass},
    {R::None, 0, {"stone"}, 6350.29318, C::Mass},
    {R::None, 0, {"ton"}, 907184.74, C::Mass},
    {R::None, 0, {"uk_ton", "LTON", "brton"}, 1016046.9088, C::Mass},
    // Distance (metre)
    {R::Decimal, 1, {"m"}, 1.0, C::Distance},
    {R::None, 0, {"mi"}, 1609.344, C::Distance},
    {R::None, 0, {"Nmi"}, 1852.0, C::Distance},
    {R::None, 0, {"in"}, 0.0254, C::Distance},
    {R::None, 0, {"ft"}, 0.3048, C::Distance},
    {R::None, 0, {"yd"}, 0.9144, C::Distance},
    {R::Decimal, 1, {"ang"}, 1e-10, C::Distance},
    {R::None, 0, {"ell"}, 1.143, C::Distance},
    {R::Decimal, 1, {"ly"}, 9460730472580800.0, C::Distance},
    {R::Decimal, 1, {"parsec", "pc"}, 3.085677581491367e+16, C::Distance},
    {R::None, 0, {"Picapt", "Pica"}, 0.00035277777777777776, C::Distance},
    {R::None, 0, {"pica"}, 0.004233333333333333, C::Distance},
    {R::None, 0, {"survey_mi"}, 1609.347218694437, C::Distance},
    // Time (second)
    {R::None, 0, {"yr"}, 31557600.0, C::Time},
    {R::None, 0, {"day", "d"}, 86400.0, C::Time},
    {R::None, 0, {"hr"}, 3600.0, C::Time},
    {R::None, 0, {"mn", "min"}, 60.0, C::Time},
    {R::Decimal, 1, {"sec", "s"}, 1.0, C::Time},
    // Pressure (pascal)
    {R::Decimal, 1, {"Pa", "p"}, 1.0, C::Pressure},
    {R::Decimal, 1, {"atm", "at"}, 101325.0, C::Pressure},
    {R::Decimal, 1, {"mmHg"}, 133.322387415, C::Pressure},
    {R::None, 0, {"psi"}, 6894.75729316836, C::Pressure},
    {R::None, 0, {"Torr"}, 133.32236842105263, C::Pressure},
    // Force (newton)
    {R::Decimal, 1, {"N"}, 1.0, C::Force},
    {R::Decimal, 1, {"dyn", "dy"}, 1e-05, C::Force},
    {R::None, 0, {"lbf"}, 4.4482216152605, C::Force},
    {R::Decimal, 1, {"pond"}, 0.00980665, C::Force},
    // Energy (joule)
    {R::Decimal, 1, {"J"}, 1.0, C::Energy},
    {R::Decimal, 1, {"e"}, 1e-07, C::Energy},
    {R::Decimal, 1, {"c"}, 4.184, C::Energy},
    {R::Decimal, 1, {"cal"}, 4.1868, C::Energy},
    {R::Decimal, 1, {"eV", "ev"}, 1.602176634e-19, C::Energy},
    {R::None, 0, {"HPh", "hh"}, 2684519.53769617, C::Energy},
    {R::Decimal, 1, {"Wh", "wh"}, 3600.0, C::Energy},
    {R::None, 0, {"flb"}, 1.3558179483314, C::Energy},
    {R::None, 0, {"BTU", "btu"}, 1055.05585262, C::Energy},
    // Power (watt)
    {R::Decimal, 1, {"W", "w"}, 1.0, C::Power},
    {R::None, 0, {"HP", "h"}, 745.6998715822702, C::Power},
    {R::None, 0, {"PS"}, 735.49875, C::Power},
    // Magnetism (tesla)
    {R::Decimal, 1, {"T"}, 1.0, C::Magnetism},
    {R::Decimal, 1, {"ga"}, 0.0001, C::Magnetism},
    // Temperature (by formula)
    {R::None, 0, {"C", "cel"}, 1.0, C::Temperature},
    {R::None, 0, {"F", "fah"}, 1.0, C::Temperature},
    {R::Decimal, 1, {"K", "kel"}, 1.0, C::Temperature},
    {R::None, 0, {"Rank"}, 1.0, C::Temperature},
    {R::None, 0, {"Reau"}, 1.0, C::Temperature},
    // Volume (cubic metre)
    {R::Decimal, 1, {"l", "L", "lt"}, 0.001, C::Volume},
    {R::None, 0, {"tsp"}, 4.9289215937500005e-06, C::Volume},
    {R::None, 0, {"tspm"}, 5e-06, C::Volume},
    {R::None, 0, {"tbs"}, 1.478676478125e-05, C::Volume},
    {R::None, 0, {"oz"}, 2.95735295625e-05, C::Volume},
    {R::None, 0, {"cup"}, 0.0002365882365, C::Volume},
    {R::None, 0, {"pt", "us_pt"}, 0.000473176473, C::Volume},
    {R::None, 0, {"uk_pt"}, 0.00056826125, C::Volume},
    {R::None, 0, {"qt"}, 0.000946352946, C::Volume},
    {R::None, 0, {"uk_qt"}, 0.0011365225, C::Volume},
    {R::None, 0, {"gal"}, 0.003785411784, C::Volume},
    {R::None, 0, {"uk_gal"}, 0.00454609, C::Volume},
    {R::Decimal, 3, {"m3"}, 1.0, C::Volume},
    {R::None, 0, {"mi3"}, 4168181825.44058, C::Volume},
    {R::None, 0, {"Nmi3"}, 6352182208.0, C::Volume},
    {R::None, 0, {"yd3"}, 0.764554857984, C::Volume},
    {R::None, 0, {"ft3"}, 0.028316846592000004, C::Volume},
    {R::None, 0, {"in3"}, 1.6387064e-05, C::Volume},
    {R::Decimal, 3, {"ang3"}, 1e-30, C::Volume},
    {R::None, 0, {"ly3"}, 8.467866646237152e+47, C::Volume},
    {R::None, 0, {"Picapt3", "Pica3"}, 4.3903956618655683e-11, C::Volume},
    {R::None, 0, {"barrel"}, 0.158987294928, C::Volume},
    {R::None, 0, {"bushel"}, 0.03523907016688, C::Volume},
    {R::None, 0, {"MTON"}, 1.13267386368, C::Volume},
    {R::None, 0, {"GRT", "regton"}, 2.8316846592, C::Volume},
    // Area (square metre)
    {R::Decimal, 2, {"m2"}, 1.0, C::Area},
    {R::None, 0, {"ha"}, 10000.0, C::Area},
    {R::Decimal, 1, {"ar"}, 100.0, C::Area},
    {R::None, 0, {"ft2"}, 0.09290304, C::Area},
    {R::None, 0, {"in2"}, 0.00064516, C::Area},
    {R::None, 0, {"yd2"}, 0.83612736, C::Area},
    {R::None, 0, {"mi2"}, 2589988.110336, C::Area},
    {R::None, 0, {"Nmi2"}, 3429904.0, C::Area},
    {R::Decimal, 2, {"ang2"}, 1e-20, C::Area},
    {R::None, 0, {"ly2"}, 8.950542107481893e+31, C::Area},
    {R::None, 0, {"Picapt2", "Pica2"}, 1.2445216049382715e-07, C::Area},
    {R::None, 0, {"uk_acre"}, 4046.8564224, C::Area},
    {R::None, 0, {"us_acre"}, 4046.872609874252, C::Area},
    {R::None, 0, {"Morgen"}, 2500.0, C::Area},
    // Information (bit)
    {R::DecimalAndBinary, 0, {"bit"}, 1.0, C::Information},
    {R::DecimalAndBinary, 0, {"byte"}, 8.0, C::Information},
    // Speed (metre per second)
    {R::Decimal, 1, {"m/s", "m/sec"}, 1.0, C::Speed},
    {R::Decimal, 1, {"m/h", "m/hr"}, 0.0002777777777777778, C::Speed},
    {R::None, 0, {"mph"}, 0.44704, C::Speed},
    {R::None, 0, {"kn"}, 0.5144444444444445, C::Speed},
    {R::None, 0, {"admkn"}, 0.5147733333333334, C::Speed},
};
// The array takes its length from its rows, so a row added or dropped by accident stops the build
// here.
static_assert(std::size(kUnits) == 103, "the unit table holds 103 rows");

// The value is the plain power of ten or two. Squaring or cubing for area and volume rows happens
// while the index is built.
struct Prefix {
  std::string_view text;
  double value;
};

// These reach only the DecimalAndBinary rows, bit and byte. Those rows accept decimal prefixes
// too, so "kibyte" has multiplier 1024 and "kbyte" has 1000.
constexpr Prefix kBinaryPrefixes[] = {
    {"ki", 1024.0},
    {"Mi", 1048576.0},
    {"Gi", 1073741824.0},
    {"Ti", 1099511627776.0},
    {"Pi", 1125899906842624.0},
    {"Ei", 1152921504606846976.0},
    {"Zi", 1180591620717411303424.0},
    {"Yi", 1208925819614629174706176.0},
};

// "da" comes before "d", so "dam" is ten metres; "e" is ten as well.
constexpr Prefix kDecimalPrefixes[] = {
    {"da", 1e1},  {"Y", 1e24}, {"Z", 1e21},  {"E", 1e18},  {"P", 1e15},  {"T", 1e12},
    {"G", 1e9},   {"M", 1e6},  {"k", 1e3},   {"h", 1e2},   {"e", 1e1},   {"d", 1e-1},
    {"c", 1e-2},  {"m", 1e-3}, {"u", 1e-6},  {"n", 1e-9},  {"p", 1e-12}, {"f", 1e-15},
    {"a", 1e-18}, {"z", 1e-21}, {"y", 1e-24},
};
static_assert(std::size(kDecimalPrefixes) == 21, "21 decimal prefixes");

// p raised as a decimal row asks: p, p · p, p · (p · p), in exactly this
// grouping (CONVERT(1, "cm3", "m3") is 1.0000000000000002E-06).
double raised(double p, int32_t exponent) noexcept {
  // The prefix belongs to the length, not to its square or cube: "km2" is (1000 m)², so its
  // multiplier is 1e3 · 1e3 = 1e6 and not 1e3. Exponent 1 takes the default branch.
  switch (exponent) {
    case 2: return p * p;
    case 3: return p * (p * p);
    default: return p;
  }
}

// The map's keys are views, either into the literals of kUnits or into keys_. A copied index would
// hold views into the strings of the original, so use it by reference as unit_index() does.
class UnitIndex {
public:
  UnitIndex() {
    // Exact names go in first and so beat a prefixed reading of the same text: "pc" stays the
    // parsec row, although "p" before the unit "c" spells it too. Unused name slots are empty and
    // must be skipped, or the empty text would become a unit.
    for (const UnitDef& u : kUnits) {
      for (std::string_view name : u.names) {
        if (!name.empty()) map_.emplace(name, UnitMatch{&u, 1.0});
      }
    }
    for (const Prefix& p : kBinaryPrefixes) {
      for (const UnitDef& u : kUnits) {
        if (u.rule == R::DecimalAndBinary) add_prefixed(p.text, u, p.value);
      }
    }
    // Prefix outside, row inside: the order of the prefix list decides before the order of the
    // table. Swapping the loops would change which entry wins if two combinations spelled the same
    // text.
    for (const Prefix& p : kDecimalPrefixes) {
      for (const UnitDef& u : kUnits) {
        if (u.rule == R::Decimal) add_prefixed(p.text, u, raised(p.value, u.exponent));
        // Bit and byte have exponent 0 and take the prefix as it is, without going through
        // raised().
        if (u.rule == R::DecimalAndBinary) add_prefixed(p.text, u, p.value);
      }
    }
  }

  // The comparison is exact and case matters: "Pica" and "pica" are different rows. The match is
  // returned by value, but its unit pointer still refers to the static table.
  std::optional<UnitMatch> find(std::string_view text) const {
    auto it = map_.find(text);
    if (it == map_.end()) return std::nullopt;
    return it->second;
  }

private:
  // The first text entered wins, which keeps the rules' order.
  void add_prefixed(std::string_view prefix, const UnitDef& u, double multiplier) {
    for (std::string_view name : u.names) {
      if (name.empty()) continue;
      std::string key;
      key.reserve(prefix.size() + name.size());
      key.append(prefix).append(name);
      // Checked before the string is stored, so a text that loses to an earlier entry leaves
      // nothing behind in keys_.
      if (map_.contains(key)) continue;
      // The key must reach its final place before the map takes a view of it. A view of the local
      // string would dangle once this pass of the loop ends.
      const std::string& stored = keys_.emplace_back(std::move(key));
      map_.emplace(stored, UnitMatch{&u, multiplier});
    }
  }

  std::deque<std::string> keys_;  // a deque never moves its elements
  std::unordered_map<std::string_view, UnitMatch> map_;
};

const UnitIndex& unit_index() {
  // Built by the first caller. The language makes this initialization thread-safe, and the index
  // is const afterwards, so concurrent lookups need no lock.
  static const UnitIndex index;
  return index;
}

}  // namespace

std::span<const UnitDef> unit_table() noexcept { return kUnits; }

// Accepts "m^2" and "m^3" as spellings of "m2" and "m3". Text without a caret, the usual case, is
// looked up directly and needs no copy.
std::optional<UnitMatch> find_unit(std::string_view text) {
  if (text.find('^') == std::string_view::npos) return unit_index().find(text);
  std::string plain(text);
  for (std::string_view power : {"^2", "^3"}) {
    // Only the caret is erased, so the digit moves into its place and the search resumes there.
    // Other powers keep their caret: "m^4" stays as it is and matches no unit.
    for (size_t at = plain.find(power); at != std::string::npos; at = plain.find(power, at)) {
      plain.erase(at, 1);
    }
  }
  return unit_index().find(plain);
}

Value fn_convert(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(from_text, arg_text(args, 1));
  TAVIX_TRY(to_text, arg_text(args, 2));
  const std::optional<UnitMatch> from = find_unit(from_text);
  if (!from) return Value::error(CellError::NA);
  const std::optional<UnitMatch> to = find_unit(to_text);
  if (!to) return Value::error(CellError::NA);
  // Both units are known but measure different things, as in grams to metres. This gives the same
  // #N/A as an unknown unit.
  if (from->unit->category != to->unit->category) return Value::error(CellError::NA);
  if (from->unit->category != C::Temperature) {
    // For 1 "km" to "mi" this is 1000 · (1 · 1) / (1 · 1609.344), about 0.62137. Keep the
    // grouping: floating-point products are not associative, so another order can change the last
    // digit.
    return finish_result(from->multiplier * (x * from->unit->factor) /
                         (to->multiplier * to->unit->factor));
  }
  // Aliases share a row and therefore its first name, so "C" and "cel" count as the same scale in
  // the test below.
  const std::string_view from_scale = from->unit->first_name();
  const std::string_view to_scale = to->unit->first_name();
  // The same scale and prefix: the number as given, without a round trip
  // through kelvin that could change its last bit.
  if (from_scale == to_scale && from->multiplier == to->multiplier) return finish_result(x);
  // The prefix is applied before the scale formula on the way in and divided out after it on the
  // way out. Only the kelvin row takes prefixes, so elsewhere the multiplier is 1. For 1 "kK" to
  // "C", 1000 K becomes 726.85.
  return finish_result(from_kelvin(to_scale, to_kelvin(from_scale, x * from->multiplier)) /
                       to->multiplier);
}

}  // namespace tavix::eng
