// Zotero's calls on the document (see word/engine/zotero_document.h).
#include "word/engine/zotero_document.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>

#include "common/text/ascii.h"
#include "word/engine/params.h"
#include "word/engine/detail/private_commands.h"
#include "word/engine/text_helpers.h"
#include "word/formats/formats.h"

namespace tavix::word {

namespace {

constexpr std::string_view kZoteroAddin = "ADDIN";
constexpr std::string_view kZoteroWord = "ZOTERO_";
constexpr std::string_view kZoteroPrefName = "ZOTERO_PREF_";
constexpr std::size_t kZoteroPrefChars = 255;  // a custom property's text holds at most this many
constexpr std::int64_t kZoteroDocumentId = 1;  // one document per editor
constexpr std::size_t kZoteroMaxCode = std::size_t{16} << 20;
constexpr std::string_view kZoteroFieldsChanged =
    "the document's Zotero fields changed during this operation; refresh the citations in Zotero";

constexpr std::string_view kInsertId = "zotero.insertField";
constexpr std::string_view kChangeId = "zotero.changeField";
constexpr std::string_view kDataId = "zotero.documentData";

bool zotero_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The offset of the code within an "ADDIN ZOTERO_…" instruction, where the
// word after "ZOTERO_" starts; none for other instructions.
std::optional<std::size_t> zotero_code_offset(std::string_view instr) {
  std::size_t at = 0;
  while (at < instr.size() && zotero_space(instr[at])) ++at;
  if (!ascii::iequal(instr.substr(at, kZoteroAddin.size()), kZoteroAddin)) return std::nullopt;
  at += kZoteroAddin.size();
  if (at >= instr.size() || !zotero_space(instr[at])) return std::nullopt;
  while (at < instr.size() && zotero_space(instr[at])) ++at;
  if (!ascii::iequal(instr.substr(at, kZoteroWord.size()), kZoteroWord)) return std::nullopt;
  return at + kZoteroWord.size();
}

std::string zotero_code(std::string_view instr) {
  const auto at = zotero_code_offset(instr);
  return at ? std::string(instr.substr(*at)) : std::string();
}

std::string zotero_instruction(std::string_view code) {
  return std::string(kZoteroAddin) + " " + std::string(kZoteroWord) + std::string(code);
}

std::vector<FieldRef> zotero_fields(const Session& s) {
  std::vector<FieldRef> out;
  for (FieldRef& f : s.story_fields(StoryRef::body()))
    if (is_zotero_field_instruction(f.instr)) out.push_back(std::move(f));
  return out;
}

// The position just after the field's last marker.
Pos zotero_field_after(const FieldRef& f) {
  Pos after = f.end ? *f.end : f.start;
  after.off += OBJECT_MARKER.size();
  return after;
}

std::string zotero_without_markers(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at, OBJECT_MARKER.size()) == OBJECT_MARKER) {
      at += OBJECT_MARKER.size();
      continue;
    }
    out += text[at++];
  }
  return out;
}

// What the field shows; paragraphs of a field with end markers are joined
// with line feeds.
std::string zotero_field_text(const Document& doc, const FieldRef& f) {
  if (!f.end) {
    const Paragraph* p = doc.paragraph_at(f.start);
    const InlineObject* o = p ? p->object_at(f.start.off) : nullptr;
    const auto* field = o ? o->as<InlineObject::Field>() : nullptr;
    return field ? field->result : std::string();
  }
  std::string out;
  const std::vector<IndexPath> paths = doc.paragraphs_in_range(f.start, *f.end);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const Paragraph* p = doc.paragraph_at_path(f.start.story, paths[i]);
    if (!p) continue;
    const std::size_t from = paths[i] == f.start.path ? std::min(p->text.size(), std::size_t(f.start.off) + 3) : 0;
    const std::size_t to = paths[i] == f.end->path ? std::min(p->text.size(), std::size_t(f.end->off)) : p->text.size();
    if (i > 0) out += '\n';
    if (to > from) out += zotero_without_markers(std::string_view(p->text).substr(from, to - from));
  }
  return out;
}

