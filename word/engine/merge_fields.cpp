// Merge fields: recognition, values, the per-record substitution and the
// refresh of the shown results (word/engine/detail/merge_fields.h).
#include "word/engine/detail/merge_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/text/ascii.h"
#include "common/text/ascii_upper.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// The first word of an already trimmed text (words end at Unicode white space).
std::string_view merge_first_word(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto [c, len] = utf8_at(text, i);
    if (is_unicode_space(c)) break;
    i += len;
  }
  return text.substr(0, i);
}

// Empty parts are dropped together with their separator, so a missing value leaves no stray comma
// or blank line: "", "Oslo" and "0150" joined with ", " give "Oslo, 0150".
std::string merge_join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += sep;
    out += p;
  }
  return out;
}

std::string merge_part_value(const MergeState& m, std::size_t record, std::string_view key) {
  const auto field = address_field_mapping(m.fields, key);
  return field ? record_field_value(m, record, *field) : std::string();
}

// The output of one field for the substitution and the refresh: the value
// for `record` when it is within the range, else for the index past the
// last record that merges.
std::optional<MergeFieldOutput> merge_output_for(const MergeState& m, std::string_view instr, std::size_t record,
                                                 std::size_t end) {
  return merge_field_value(m, instr, record < end ? record : m.records.size());
}

// Works in two passes: the first gathers the replacements, the second edits the text. A skip
// therefore returns false with this paragraph untouched, though `record` may already have moved.
// `record` belongs to the caller, so a NEXT field here also moves the record for the fields after
// it, in this paragraph and in later ones.
bool fill_paragraph(const MergeState& m, Paragraph& para, std::size_t& record, std::size_t end) {
  struct Replacement {
    std::size_t off;
    std::string text;
  };
  std::vector<Replacement> replacements;
  for (const std::size_t off : para.object_offsets()) {
    const InlineObject* obj = para.object_at(off);
    const auto* field = obj ? obj->as<InlineObject::Field>() : nullptr;
    if (!field) continue;
    auto out = merge_output_for(m, field->instr, record, end);
    if (!out) continue;
    switch (out->kind) {
      case MergeFieldOutput::Kind::skip_record:
        return false;
      case MergeFieldOutput::Kind::next_record:
        // The step is capped at `end`: with `end` 3, a NEXT at record 2 gives 3 and further ones
        // stay there, where merge_output_for finds no record and MERGEFIELD values come out empty.
        record = std::min(end, record + 1);
        replacements.push_back({off, {}});
        break;
      case MergeFieldOutput::Kind::text:
        replacements.push_back({off, std::move(out->text)});
        break;
    }
  }
  // Last to first, because each edit shifts the offsets behind it: with markers at 5 and 20,
  // replacing the one at 20 leaves 5 still right. The properties are read before the delete, while
  // the marker is still there to supply them.
  for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
    const CharProps props = para.char_props_at(it->off + 1);
    if (!para.delete_range(it->off, it->off + OBJECT_MARKER.size())) continue;
    if (!it->text.empty()) (void)para.insert_text(it->off, it->text, props);
  }
  return true;
}

bool paragraph_has_merge_field(const Paragraph& para) {
  for (const InlineObject& obj : para.objects) {
    const auto* field = obj.as<InlineObject::Field>();
    if (field && merge_field_placeholder(field->instr)) return true;
  }
  return false;
}

// The refresh of one story: `index` is the story's local record index.
struct MergeRefresh {
  const MergeState& m;
  bool live = false;
  std::size_t index = 0;
  bool changed = false;

  // Without live data the placeholder is the result. A SKIPIF whose condition holds just gives an
  // empty result and the walk goes on, where fill_paragraph would give up the record. NEXT moves
  // `index` for the rest of the story, so fields must be visited in reading order.
  std::string result_for(std::string_view instr, const std::string& placeholder) {
    if (!live) return placeholder;
    auto out = merge_field_value(m, instr, index);
    if (!out) return placeholder;
    if (out->kind == MergeFieldOutput::Kind::next_record) {
      index = std::min(m.records.size(), index + 1);
      return {};
    }
    if (out->kind == MergeFieldOutput::Kind::skip_record) return {};
    return std::move(out->text);
  }

