// The mailings family: the merge state's commands (start, recipients, their
// filter and sort, match fields), the merge fields and their preview, the
// error check; finish, envelopes and labels live in mailings_*.cpp.
#include <algorithm>

#include "common/text/ascii.h"
#include "common/text/ascii_upper.h"
#include "word/engine/command.h"
#include "word/engine/detail/fields.h"
#include "word/engine/detail/mailings_commands.h"
#include "word/engine/detail/merge_fields.h"
#include "word/engine/detail/recipients.h"
#include "word/engine/detail/ribbon_text.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

namespace {

// Both availability checks below answer with this text, so a disabled command gives the same
// reason whichever check stopped it.
constexpr std::string_view kSelectRecipientsFirst = "select recipients first";

// Returns the reason a command can't run, or nothing when it can. Fields alone are enough: a
// filter that matches no one leaves `records` empty while `fields` stays filled, and the edit,
// filter and sort commands must still run then, or the user could not loosen that filter.
std::optional<std::string_view> recipient_list_available(const Session& s) {
  if (s.state().merge.fields.empty() && s.state().merge.records.empty()) return kSelectRecipientsFirst;
  return std::nullopt;
}

// Stricter than the check above: at least one record has to pass the filter. The commands that use
// it step through, search or merge `records`, so a list that is loaded but filtered down to
// nothing disables them too.
std::optional<std::string_view> merge_records_available(const Session& s) {
  if (s.state().merge.records.empty()) return kSelectRecipientsFirst;
  return std::nullopt;
}

// Starts from an explicit array so that an empty vector is answered as [] and not as null.
JsonValue mailings_strings(const std::vector<std::string>& texts) {
  JsonValue out = JsonValue::array();
  for (const std::string& t : texts) out.push_back(t);
  return out;
}

// ---- start, match fields

CommandResult mailings_start(Session& s, const JsonValue& args) {
  // The kind is lowercased before the lookup and stored that way, so "Directory" is kept as
  // "directory". The spelling matters later: mailings_finish compares the stored kind with
  // "directory" exactly.
  static constexpr std::string_view kKinds[] = {"letters", "emails", "envelopes", "labels", "directory", "normal"};
  std::string kind = optional_text(args, "kind").value_or("letters");
  for (char& c : kind) c = ascii::lower(c);
  if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds))
    return std::unexpected(SessionError::bad_params(
        "`kind` must be one of letters, emails, envelopes, labels, directory, normal"));
  // Only the kind changes here. A recipient list, its filter and the preview state stay as they
  // were, so the kind can be switched in the middle of the work.
  s.state().merge.kind = kind;
  return JsonValue{{"kind", kind}};
}

// Each address part looks for a list field among its aliases. A part without a match is still put
// in the answer, as null, so the caller sees the full set of keys and which of them are unmatched.
CommandResult mailings_match_fields(Session& s, const JsonValue&) {
  JsonValue address = JsonValue::object();
  for (const AddressPart& part : address_parts()) {
    const auto field = find_alias_field(s.state().merge.fields, part.aliases);
    address[std::string(part.key)] = field ? JsonValue(*field) : JsonValue();
  }
  return JsonValue{{"fields", mailings_strings(s.state().merge.fields)}, {"address", std::move(address)}};
}

// ---- the recipient list

CommandResult mailings_recipients(Session& s, const JsonValue& args) {
  auto read = read_recipients(args);
  // The source is read in full before the session is touched, so a list that can't be read leaves
  // the current recipients in place.
  if (!read) return std::unexpected(read.error());
  // No error but no list either means the workbook needs a sheet chosen. The sheet names go back
  // to the caller, who is expected to call again with `sheet`; nothing is installed.
  if (!read->list) return JsonValue{{"sheets", mailings_strings(read->choose_from)}, {"chooseSheet", true}};
  // The answer has to be built before install_recipient_list, because the list is moved into that
  // call and its fields and record count can't be read afterwards.
  JsonValue out{{"fields", mailings_strings(read->list->fields)}, {"records", read->list->records.size()}};
  if (read->sheet) out["sheet"] = *read->sheet;
  install_recipient_list(s, std::move(*read->list));
  return out;
}