// Zotero's rich text is RTF; the field keeps its paragraphs' plain text.
std::expected<std::vector<std::string>, std::string> zotero_paragraphs(const std::string& text, bool rich) {
  std::vector<std::string> out;
  if (rich && text.starts_with("{\\rtf")) {
    auto read = document_format(FormatId::Rtf).read("citation.rtf", text, ReadOptions{});
    if (!read) return std::unexpected("the rich text is not RTF: " + read.error().text);
    const Document* doc = &read->document;
    for (const IndexPath& path : doc->paragraph_paths(StoryRef::body()))
      if (const Paragraph* p = doc->paragraph_at_path(StoryRef::body(), path)) out.push_back(zotero_without_markers(p->text));
    while (out.size() > 1 && out.back().empty()) out.pop_back();
  } else {
    std::size_t at = 0;
    while (true) {
      const std::size_t nl = text.find('\n', at);
      std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(std::move(line));
      if (nl == std::string::npos) break;
      at = nl + 1;
    }
  }
  if (out.empty()) out.emplace_back();
  return out;
}

// ----------------------------------------------------------------- the commands the calls run

std::expected<const FieldRef*, SessionError> zotero_field_arg(const std::vector<FieldRef>& fields, const JsonValue& args) {
  const JsonValue& index = args.is_object() && args.contains("index") ? args["index"] : JsonValue();
  if (!index.is_number_unsigned() || index.get<std::uint64_t>() >= fields.size())
    return std::unexpected(SessionError::bad_params("no such Zotero field"));
  return &fields[index.get<std::size_t>()];
}

CharProps zotero_props_at(const Document& doc, const Pos& pos) {
  const Paragraph* p = doc.paragraph_at(pos);
  return p ? p->char_props_at(pos.off) : CharProps();
}

// Puts a field with this instruction and these paragraphs at `at`: one
// simple field for one paragraph, start and end markers around several.
std::expected<Pos, SessionError> zotero_put(Document& doc, Pos at, const std::string& instr,
                                            const std::vector<std::string>& paragraphs, const CharProps& props) {
  auto step = [](std::expected<Pos, EditError> r) -> std::expected<Pos, SessionError> {
    if (!r) return std::unexpected(SessionError::from_edit(r.error()));
    return *r;
  };
  if (paragraphs.size() <= 1) {
    InlineObject::Field field;
    field.instr = instr;
    field.result = paragraphs.empty() ? std::string() : paragraphs.front();
    return step(doc.insert_object(at, InlineObject(std::move(field)), props));
  }
  InlineObject::FieldStart start;
  start.instr = instr;
  auto r = step(doc.insert_object(at, InlineObject(std::move(start)), props));
  for (std::size_t i = 0; r && i < paragraphs.size(); ++i) {
    if (!paragraphs[i].empty()) r = step(doc.insert_text(*r, paragraphs[i], props));
    if (r && i + 1 < paragraphs.size()) r = step(doc.split_paragraph(*r));
  }
  if (!r) return r;
  return step(doc.insert_object(*r, InlineObject(InlineObject::FieldEnd{}), props));
}

CommandResult zotero_insert_field(Session& s, const JsonValue& args) {
  auto code = required_text(args, "code");
  if (!code) return std::unexpected(code.error());
  const CharProps props = s.caret_char_props();
  auto at = s.delete_selection();
  if (!at) return std::unexpected(at.error());
  auto after = zotero_put(s.document, *at, zotero_instruction(*code), {""}, props);
  if (!after) return std::unexpected(after.error());
  s.selection = Selection::collapsed_at(*after);
  return JsonValue{{"story", at->story.kind}, {"off", at->off}};
}