  void paragraph(Paragraph& para) {
    bool touched = false;
    for (InlineObject& obj : para.objects) {
      auto* field = obj.as<InlineObject::Field>();
      if (!field) continue;
      auto placeholder = merge_field_placeholder(field->instr);
      if (!placeholder) continue;
      std::string result = result_for(field->instr, *placeholder);
      if (field->result != result) {
        field->result = std::move(result);
        touched = true;
      }
    }
    if (touched) {
      para.renew_rev();
      changed = true;
    }
  }

  void blocks(BlockList& list, std::uint32_t depth) {
    for (SharedBlock& handle : list) {
      const Block& view = *handle;
      if (const Paragraph* p = view.para()) {
        // Tested on the read-only view, before make_mut, so that blocks without merge fields are
        // never opened for writing.
        if (!paragraph_has_merge_field(*p)) continue;
        paragraph(*Block::make_mut(handle).para());
        continue;
      }
      // Matches the reach of fill_blocks_for_record, which passes over cells deeper than
      // kMergeFillDepth. The one-element list lets the test for lists serve a single table.
      if (depth >= kMergeFillDepth || !blocks_contain_merge_field(BlockList{handle}, depth)) continue;
      Table& table = *Block::make_mut(handle).table();
      for (std::size_t r = 0; r < table.rows.size(); ++r) {
        Row& row = table.rows[r];
        for (Cell& cell : row.cells) blocks(cell.blocks, depth + 1);
      }
    }
  }
};

// Decides what counts as a number before any conversion. The whole text must match and spaces
// aren't skipped, so callers trim first: "5.", ".5" and "-2e3" pass, while ".", "1e" and "1,000"
// don't.
bool merge_number_grammar(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const std::string_view rest = t.substr(i);
  if (ascii::iequal(rest, "inf") || ascii::iequal(rest, "infinity") || ascii::iequal(rest, "nan")) return true;
  std::size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == t.size();
}

}  // namespace

// Nullopt means another kind of field; a MERGEFIELD with nothing after it gives an empty name
// instead. MERGEFIELD "First Name" yields First Name, but without the quotes it yields First. A
// quote that is never closed takes the rest of the text.
std::optional<std::string> parse_mergefield_name(std::string_view instr) {
  const std::string_view t = trim_unicode_space(instr);
  constexpr std::string_view kKeyword = "MERGEFIELD";
  if (!t.starts_with(kKeyword)) return std::nullopt;
  const std::string_view rest = trim_unicode_space(t.substr(kKeyword.size()));
  if (rest.starts_with('"')) {
    const std::string_view inside = rest.substr(1);
    const std::size_t close = inside.find('"');
    return std::string(close == std::string_view::npos ? inside : inside.substr(0, close));
  }
  return std::string(merge_first_word(rest));
}

// Both recognizes a merge field and gives the text shown for it without data. An empty string is
// still a yes, for fields such as NEXT that show nothing; only nullopt means no merge field. A
// keyword added here needs its branch in merge_field_value too.
std::optional<std::string> merge_field_placeholder(std::string_view instr) {
  if (auto name = parse_mergefield_name(instr)) return "\u00AB" + *name + "\u00BB";
  const std::string_view t = trim_unicode_space(instr);
  const std::string_view word = merge_first_word(t);
  // The bounds are the lengths of the shortest and longest keywords below: IF has 2 letters,
  // ADDRESSBLOCK and GREETINGLINE have 12. A longer keyword would need the upper bound raised.
  if (word.size() < 2 || word.size() > 12) return std::nullopt;
  const std::string keyword = ascii::uppered(word);
  if (keyword == "IF") {
    // An IF that names no merge field doesn't depend on the record, so it isn't treated as one.
    if (t.find("MERGEFIELD") == std::string_view::npos) return std::nullopt;
    return std::string();
  }
  if (keyword == "NEXT" || keyword == "NEXTIF" || keyword == "SKIPIF" || keyword == "MERGEREC") return std::string();
  if (keyword == "ADDRESSBLOCK") return std::string("\u00ABAddressBlock\u00BB");
  if (keyword == "GREETINGLINE") return std::string("\u00ABGreetingLine\u00BB");
  return std::nullopt;
}