// Two commands in one: without a `rows` array it only reports the list, with one it replaces the
// list. The report gives the rows of `all_records`, so rows hidden by the filter can be edited as
// well, while `records` counts just those that merge.
CommandResult mailings_edit_recipients(Session& s, const JsonValue& args) {
  MergeState& m = s.state().merge;
  if (!arg(args, "rows").is_array()) {
    JsonValue rows = JsonValue::array();
    for (const MergeRecord& r : m.all_records) rows.push_back(mailings_strings(r));
    return JsonValue{{"headers", mailings_strings(m.fields)},
                     {"rows", std::move(rows)},
                     {"records", m.records.size()},
                     {"rules", rules_to_json(m.rules)},
                     {"sort", sort_keys_to_json(m.sort)}};
  }
  // The filter and the sort are copied out before the new list is installed and put back after it,
  // so editing rows does not cost the user their filter.
  std::vector<FilterRule> rules = m.rules;
  std::vector<MergeSortKey> sort = m.sort;
  auto list = recipient_list_from_rows(JsonValue{{"rows", arg(args, "rows")}, {"fields", arg(args, "fields")}});
  // Returning here leaves list, filter and sort as they were, since the session has only been read
  // so far.
  if (!list) return std::unexpected(list.error());
  install_recipient_list(s, std::move(*list));
  m.rules = std::move(rules);
  m.sort = std::move(sort);
  // Has to come after the rules and sort are back in place, as it works out `records` from them.
  // In the answer below, `records` is what passes the filter and `of` is the whole list.
  apply_recipient_filter(s);
  return JsonValue{{"fields", mailings_strings(m.fields)}, {"records", m.records.size()}, {"of", m.all_records.size()}};
}

// The rules are replaced on each call, not added to. What happens to the sort depends on the keys
// given: with `sort` it is replaced, with `rules` alone the current one is kept, and with neither
// it is cleared, which is how {} resets both.
CommandResult mailings_filter_recipients(Session& s, const JsonValue& args) {
  MergeState& m = s.state().merge;
  const bool has_rules = args.is_object() && args.contains("rules");
  const bool has_sort = args.is_object() && args.contains("sort");
  // Rules and sort keys are both parsed before either is stored. A mistake in `sort` therefore
  // can't leave new rules combined with the old order.
  auto rules = parse_filter_rules(arg(args, "rules"), m.fields);
  if (!rules) return std::unexpected(rules.error());
  std::vector<MergeSortKey> sort;
  if (has_sort) {
    auto keys = parse_sort_keys(arg(args, "sort"), m.fields);
    if (!keys) return std::unexpected(keys.error());
    sort = std::move(*keys);
  } else if (has_rules) {
    sort = m.sort;
  }
  m.rules = std::move(*rules);
  m.sort = std::move(sort);
  // Stored rules and keys have no effect on `records` until this runs, and filter_result reads the
  // state after it.
  apply_recipient_filter(s);
  return filter_result(m);
}

CommandResult mailings_sort_recipients(Session& s, const JsonValue& args) {
  MergeState& m = s.state().merge;
  // Accepts {"sort": [...]} or the short form {"field": ..., "descending": ...}, where the whole
  // argument object serves as the one key; `sort` wins if both are there. With neither, the value
  // stays null, which stands for the list's own order.
  JsonValue sort_arg;
  if (args.is_object() && args.contains("sort")) sort_arg = args.at("sort");
  else if (args.is_object() && args.contains("field")) sort_arg = args;
  auto keys = parse_sort_keys(sort_arg, m.fields);
  if (!keys) return std::unexpected(keys.error());
  m.sort = std::move(*keys);
  apply_recipient_filter(s);
  return filter_result(m);
}

// ---- merge fields