CommandResult zotero_change_field(Session& s, const JsonValue& args) {
  const std::vector<FieldRef> fields = zotero_fields(s);
  auto found = zotero_field_arg(fields, args);
  if (!found) return std::unexpected(found.error());
  const FieldRef& f = **found;
  const std::string op = optional_text(args, "op").value_or("");
  Document& doc = s.document;
  auto paragraph = doc.paragraph_at_or_err(f.start);
  if (!paragraph) return std::unexpected(SessionError::from_edit(paragraph.error()));
  InlineObject* object = (*paragraph)->object_at_mut(f.start.off);
  auto* simple = object ? object->as<InlineObject::Field>() : nullptr;
  auto* start = object ? object->as<InlineObject::FieldStart>() : nullptr;
  if (!simple && !start) return std::unexpected(SessionError::failed("the Zotero field is gone"));
  if (op == "code") {
    auto code = required_text(args, "value");
    if (!code) return std::unexpected(code.error());
    (simple ? simple->instr : start->instr) = zotero_instruction(*code);
    (*paragraph)->renew_rev();
    return JsonValue();
  }
  if (op == "text") {
    auto text = required_text(args, "value");
    if (!text) return std::unexpected(text.error());
    auto paragraphs = zotero_paragraphs(*text, arg_bool(args, "rich").value_or(false));
    if (!paragraphs) return std::unexpected(SessionError::bad_params(paragraphs.error()));
    if (simple && paragraphs->size() == 1) {
      simple->result = paragraphs->front();
      (*paragraph)->renew_rev();
      return JsonValue();
    }
    const CharProps props = zotero_props_at(doc, f.start);
    auto removed = doc.delete_range(f.start, zotero_field_after(f));
    if (!removed) return std::unexpected(SessionError::from_edit(removed.error()));
    auto put = zotero_put(doc, *removed, f.instr, *paragraphs, props);
    if (!put) return std::unexpected(put.error());
    return JsonValue();
  }
  if (op == "delete") {
    auto removed = doc.delete_range(f.start, zotero_field_after(f));
    if (!removed) return std::unexpected(SessionError::from_edit(removed.error()));
    return JsonValue();
  }
  if (op == "removeCode") {
    if (simple) {
      const std::string text = simple->result;
      const CharProps props = zotero_props_at(doc, f.start);
      auto removed = doc.delete_range(f.start, zotero_field_after(f));
      if (!removed) return std::unexpected(SessionError::from_edit(removed.error()));
      if (!text.empty())
        if (auto put = doc.insert_text(*removed, text, props); !put) return std::unexpected(SessionError::from_edit(put.error()));
      return JsonValue();
    }
    // The end marker first, so the start keeps its place.
    Pos end_after = *f.end;
    end_after.off += OBJECT_MARKER.size();
    if (auto r = doc.delete_range(*f.end, end_after); !r) return std::unexpected(SessionError::from_edit(r.error()));
    Pos start_after = f.start;
    start_after.off += OBJECT_MARKER.size();
    if (auto r = doc.delete_range(f.start, start_after); !r) return std::unexpected(SessionError::from_edit(r.error()));
    return JsonValue();
  }
  return std::unexpected(SessionError::bad_params("op: code|text|delete|removeCode"));
}

CommandResult zotero_store_data(Session& s, const JsonValue& args) {
  auto data = required_text(args, "data");
  if (!data) return std::unexpected(data.error());
  std::vector<CustomProp>& props = s.document.custom_props;
  std::erase_if(props, [](const CustomProp& p) { return p.name.starts_with(kZoteroPrefName); });
  std::size_t at = 0, part = 1;
  while (at < data->size()) {
    std::size_t end = at, chars = 0;
    while (end < data->size() && chars < kZoteroPrefChars) {
      end += std::max<std::size_t>(1, utf8_at(*data, end).second);
      ++chars;
    }
    end = std::min(end, data->size());
    props.push_back({std::string(kZoteroPrefName) + std::to_string(part++), "lpwstr", data->substr(at, end - at)});
    at = end;
  }
  return JsonValue();
}

// The session's commands and the three above, which only Zotero's calls run.
const std::shared_ptr<const CommandTable>& zotero_command_table() {
  static const std::shared_ptr<const CommandTable> table = [] {
    std::vector<CommandSpec> specs = build_command_table().commands();
    specs.push_back({kInsertId, "Zotero", "", "", R"({"code": string})", nullptr, zotero_insert_field, true});
    specs.push_back({kChangeId, "Zotero", "", "",
                     R"({"index": n, "op": "code|text|delete|removeCode", "value"?: string, "rich"?: bool})", nullptr,
                     zotero_change_field, true});
    specs.push_back({kDataId, "Zotero", "", "", R"({"data": string})", nullptr, zotero_store_data, true});
    return std::make_shared<const CommandTable>(std::move(specs));
  }();
  return table;
}

// ----------------------------------------------------------------- reading the calls

std::string zotero_bad(std::string_view method, std::string_view what) {
  return std::string(method) + ": " + std::string(what);
}

std::optional<std::int64_t> zotero_int(const JsonValue& v) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
    return v.get<std::int64_t>();
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (d == static_cast<double>(static_cast<std::int64_t>(d))) return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