// Aliases must be written without spaces and underscores: find_alias_field strips both from the
// field name before comparing, so an alias containing one could never match.
const std::vector<AddressPart>& address_parts() {
  static const std::vector<AddressPart> parts{
      {"address", {"Address", "AddressLine1", "Address1", "Street"}},
      {"city", {"City", "Town"}},
      {"company", {"Company", "Organization", "CompanyName"}},
      {"country", {"Country"}},
      {"firstName", {"FirstName", "First", "GivenName"}},
      {"lastName", {"LastName", "Last", "Surname", "FamilyName"}},
      {"postal", {"PostalCode", "ZIP", "ZipCode", "Postcode"}},
      {"state", {"State", "Province", "Region"}},
      {"title", {"Title", "CourtesyTitle"}},
  };
  return parts;
}

// The order of the fields decides, not that of the aliases: with fields Address1 and Address, in
// that order, Address1 is chosen. The result keeps the data source's spelling, so First_Name
// matches the alias FirstName but comes back as First_Name, which record_field_value can look up.
std::optional<std::string> find_alias_field(const std::vector<std::string>& fields,
                                            const std::vector<std::string_view>& aliases) {
  for (const std::string& field : fields) {
    std::string squeezed;
    for (char c : field)
      if (c != ' ' && c != '_') squeezed += c;
    for (std::string_view alias : aliases)
      if (ascii::iequal(squeezed, alias)) return field;
  }
  return std::nullopt;
}

std::optional<std::string> address_field_mapping(const std::vector<std::string>& fields, std::string_view key) {
  for (const AddressPart& part : address_parts())
    if (part.key == key) return find_alias_field(fields, part.aliases);
  return std::nullopt;
}

// A record past the end, an unknown name and a record shorter than the field list each give an
// empty string. Among fields that differ only in letter case the first counts, even if its value
// is empty.
std::string record_field_value(const MergeState& m, std::size_t record, std::string_view name) {
  if (record >= m.records.size()) return {};
  for (std::size_t i = 0; i < m.fields.size(); ++i) {
    if (!ascii::iequal(m.fields[i], name)) continue;
    const MergeRecord& r = m.records[record];
    return i < r.size() ? r[i] : std::string();
  }
  return {};
}

// Joined from the inside out, so every level drops what is missing: with city Oslo, postal 0150
// and no state, `region` is "0150" and the line reads "Oslo, 0150".
std::string address_block_text(const MergeState& m, std::size_t record) {
  auto v = [&](std::string_view key) { return merge_part_value(m, record, key); };
  const std::string name = merge_join({v("title"), v("firstName"), v("lastName")}, " ");
  const std::string region = merge_join({v("state"), v("postal")}, " ");
  const std::string city = merge_join({v("city"), region}, ", ");
  return merge_join({name, v("company"), v("address"), city, v("country")}, "\n");
}

std::string greeting_line_text(const MergeState& m, std::size_t record) {
  const std::string name =
      merge_join({merge_part_value(m, record, "firstName"), merge_part_value(m, record, "lastName")}, " ");
  return name.empty() ? std::string("Dear Sir or Madam,") : "Dear " + name + ",";
}