std::string quote_field_name(std::string_view name) {
  // A name with a space needs quotes to stay one argument of the field instruction: City stays
  // City, First Name becomes "First Name".
  if (name.find(' ') == std::string_view::npos) return std::string(name);
  return "\"" + std::string(name) + "\"";
}

// Shared end of the commands that insert a field. The field first gets `shown` as its text; the
// refresh then brings it in line with the current preview state, so a field inserted during a
// preview is treated like the others. A failed insertion returns before the refresh.
CommandResult insert_merge_field(Session& s, std::string instr, std::string shown) {
  if (auto done = replace_selection_with_field(s, std::move(instr), std::move(shown)); !done) {
    return std::unexpected(done.error());
  }
  refresh_merge_fields(s);
  return s.selection_value();
}

CommandResult mailings_insert_field(Session& s, const JsonValue& args) {
  auto name = required_text(args, "field");
  if (!name) return std::unexpected(name.error());
  // For First Name the instruction is MERGEFIELD "First Name" and the text is «First Name»,
  // without the quotes. The name is not checked against the recipient list, so fields can be
  // placed before a list is chosen; mailings_check_errors reports the unknown ones.
  return insert_merge_field(s, "MERGEFIELD " + quote_field_name(*name), "\u00AB" + *name + "\u00BB");
}

CommandResult mailings_address_block(Session& s, const JsonValue&) {
  return insert_merge_field(s, "ADDRESSBLOCK", "\u00ABAddressBlock\u00BB");
}

CommandResult mailings_greeting_line(Session& s, const JsonValue&) {
  return insert_merge_field(s, "GREETINGLINE", "\u00ABGreetingLine\u00BB");
}

// Builds the instruction text for a rule field. The rule is matched in upper case, so "SkipIf"
// works, and the operator in a condition is fixed to equality.
CommandResult mailings_rules(Session& s, const JsonValue& args) {
  const std::string rule = ascii::uppered(optional_text(args, "rule").value_or(""));
  const std::string field = quote_field_name(optional_text(args, "field").value_or("Field"));
  const std::string value = optional_text(args, "value").value_or("");
  // Stays in force for a missing rule or one that none of the branches below matches, as well as
  // for NEXT itself.
  std::string instr = "NEXT";
  if (rule == "MERGEREC") {
    instr = "MERGEREC";
  } else if (rule == "SKIPIF" || rule == "NEXTIF") {
    // With rule "skipif", field "City" and value "Paris" this gives SKIPIF { MERGEFIELD City } =
    // "Paris".
    instr = rule + " { MERGEFIELD " + field + " } = \"" + value + "\"";
  } else if (rule == "IF") {
    // The two texts follow the condition, each in quotes, so an absent `then` or `else` still
    // holds its place as "". With City, Paris, "local" and no else: IF { MERGEFIELD City } =
    // "Paris" "local" "".
    instr = "IF { MERGEFIELD " + field + " } = \"" + value + "\" \"" + optional_text(args, "then").value_or("") +
            "\" \"" + optional_text(args, "else").value_or("") + "\"";
  }
  return insert_merge_field(s, std::move(instr), {});
}

CommandResult mailings_highlight_fields(Session& s, const JsonValue& args) {
  // Sets the state when `value` is given and flips it otherwise, so one command serves both as a
  // toggle button and as an explicit setting.
  s.state().merge.highlight = arg_bool(args, "value").value_or(!s.state().merge.highlight);
  return JsonValue{{"value", s.state().merge.highlight}};
}

// ---- preview

CommandResult mailings_preview(Session& s, const JsonValue& args) {
  s.state().merge.preview = arg_bool(args, "value").value_or(!s.state().merge.preview);
  // The flag alone does not change the document; the refresh applies it to the merge fields.
  // `current` counts from 0, so the answer adds 1.
  refresh_merge_fields(s);
  return JsonValue{{"preview", s.state().merge.preview}, {"record", s.state().merge.current + 1}};
}