bool zotero_is_document(const JsonValue& v) {
  if (const auto n = zotero_int(v)) return *n == kZoteroDocumentId;
  return v.is_string() && v.get<std::string>() == std::to_string(kZoteroDocumentId);
}

JsonValue zotero_field_value(std::uint64_t id, const FieldRef& f) {
  return JsonValue::array({id, zotero_code(f.instr), 0});
}

}  // namespace

bool is_zotero_field_instruction(std::string_view instruction) { return zotero_code_offset(instruction).has_value(); }

std::string zotero_document_data(const Document& doc) {
  std::map<std::uint64_t, const CustomProp*> parts;
  for (const CustomProp& p : doc.custom_props) {
    if (!p.name.starts_with(kZoteroPrefName)) continue;
    const std::string_view digits = std::string_view(p.name).substr(kZoteroPrefName.size());
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty()) parts.emplace(n, &p);
  }
  std::string out;
  for (const auto& [n, p] : parts) out += p->value;
  return out;
}

std::uint64_t ZoteroDocument::id_at(std::size_t index) { return ids_[index]; }

JsonValue ZoteroDocument::list(const Session& s) {
  const std::vector<FieldRef> fields = zotero_fields(s);
  if (ids_.size() != fields.size()) {
    ids_.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) ids_.push_back(next_id_++);
  }
  JsonValue ids = JsonValue::array(), codes = JsonValue::array(), notes = JsonValue::array();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    ids.push_back(ids_[i]);
    codes.push_back(zotero_code(fields[i].instr));
    notes.push_back(0);
  }
  return JsonValue::array({std::move(ids), std::move(codes), std::move(notes)});
}

std::optional<std::size_t> ZoteroDocument::index_of(const Session& s, const JsonValue& id, std::string& error) const {
  const auto n = zotero_int(id);
  const auto it = n && *n > 0 ? std::find(ids_.begin(), ids_.end(), static_cast<std::uint64_t>(*n)) : ids_.end();
  if (it == ids_.end()) {
    error = "no Zotero field " + id.dump();
    return std::nullopt;
  }
  if (zotero_fields(s).size() != ids_.size()) {
    error = kZoteroFieldsChanged;
    return std::nullopt;
  }
  return static_cast<std::size_t>(it - ids_.begin());
}

ZoteroReply ZoteroDocument::change(Session& s, const JsonValue& args) {
  // One undo step for the operation while nothing else changed meanwhile.
  if (changed_at_ && *changed_at_ == s.change_counter && !s.undo.empty()) s.merge_next = true;
  const std::string id = args["command"].get<std::string>();
  auto result = execute_private_command(s, zotero_command_table(), id, args["args"]);
  if (!result) return std::unexpected(result.error().display());
  changed_at_ = s.change_counter;
  return JsonValue();
}

ZoteroReply ZoteroDocument::field_call(Session& s, const std::string& method, const std::vector<JsonValue>& args) {
  const auto need = [&](std::size_t n) { return args.size() >= n; };
  if (!need(2)) return std::unexpected(zotero_bad(method, "give the document and the field"));
  std::string error;
  const auto index = index_of(s, args[1], error);
  if (!index) return std::unexpected(zotero_bad(method, error));
  const std::vector<FieldRef> fields = zotero_fields(s);
  const FieldRef& f = fields[*index];
  const auto edit = [&](JsonValue a) {
    a["index"] = *index;
    return change(s, JsonValue{{"command", kChangeId}, {"args", std::move(a)}});
  };
  if (method == "Field_getText") return JsonValue(zotero_field_text(s.document, f));
  if (method == "Field_select") {
    s.selection = Selection{f.start, zotero_field_after(f)};
    return JsonValue();
  }
  if (method == "Field_setCode") {
    if (!need(3) || !args[2].is_string()) return std::unexpected(zotero_bad(method, "give the code as a text"));
    if (args[2].get_ref<const std::string&>().size() > kZoteroMaxCode)
      return std::unexpected(zotero_bad(method, "the code is too long"));
    return edit({{"op", "code"}, {"value", args[2]}});
  }
  if (method == "Field_setText") {
    if (!need(3) || !args[2].is_string()) return std::unexpected(zotero_bad(method, "give the text as a text"));
    const bool rich = need(4) && args[3].is_boolean() && args[3].get<bool>();
    return edit({{"op", "text"}, {"value", args[2]}, {"rich", rich}});
  }
  if (method == "Field_delete" || method == "Field_removeCode") {
    auto done = edit({{"op", method == "Field_delete" ? "delete" : "removeCode"}});
    if (done) ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(*index));
    return done;
  }
  return std::unexpected("unknown Zotero call " + method);
}