std::optional<double> merge_number(std::string_view text) {
  if (!merge_number_grammar(text)) return std::nullopt;
  std::string_view t = text;
  const bool negative = t.starts_with('-');
  // std::from_chars accepts no leading plus, so the sign is taken off here and applied to the
  // result.
  if (t.starts_with('+') || negative) t.remove_prefix(1);
  const double sign = negative ? -1.0 : 1.0;
  if (ascii::iequal(t, "inf") || ascii::iequal(t, "infinity")) return sign * std::numeric_limits<double>::infinity();
  if (ascii::iequal(t, "nan")) return std::numeric_limits<double>::quiet_NaN();
  double value = 0;
  const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Past the range of a double: an exponent too large overflows to
    // infinity, one too small underflows to zero.
    const std::size_t e = t.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < t.size() && t[e + 1] == '-';
    return sign * (tiny ? 0.0 : std::numeric_limits<double>::infinity());
  }
  if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
  return sign * value;
}

// Returns whether the condition holds, with the quoted texts that follow the compared value. For
// IF { MERGEFIELD City } = "Oslo" "here" "away", the name is City and `after` starts at the equals
// sign; cutting at the quotes puts Oslo in piece 1, here in piece 3 and away in piece 5, the even
// pieces being what lies between quoted texts.
std::pair<bool, std::vector<std::string>> merge_condition(const MergeState& m, std::string_view instr,
                                                          std::size_t record) {
  std::string name;
  const std::size_t open = instr.find('{');
  const std::size_t first_close = instr.find('}');
  if (open != std::string_view::npos) {
    const std::size_t close = instr.find('}', open + 1);
    if (close != std::string_view::npos)
      name = parse_mergefield_name(instr.substr(open + 1, close - open - 1)).value_or(std::string());
  }
  const std::string_view after =
      first_close == std::string_view::npos ? std::string_view() : trim_unicode_space(instr.substr(first_close + 1));
  std::size_t op_len = 0;
  while (op_len < after.size() && (after[op_len] == '<' || after[op_len] == '=' || after[op_len] == '>')) ++op_len;
  const std::string_view op = after.substr(0, op_len);
  const std::vector<std::string_view> pieces = split_at(after, '"');
  const std::string value = pieces.size() > 1 ? std::string(pieces[1]) : std::string();
  std::vector<std::string> texts;
  for (std::size_t i = 3; i < pieces.size(); i += 2) texts.emplace_back(pieces[i]);

  const std::string left = record_field_value(m, record, name);
  // -1 less, 0 equal, 1 greater, 2 unordered.
  int c = 0;
  // Compared as numbers only when both sides are numbers, otherwise as text with letter case
  // counting. So 10 is greater than 9, but less than the text 9a, because 1 sorts before 9. An
  // empty value isn't a number and sorts before any other text.
  const auto nl = merge_number(trim_unicode_space(left)), nr = merge_number(trim_unicode_space(value));
  if (nl && nr) {
    // NaN gets a code of its own, so that <> holds and every other operator fails.
    if (std::isnan(*nl) || std::isnan(*nr)) c = 2;
    else c = *nl < *nr ? -1 : (*nl > *nr ? 1 : 0);
  } else {
    const int k = std::string_view(left).compare(value);
    c = k < 0 ? -1 : (k > 0 ? 1 : 0);
  }
  bool truth = false;
  // A missing or unlisted operator reaches the last branch and tests for equality.
  if (op == ">") truth = c == 1;
  else if (op == "<") truth = c == -1;
  else if (op == "<>") truth = c != 0;
  else if (op == "<=") truth = c == -1 || c == 0;
  else if (op == ">=") truth = c == 1 || c == 0;
  else truth = c == 0;
  return {truth, std::move(texts)};
}