// Shared by next and previous; only the sign of `step` counts, and the move is one record at a
// time. At either end the position stays put: with 3 records and `current` 2, next answers record
// 3 of 3 again.
CommandResult step_preview_record(Session& s, int step) {
  MergeState& m = s.state().merge;
  const std::size_t n = m.records.size();
  if (step > 0 && m.current + 1 < n) ++m.current;
  else if (step < 0 && m.current > 0) --m.current;
  // Pulls a position that lies past the end back to the last record. The test for zero matters
  // because n - 1 on an unsigned 0 would wrap round to a huge index.
  m.current = std::min(m.current, n == 0 ? 0 : n - 1);
  // Stepping turns the preview on, and the refresh has to follow both this flag and the new
  // position.
  m.preview = true;
  refresh_merge_fields(s);
  return JsonValue{{"record", m.current + 1}, {"of", n}};
}

CommandResult mailings_next(Session& s, const JsonValue&) { return step_preview_record(s, 1); }
CommandResult mailings_previous(Session& s, const JsonValue&) { return step_preview_record(s, -1); }

CommandResult mailings_find_recipient(Session& s, const JsonValue& args) {
  auto text = required_text(args, "text");
  if (!text) return std::unexpected(text.error());
  // The search text and the values are both lowercased, so the match ignores case and may sit
  // anywhere in a value: "son" finds "Jackson".
  const std::string needle = unicode_lower(*text);
  MergeState& m = s.state().merge;
  // The search runs over the filtered records from the first one, not from the current position,
  // so the same text finds the same record again as long as the list is unchanged.
  for (std::size_t i = 0; i < m.records.size(); ++i) {
    const MergeRecord& r = m.records[i];
    // A record may hold more or fewer values than there are fields. The smaller count keeps the
    // index inside the record and leaves out values that have no field name.
    const std::size_t values = std::min(r.size(), m.fields.size());
    for (std::size_t k = 0; k < values; ++k) {
      if (unicode_lower(r[k]).find(needle) == std::string::npos) continue;
      // Position and preview change only on a match; a search that finds nothing leaves both
      // alone.
      m.current = i;
      m.preview = true;
      refresh_merge_fields(s);
      return JsonValue{{"record", i + 1}};
    }
  }
  return std::unexpected(SessionError::failed("no matching recipient"));
}

// ---- the error check

void mailings_collect_names(const BlockList& blocks, std::vector<std::string>& names) {
  // Gathers the merge field names in order of first appearance. The duplicate test is exact, so
  // "City" and "city" are both collected, although the check against the list later ignores that
  // difference.
  for (const SharedBlock& handle : blocks) {
    Block::for_each_paragraph(*handle, [&names](const Paragraph& p) {
      for (const InlineObject& obj : p.objects) {
        const auto* field = obj.as<InlineObject::Field>();
        if (!field) continue;
        // Yields no name for a field whose instruction is not a merge field, and such a field is
        // passed over.
        auto name = parse_mergefield_name(field->instr);
        if (name && std::find(names.begin(), names.end(), *name) == names.end()) names.push_back(std::move(*name));
      }
    });
  }
}

CommandResult mailings_check_errors(Session& s, const JsonValue&) {
  std::vector<std::string> names;
  mailings_collect_names(s.state().document.body, names);
  // Merge fields can also sit in headers and footers, which are kept as parts outside the body;
  // parts of other kinds are not searched.
  for (const auto& [id, part] : s.state().document.parts.get())
    if (part.kind == PartKind::header || part.kind == PartKind::footer) mailings_collect_names(part.blocks, names);
  std::vector<std::string> unknown;
  for (const std::string& n : names) {
    // Field names match without regard to ASCII case. With no list loaded nothing is known, so
    // every name that was found is reported. Finding unknown fields is not a failure of the
    // command: it answers with `ok` false.
    const bool known = std::any_of(s.state().merge.fields.begin(), s.state().merge.fields.end(),
                                   [&n](const std::string& f) { return ascii::iequal(f, n); });
    if (!known) unknown.push_back(n);
  }
  return JsonValue{{"ok", unknown.empty()}, {"unknownFields", mailings_strings(unknown)}, {"records", s.state().merge.records.size()}};
}

}  // namespace