ZoteroDocumentAnswer ZoteroDocument::answer(Session& s, const std::string& method, const std::vector<JsonValue>& args) {
  if (method == "Application_getActiveDocument") {
    const auto version = args.empty() ? std::nullopt : zotero_int(args[0]);
    if (!version || *version < 1) return std::unexpected(zotero_bad(method, "give the protocol version"));
    return JsonValue::array({*version, kZoteroDocumentId});
  }
  if (!method.starts_with("Document_") && !method.starts_with("Field_"))
    return std::unexpected("unknown Zotero call " + method);
  if (args.empty() || !zotero_is_document(args[0]))
    return std::unexpected(zotero_bad(method, "no such document " + (args.empty() ? std::string("(none)") : args[0].dump())));
  if (method.starts_with("Field_")) return field_call(s, method, args);
  const auto need = [&](std::size_t n) { return args.size() >= n; };
  if (method == "Document_activate" || method == "Document_setBibliographyStyle") return JsonValue();
  if (method == "Document_complete") {
    changed_at_.reset();
    return JsonValue();
  }
  if (method == "Document_displayAlert") {
    if (!need(2) || !args[1].is_string()) return std::unexpected(zotero_bad(method, "give the text"));
    return ZoteroAlert{args[1].get<std::string>(), need(3) ? zotero_int(args[2]).value_or(0) : 0,
                       need(4) ? zotero_int(args[3]).value_or(0) : 0};
  }
  if (method == "Document_getDocumentData") return JsonValue(zotero_document_data(s.document));
  if (method == "Document_setDocumentData") {
    if (!need(2) || !args[1].is_string()) return std::unexpected(zotero_bad(method, "give the data as a text"));
    return change(s, JsonValue{{"command", kDataId}, {"args", {{"data", args[1]}}}});
  }
  if (method == "Document_getFields") return list(s);
  const auto [from, to] = s.selection.ordered();
  if (method == "Document_cursorInField") {
    for (const FieldRef& f : s.selected_fields()) {
      if (!is_zotero_field_instruction(f.instr)) continue;
      (void)list(s);
      const std::vector<FieldRef> fields = zotero_fields(s);
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].start == f.start) return zotero_field_value(ids_[i], fields[i]);
    }
    return JsonValue();
  }
  const bool in_body = from.story.is_body() && to.story.is_body() && s.document.paragraph_at(from) != nullptr;
  if (method == "Document_canInsertField") {
    bool in_field = false;
    for (const FieldRef& f : s.selected_fields()) in_field = in_field || is_zotero_field_instruction(f.instr);
    return JsonValue(in_body && !in_field);
  }
  if (method == "Document_insertField") {
    if (need(3) && zotero_int(args[2]).value_or(0) != 0)
      return std::unexpected(zotero_bad(method, "citations go in the text here; choose a style that cites in the text"));
    if (!in_body) return std::unexpected(zotero_bad(method, "put the caret in the body text first"));
    (void)list(s);
    const std::size_t before = ids_.size();
    auto done = change(s, JsonValue{{"command", kInsertId}, {"args", {{"code", "TEMP"}}}});
    if (!done) return done;
    const std::vector<FieldRef> fields = zotero_fields(s);
    const Pos at = s.selection.focus;
    std::size_t index = 0;
    while (index < fields.size() && compare_pos(zotero_field_after(fields[index]), at) < 0) ++index;
    if (index >= fields.size()) return std::unexpected(zotero_bad(method, "the new field is not in the text"));
    if (fields.size() != before + 1) {
      ids_.clear();
      (void)list(s);
    } else {
      ids_.insert(ids_.begin() + static_cast<std::ptrdiff_t>(index), next_id_++);
    }
    return zotero_field_value(id_at(index), fields[index]);
  }
  return std::unexpected("unknown Zotero call " + method);
}

}  // namespace tavix::word
