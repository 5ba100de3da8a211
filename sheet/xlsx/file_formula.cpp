#include "sheet/xlsx/detail/file_formula.h"

#include "common/text/ascii_upper.h"
#include "sheet/formula/children.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/rewrite.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace tavix {
namespace {

// The functions a file writes with "_xlfn." (two with "_xlfn._xlws."), in
// upper case and alphabetical order.
constexpr std::array<std::string_view, 164> kFutureFunctions{
    "ACOT", "ACOTH", "AGGREGATE", "ARABIC", "ARRAYTOTEXT", "BASE", "BETA.DIST", "BETA.INV", "BINOM.DIST",
    "BINOM.DIST.RANGE", "BINOM.INV", "BITAND", "BITLSHIFT", "BITOR", "BITRSHIFT", "BITXOR", "BYCOL", "BYROW",
    "CEILING.MATH", "CEILING.PRECISE", "CHISQ.DIST", "CHISQ.DIST.RT", "CHISQ.INV", "CHISQ.INV.RT", "CHISQ.TEST",
    "CHOOSECOLS", "CHOOSEROWS", "COMBINA", "CONCAT", "CONFIDENCE.NORM", "CONFIDENCE.T", "COT", "COTH",
    "COVARIANCE.P", "COVARIANCE.S", "CSC", "CSCH", "DAYS", "DECIMAL", "DROP", "ENCODEURL", "ERF.PRECISE",
    "ERFC.PRECISE", "EXPAND", "EXPON.DIST", "F.DIST", "F.DIST.RT", "F.INV", "F.INV.RT", "F.TEST", "FIELDVALUE",
    "FILTERXML", "FLOOR.MATH", "FLOOR.PRECISE", "FORECAST.ETS", "FORECAST.ETS.CONFINT", "FORECAST.ETS.SEASONALITY",
    "FORECAST.ETS.STAT", "FORECAST.LINEAR", "FORMULATEXT", "GAMMA", "GAMMA.DIST", "GAMMA.INV", "GAMMALN.PRECISE",
    "GAUSS", "GROUPBY", "HSTACK", "HYPGEOM.DIST", "IFNA", "IFS", "IMAGE", "IMCOSH", "IMCOT", "IMCSC", "IMCSCH",
    "IMSEC", "IMSECH", "IMSINH", "IMTAN", "ISFORMULA", "ISOMITTED", "ISOWEEKNUM", "LAMBDA", "LET", "LOGNORM.DIST",
    "LOGNORM.INV", "MAKEARRAY", "MAP", "MAXIFS", "MINIFS", "MODE.MULT", "MODE.SNGL", "MUNIT", "NEGBINOM.DIST",
    "NETWORKDAYS.INTL", "NORM.DIST", "NORM.INV", "NORM.S.DIST", "NORM.S.INV", "NUMBERVALUE", "PDURATION",
    "PERCENTILE.EXC", "PERCENTILE.INC", "PERCENTOF", "PERCENTRANK.EXC", "PERCENTRANK.INC", "PERMUTATIONA", "PHI",
    "PIVOTBY", "POISSON.DIST", "QUARTILE.EXC", "QUARTILE.INC", "RANDARRAY", "RANK.AVG", "RANK.EQ", "REDUCE",
    "REGEXEXTRACT", "REGEXREPLACE", "REGEXTEST", "RRI", "SCAN", "SEC", "SECH", "SEQUENCE", "SHEET", "SHEETS",
    "SINGLE", "SKEW.P", "SORTBY", "STDEV.P", "STDEV.S", "SWITCH", "T.DIST", "T.DIST.2T", "T.DIST.RT", "T.INV",
    "T.INV.2T", "T.TEST", "TAKE", "TEXTAFTER", "TEXTBEFORE", "TEXTJOIN", "TEXTSPLIT", "TOCOL", "TOROW",
    "TRIMRANGE", "UNICHAR", "UNICODE", "UNIQUE", "VALUETOTEXT", "VAR.P", "VAR.S", "VSTACK", "WEBSERVICE",
    "WEIBULL.DIST", "WORKDAY.INTL", "WRAPCOLS", "WRAPROWS", "XLOOKUP", "XMATCH", "XOR", "Z.TEST", "_xlws.FILTER",
    "_xlws.SORT"};

constexpr std::string_view kParameterPrefix = "_xlpm.";

// The printer guards a function name that starts with "_xlfn." so that it
// reads back as itself; the file form wants the prefix bare. Names get this
// mark in its place while printing, and the mark becomes the prefix after.
constexpr char kFileMark = '\x01';

std::string_view without_equals(std::string_view text) {
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  return text;
}

// A number alone in plain decimals ("-12.5", "0.0000000001"): kept as it is
// written both ways, since the formula printer would put a very small or a
// very large one in exponent form and cut one of more than 15 digits, and
// a name holding a setting (the Solver's) is read by other programs as
// written. Every dialect reads such a number alike.
bool is_plain_decimal(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digits = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return digits(whole) && (point == std::string_view::npos || digits(fraction));
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

// A name carrying the parameter prefix in any letter case, with at least one
// character after it that does not continue a UTF-8 sequence.
bool has_parameter_prefix(std::string_view name) {
  return name.size() > kParameterPrefix.size() && iequals(name.substr(0, kParameterPrefix.size()), kParameterPrefix) &&
         (static_cast<unsigned char>(name[kParameterPrefix.size()]) & 0xC0) != 0x80;
}

void drop_parameter_prefixes(FormulaExpr& node) {
  if (node.is(ExprKind::Name)) {
    auto& name = std::get<NameNode>(node.payload).name;
    if (has_parameter_prefix(name.view())) name = SharedText(name.view().substr(kParameterPrefix.size()));
  } else if (node.is(ExprKind::Function)) {
    auto& name = node.as_function().name;
    if (has_parameter_prefix(name.view())) name = SharedText(name.view().substr(kParameterPrefix.size()));
  }
}

using Scope = std::shared_ptr<const std::vector<std::string>>;

bool in_scope(const Scope& scope, std::string_view name) {
  if (!scope) return false;
  return std::any_of(scope->begin(), scope->end(), [&](const std::string& s) { return iequals(s, name); });
}

Scope extended(const Scope& scope, std::string_view name) {
  auto next = std::make_shared<std::vector<std::string>>(scope ? *scope : std::vector<std::string>{});
  next->emplace_back(name);
  return next;
}

// Gives the parameters of LET and LAMBDA, and every use of them inside their
// scope, the file's "_xlpm." prefix. Walks from an explicit stack: a formula
// of any depth is rewritten without recursion.
void qualify_lambda_parameters(FormulaExpr& root) {
  std::vector<std::pair<FormulaExpr*, Scope>> stack;
  stack.emplace_back(&root, nullptr);
  while (!stack.empty()) {
    auto [node, scope] = std::move(stack.back());
    stack.pop_back();
    if (node->is(ExprKind::Name)) {
      auto& name = std::get<NameNode>(node->payload).name;
      if (in_scope(scope, name.view())) name = SharedText(std::string(kParameterPrefix) += name.view());
      continue;
    }
    if (node->is(ExprKind::Function)) {
      FunctionNode& fn = node->as_function();
      const bool let = fn.name == "LET";
      if (let || fn.name == "LAMBDA") {
        // The scope of each argument is known from the declarations before
        // it: a LAMBDA name joins at once, a LET name after its value.
        std::vector<std::pair<FormulaExpr*, Scope>> work;
        Scope current = scope;
        const size_t body = fn.args.empty() ? 0 : fn.args.size() - 1;
        std::string pending;
        bool has_pending = false;
        for (size_t i = 0; i < fn.args.size(); ++i) {
          FormulaExpr& arg = fn.args[i];
          const bool declaration = i != body && arg.is(ExprKind::Name) && !(let && i % 2 == 1);
          if (declaration) {
            auto& name = std::get<NameNode>(arg.payload).name;
            const std::string declared(name.view());
            name = SharedText(std::string(kParameterPrefix) += declared);
            if (let) {
              if (has_pending) current = extended(current, pending);
              pending = declared;
              has_pending = true;
            } else {
              current = extended(current, declared);
            }
            continue;
          }
          if (let && i == body && has_pending) {
            current = extended(current, pending);
            has_pending = false;
          }
          work.emplace_back(&arg, current);
          if (let && i % 2 == 1 && has_pending) {
            current = extended(current, pending);
            has_pending = false;
          }
        }
        for (auto it = work.rbegin(); it != work.rend(); ++it) stack.push_back(std::move(*it));
        continue;
      }
      if (in_scope(scope, fn.name.view())) fn.name = SharedText(std::string(kParameterPrefix) += fn.name.view());
    }
    detail::for_each_child_last_first(*node, [&](FormulaExpr& child) { stack.emplace_back(&child, scope); });
  }
}

// A call of a function the file spells with "_xlfn." (`name` without it).
FormulaExpr call(std::string_view name, std::vector<FormulaExpr> args) {
  return FormulaExpr::function(kFileMark + std::string(name), std::move(args));
}

void to_file_dialect(FormulaExpr& node) {
  switch (node.kind()) {
    case ExprKind::Structured:
      node = FormulaExpr::name(structured_ref_text(node.as_structured(), false));
      return;
    case ExprKind::Unary: {
      UnaryNode& u = node.as_unary();
      if (u.op == UnaryOp::Implicit) {
        std::vector<FormulaExpr> args;
        args.push_back(std::move(*u.child));
        node = call("SINGLE", std::move(args));
      } else if (u.op == UnaryOp::Spill) {
        if (u.child->is(ExprKind::Error)) {
          FormulaExpr literal = std::move(*u.child);
          node = std::move(literal);
          return;
        }
        std::vector<FormulaExpr> args;
        args.push_back(std::move(*u.child));
        node = call("ANCHORARRAY", std::move(args));
      } else if (is_trim(u.op)) {
        const double mode = u.op == UnaryOp::TrimLeading ? 1 : u.op == UnaryOp::TrimTrailing ? 2 : 3;
        std::vector<FormulaExpr> args;
        args.push_back(std::move(*u.child));
        args.push_back(FormulaExpr::number(mode));
        args.push_back(FormulaExpr::number(mode));
        node = call("TRIMRANGE", std::move(args));
      }
      return;
    }
    case ExprKind::Function: {
      FunctionNode& fn = node.as_function();
      if (!fn.name.empty() && fn.name.view().front() == kFileMark) return;
      if (auto spelled = future_function_file_name(fn.name.view())) fn.name = SharedText(kFileMark + spelled->substr(6));
      return;
    }
    default: return;
  }
}

}  // namespace

bool has_file_spelling(std::string_view text) noexcept {
  for (size_t i = 0; i + 3 <= text.size(); ++i) {
    if (text[i] == '_' && ascii_lower(text[i + 1]) == 'x' && ascii_lower(text[i + 2]) == 'l') return true;
  }
  return false;
}

std::optional<std::string> future_function_file_name(std::string_view name) {
  const std::string upper = ascii::uppered(name);
  for (std::string_view entry : kFutureFunctions) {
    if (entry.starts_with("_xlws.")) {
      if (entry.substr(6) == upper) return "_xlfn._xlws." + upper;
    } else if (entry == upper) {
      return "_xlfn." + upper;
    }
  }
  return std::nullopt;
}

std::string normalise_file_formula(std::string_view file_text) {
  const std::string_view text = without_equals(file_text);
  if (is_plain_decimal(text)) return std::string(text);
  auto tree = parse_formula(text);
  if (!tree) return std::string(text);
  FormulaExpr rewritten = rewrite_references(std::move(*tree), [](FormulaExpr& node) { drop_parameter_prefixes(node); });
  return formula_to_text(rewritten);
}

std::string formula_to_file_text(std::string_view model_text) {
  const std::string_view text = without_equals(model_text);
  if (is_plain_decimal(text)) return std::string(text);
  // A text holding the mark itself (only possible inside a string) is left
  // as it is rather than risk a wrong prefix.
  if (text.find(kFileMark) != std::string_view::npos) return std::string(text);
  auto tree = parse_formula(text);
  if (!tree) return std::string(text);
  qualify_lambda_parameters(*tree);
  FormulaExpr rewritten = rewrite_references(std::move(*tree), [](FormulaExpr& node) { to_file_dialect(node); });
  const std::string printed = formula_to_text(rewritten);
  std::string out;
  out.reserve(printed.size() + 16);
  for (char c : printed) {
    if (c == kFileMark) out += "_xlfn.";
    else out += c;
  }
  return out;
}

}  // namespace tavix