// Puts a newly built document in place of the session's. The old settings are read through a
// reference into the current document, so they have to be copied before load_document replaces it.
void mailings_replace_document(Session& s, Document doc) {
  // The editing restriction of the main document stays in force over the
  // document made from it, so a protected document is never traded for an
  // unprotected one by a merge, an envelope or a label sheet.
  const Settings& from = s.state().document.settings;
  if (from.protection) {
    doc.settings.protection = from.protection;
    doc.settings.protect_formatting = from.protect_formatting;
    doc.settings.protect_hash = from.protect_hash;
    doc.settings.track_changes = from.track_changes;
  }
  // The undo and redo stacks and the count of trimmed steps are taken out before the load and put
  // back after it, so the session's history carries on across the change of document.
  std::vector<UndoHandle> undo = std::move(s.state().undo);
  std::vector<UndoHandle> redo = std::move(s.state().redo);
  const std::uint64_t trimmed = s.state().trimmed_steps;
  s.load_document(std::move(doc));
  s.state().undo = std::move(undo);
  s.state().redo = std::move(redo);
  s.state().trimmed_steps = trimmed;
  // The new document did not come from the main document's file, so the session must not go on
  // linking it to that path.
  s.state().file_path.reset();
}

std::vector<std::string> mailings_text_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (lines.size() < 19) {
    const std::size_t nl = text.find('\n', from);
    if (nl == std::string_view::npos) break;
    lines.emplace_back(text.substr(from, nl - from));
    from = nl + 1;
  }
  // Runs for any input, so the result has at least one entry: "" gives one empty line, and "A\n"
  // gives "A" and an empty line. Callers rely on this to get at least one paragraph.
  lines.emplace_back(text.substr(from));
  return lines;
}

