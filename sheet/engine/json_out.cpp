/*
 * Writes indented JSON by appending to one string, without building a tree first. The open_ stack
 * has one flag per open container, telling whether it has a member yet; commas, line breaks and
 * indentation follow from it. Callers announce a member with key or element and then write its
 * value. Text that is not valid UTF-8 makes a write fail, and the value and array writers, which
 * call each other for nested arrays, pass that failure up at once.
 */
#include "sheet/engine/detail/json_out.h"

#include <cmath>
#include <string>

#include "common/text/utf8.h"
#include "sheet/engine/json.h"

namespace tavix {

namespace {

constexpr std::string_view kIndent = "  ";

}  // namespace

void JsonOut::open(char c) {
  out_ += c;
  open_.push_back(false);
}

// The level is popped before indenting, so the bracket lines up with the line that opened it. A
// container without members closes on the same line, as {} or [].
void JsonOut::close(char c) {
  const bool had_members = !open_.empty() && open_.back();
  if (!open_.empty()) open_.pop_back();
  if (had_members) {
    out_ += '\n';
    for (std::size_t i = 0; i < open_.size(); ++i) out_ += kIndent;
  }
  out_ += c;
}

// In an object at the outermost level, the first member gets a line break and two spaces; the
// second gets a comma first. The flag must be read before it is set, or the first member would get
// a comma too.
void JsonOut::next_line() {
  if (!open_.empty()) {
    if (open_.back()) out_ += ',';
    open_.back() = true;
  }
  out_ += '\n';
  for (std::size_t i = 0; i < open_.size(); ++i) out_ += kIndent;
}

// On failure the comma and line break have already been written, so the output is incomplete and
// should not be used.
JsonWrite JsonOut::key(std::string_view name) {
  next_line();
  if (auto written = string(name); !written) return written;
  out_ += ": ";
  return {};
}

void JsonOut::element() { next_line(); }

JsonWrite JsonOut::string(std::string_view text) {
  // The JSON library refuses ill-formed UTF-8 by throwing; it is checked
  // here first so the failure is a value.
  if (!utf8::is_well_formed(text)) return std::unexpected(std::string("text is not valid UTF-8"));
  out_ += JsonValue(std::string(text)).dump();
  return {};
}

void JsonOut::number(double value) {
  // The library writes the shortest form that reads back, keeping ".0" on a
  // whole number, whatever the C locale says.
  out_ += std::isfinite(value) ? JsonValue(value).dump() : std::string("null");
}

void JsonOut::integer(uint64_t value) { out_ += std::to_string(value); }

void JsonOut::boolean(bool value) { out_ += value ? "true" : "false"; }

void JsonOut::null() { out_ += "null"; }

JsonWrite write_cell_error(CellError error, JsonOut& out) { return out.string(error_kind_name(error)); }

// The values are written as one flat list, so a reader needs rows and cols to recover the shape.
JsonWrite write_array_json(const Array& array, JsonOut& out) {
  out.open_object();
  if (auto w = out.key("rows"); !w) return w;
  out.integer(array.rows);
  if (auto w = out.key("cols"); !w) return w;
  out.integer(array.cols);
  if (auto w = out.key("data"); !w) return w;
  out.open_array();
  for (const Value& v : array.data) {
    out.element();
    if (auto w = write_value_json(v, out); !w) return w;
  }
  out.close_array();
  out.close_object();
  return {};
}

JsonWrite write_value_json(const Value& value, JsonOut& out) {
  out.open_object();
  if (auto w = out.key("t"); !w) return w;
  if (auto w = out.string(value_kind_name(value.kind())); !w) return w;
  // An empty value is written with "t" alone; the absence of "v" sets it apart from an empty text.
  if (!value.is_empty()) {
    if (auto w = out.key("v"); !w) return w;
    switch (value.kind()) {
      case ValueKind::Number: out.number(value.as_number()); break;
      case ValueKind::Text:
        if (auto w = out.string(value.as_text()); !w) return w;
        break;
      case ValueKind::Bool: out.boolean(value.as_bool()); break;
      case ValueKind::Error:
        if (auto w = write_cell_error(value.as_error(), out); !w) return w;
        break;
      case ValueKind::Array:
        if (auto w = write_array_json(value.as_array(), out); !w) return w;
        break;
      case ValueKind::Empty: break;
    }
  }
  out.close_object();
  return {};
}

}  // namespace tavix