// Nullopt tells the caller to leave the field alone, whereas an empty text output means a merge
// field that has nothing to show for this record.
std::optional<MergeFieldOutput> merge_field_value(const MergeState& m, std::string_view instr, std::size_t record) {
  using Kind = MergeFieldOutput::Kind;
  const std::string_view t = trim_unicode_space(instr);
  if (!merge_field_placeholder(t)) return std::nullopt;
  if (auto name = parse_mergefield_name(t)) return MergeFieldOutput{Kind::text, record_field_value(m, record, *name)};
  const std::string keyword = ascii::uppered(merge_first_word(t));
  if (keyword == "ADDRESSBLOCK") return MergeFieldOutput{Kind::text, address_block_text(m, record)};
  if (keyword == "GREETINGLINE") return MergeFieldOutput{Kind::text, greeting_line_text(m, record)};
  if (keyword == "MERGEREC") return MergeFieldOutput{Kind::text, std::to_string(record + 1)};
  if (keyword == "NEXT") return MergeFieldOutput{Kind::next_record, {}};
  // A condition that fails still yields an output, an empty text, so the field is removed from the
  // filled copy instead of staying in it.
  if (keyword == "NEXTIF")
    return merge_condition(m, t, record).first ? MergeFieldOutput{Kind::next_record, {}}
                                               : MergeFieldOutput{Kind::text, {}};
  if (keyword == "SKIPIF")
    return merge_condition(m, t, record).first ? MergeFieldOutput{Kind::skip_record, {}}
                                               : MergeFieldOutput{Kind::text, {}};
  if (keyword == "IF") {
    auto [truth, texts] = merge_condition(m, t, record);
    // The first text answers a true condition, the second a false one; if it wasn't written, the
    // result is empty.
    const std::size_t i = truth ? 0 : 1;
    return MergeFieldOutput{Kind::text, i < texts.size() ? texts[i] : std::string()};
  }
  return std::nullopt;
}

// Fills the blocks in place and in reading order with one record index for all of them, so a NEXT
// in a table cell makes the following cells use the next record, as on a sheet of labels. False
// means the record is to be skipped; blocks before the skip are already filled by then. Content
// nested deeper than kMergeFillDepth is left as it is and counts as success.
bool fill_blocks_for_record(const MergeState& m, BlockList& blocks, std::size_t& record, std::size_t end,
                            std::uint32_t depth) {
  if (depth > kMergeFillDepth) return true;
  for (SharedBlock& handle : blocks) {
    Block& block = Block::make_mut(handle);
    if (Paragraph* p = block.para()) {
      if (!fill_paragraph(m, *p, record, end)) return false;
      continue;
    }
    Table& table = *block.table();
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      Row& row = table.rows[r];
      for (Cell& cell : row.cells)
        if (!fill_blocks_for_record(m, cell.blocks, record, end, depth + 1)) return false;
    }
  }
  return true;
}

bool blocks_contain_merge_field(const BlockList& blocks, std::uint32_t depth) {
  if (depth > kMergeFillDepth) return false;
  for (const SharedBlock& handle : blocks) {
    const Block& block = *handle;
    if (const Paragraph* p = block.para()) {
      if (paragraph_has_merge_field(*p)) return true;
      continue;
    }
    const Table& table = *block.table();
    for (std::size_t r = 0; r < table.rows.size(); ++r)
      for (const Cell& cell : table.rows[r].cells)
        if (blocks_contain_merge_field(cell.blocks, depth + 1)) return true;
  }
  return false;
}

// Each story starts its own walk at the current record, so a NEXT in the body doesn't shift the
// values in a header. With preview off or no records, the placeholders are put back.
void refresh_merge_fields(Session& s) {
  const MergeState& m = s.state().merge;
  const bool live = m.preview && !m.records.empty();
  MergeRefresh body{m, live, m.current};
  body.blocks(s.state().document.body, 0);
  bool changed = body.changed;
  std::vector<std::uint32_t> ids;
  // The ids are gathered through the read-only view first, so that parts aren't written to while
  // they are being iterated and those without merge fields stay untouched.
  for (const auto& [id, part] : s.state().document.parts.get())
    if ((part.kind == PartKind::header || part.kind == PartKind::footer) &&
        blocks_contain_merge_field(part.blocks, 0))
      ids.push_back(id);
  for (const std::uint32_t id : ids) {
    MergeRefresh story{m, live, m.current};
    story.blocks(s.state().document.parts[id].blocks, 0);
    changed = changed || story.changed;
  }
  (void)changed;
  ++s.state().change_counter;
  s.state().modified = true;
}

}  // namespace tavix::word