// An entry with nullptr in place of a check has no precondition. The last value is true for the
// commands whose handlers insert or refresh fields or build a document, and false for those that
// set up the merge state or report on it.
void register_mailing_commands(std::vector<CommandSpec>& out) {
  constexpr std::string_view kStart = "Mailings › Start Mail Merge";
  constexpr std::string_view kEditList = "Mailings › Start Mail Merge › Edit Recipient List";
  constexpr std::string_view kWrite = "Mailings › Write & Insert Fields";
  constexpr std::string_view kPreview = "Mailings › Preview Results";
  constexpr std::string_view kFinish = "Mailings › Finish";
  constexpr std::string_view kCreate = "Mailings › Create";
  constexpr std::string_view kSortArgs = R"~({"sort"?: [{"field": string, "descending"?: bool}]} | {"field": string, "descending"?: bool} (no params: the list's own order))~";
  out.push_back({"mailings.start", "Start Mail Merge", kStart, "",
                 R"~({"kind": "letters|emails|envelopes|labels|directory|normal"})~", nullptr, mailings_start, false});
  out.push_back({"mailings.recipients", "Select Recipients", kStart, "",
                 R"~({"csv"?: string, "path"?: string (.csv/.tsv/.txt, or a .xlsx/.xlsm/.xls/.ods workbook), "data"?: base64 (a file's bytes, as for path), "encoding"?: string (a text list's encoding, e.g. "gbk", "big5", "shift_jis", "utf-16le"; default: detected), "sheet"?: name | number (1 = first; a workbook with several sheets and no sheet answers {"sheets": [...], "chooseSheet": true} and loads nothing), "headers"?: bool (default true: the first non-blank row names the fields; false: fields are Column 1…N), "rows"?: [{field: value}] | [[value]], "fields"?: [string] (column order; required with array rows)})~",
                 nullptr, mailings_recipients, false});
  out.push_back({"mailings.editRecipients", "Edit Recipient List", kStart, "Alt+Shift+E",
                 R"~({"rows"?: [{field: value}] | [[value]], "fields"?: [string]} (no params: the list as {headers, rows (every record), records (how many merge), rules, sort}))~",
                 recipient_list_available, mailings_edit_recipients, false});
  out.push_back({"mailings.filterRecipients", "Filter Recipients", kEditList, "",
                 R"~({"rules"?: [{"field": string, "op": "equal|notEqual|less|greater|lessOrEqual|greaterOrEqual|blank|notBlank|contains|notContains", "value"?: string, "join"?: "and|or" (with the rule before; And binds tighter)}], "sort"?: [{"field": string, "descending"?: bool}]} (replaces the filter; `sort` too when given; {} clears both). Preview, Finish & Merge and labels use only the matching records, in sort order)~",
                 recipient_list_available, mailings_filter_recipients, false});
  out.push_back({"mailings.sortRecipients", "Sort Recipients", kEditList, "", kSortArgs, recipient_list_available,
                 mailings_sort_recipients, false});
  out.push_back({"mailings.insertField", "Insert Merge Field", kWrite, "Alt+Shift+F", R"~({"field": string})~", nullptr,
                 mailings_insert_field, true});
  out.push_back({"mailings.addressBlock", "Address Block", kWrite, "", "{}", nullptr, mailings_address_block, true});
  out.push_back({"mailings.greetingLine", "Greeting Line", kWrite, "", "{}", nullptr, mailings_greeting_line, true});
  out.push_back({"mailings.rules", "Rules", kWrite, "",
                 R"~({"rule": "IF|SKIPIF|NEXTIF|NEXT|MERGEREC", "field"?, "value"?, "then"?, "else"?})~", nullptr,
                 mailings_rules, true});
  out.push_back({"mailings.matchFields", "Match Fields", kWrite, "", "{}", nullptr, mailings_match_fields, false});
  out.push_back({"mailings.highlightFields", "Highlight Merge Fields", kWrite, "", "{}", nullptr,
                 mailings_highlight_fields, false});
  // The preview commands need a record that passes the filter, which also means that the record
  // number they answer with refers to a real record.
  out.push_back({"mailings.preview", "Preview Results", kPreview, "Alt+Shift+K", "{}", merge_records_available,
                 mailings_preview, true});
  out.push_back({"mailings.next", "Next Record", kPreview, "", "{}", merge_records_available, mailings_next, true});
  out.push_back(
      {"mailings.previous", "Previous Record", kPreview, "", "{}", merge_records_available, mailings_previous, true});
  out.push_back({"mailings.findRecipient", "Find Recipient", kPreview, "", "{}", merge_records_available,
                 mailings_find_recipient, true});
  out.push_back({"mailings.checkErrors", "Check for Errors", kFinish, "", "{}", nullptr, mailings_check_errors, false});
  out.push_back({"mailings.finish", "Finish & Merge", kFinish, "Alt+Shift+N",
                 R"~({"path"?: string (save the merged document), "from"?: n, "to"?: n})~", merge_records_available,
                 mailings_finish, true});
  // Envelopes and labels need no recipients: both fall back to placeholder text when they have
  // neither a text nor a record.
  out.push_back({"mailings.envelopes", "Envelopes", kCreate, "",
                 R"~({"delivery": string, "return"?: string, "size"?: "Envelope #10|#9|Monarch|DL|C4|C5|C6|B5", "width"?: pt, "height"?: pt, "add"?: bool (add to this document instead of a new one)})~",
                 nullptr, mailings_envelopes, true});
  out.push_back({"mailings.labels", "Labels", kCreate, "",
                 R"~({"text"?: string, "product"?: "letter-3x10|letter-2x10|letter-2x7|letter-2x5|letter-4x20|a4-3x7|a4-2x7|a4-3x8|a4-2x4", "rows"?: n, "cols"?: n, "fromRecipients"?: bool, "single"?: {"row": n, "col": n}})~",
                 nullptr, mailings_labels, true});
}

}  // namespace tavix::word
