// The form dialogs of the mail merge: the IF and SKIPIF rules, the
// recipient list, what Match Fields and Check for Errors found, Insert
// Merge Field and Find Recipient.
#include <algorithm>

#include "word/engine/mailings_state.h"
#include "word/engine/session.h"
#include "word/ui/detail/form_kit.h"
#include "word/ui/detail/mailing_dialogs.h"
#include "word/ui/detail/references_dialogs.h"
#include "word/ui/detail/texts.h"
#include "word/ui/dialogs_view.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace form {
namespace {

// ---- rules --------------------------------------------------------------

// The rule's keyword, the recipient field it compares (one of the list's)
// with a value, and for IF the texts it inserts either way.
struct RuleForm {
  // Holds "IF" or "SKIPIF", as open_rule sets it. The state carries the keyword, so the controls,
  // the calls and the dialog's name can all be worked out from the state alone.
  std::string rule;
  std::vector<std::string> names;
  std::string compared, value, then, otherwise;
  // Tests for SKIPIF rather than for IF, so a keyword other than SKIPIF, an empty one included,
  // gets both text boxes, sends both texts and is named "ruleIf".
  bool inserts_text() const { return rule != "SKIPIF"; }
  static constexpr auto fields() {
    using F = RuleForm;
    // Ties each state key to its member. Two keys differ by one letter: "fields" is the list to
    // choose from and "field" the choice made. The members `names`, `compared` and `otherwise` are
    // stored under other words, so code that reads the raw state must use the keys given here.
    return std::tuple{field("rule", &F::rule),   field("fields", &F::names), field("field", &F::compared),
                      field("value", &F::value), field("then", &F::then),    field("else", &F::otherwise)};
  }
};

// Variant 1 is SKIPIF, matching the second entry of kRule and of the row's titles. Both variants
// open under the name "ruleIf"; rule_name tells them apart later by the keyword in the state.
std::optional<EditorDialog> open_rule(Editor& editor, std::size_t variant) {
  const bool skip = variant == 1;
  RuleForm f;
  f.rule = skip ? "SKIPIF" : "IF";
  f.names = editor.session->merge().fields;
  // Without recipient fields the choice stays empty and the dialog still opens.
  if (!f.names.empty()) f.compared = f.names.front();
  return EditorDialog("ruleIf", skip ? 1 : 0, record_state(f));
}

std::vector<DialogControl> rule_controls(const EditorDialog& d, const Editor&) {
  using F = RuleForm;
  std::vector<DialogControl> out;
  out.push_back(pick(key(&F::compared), "Field name", std::string(key(&F::names))));
  out.push_back(simple(key(&F::value), "Compare to", ControlKind::text));
  // Read again from the state each time the controls are built, so a SKIPIF dialog has just the
  // field and the value to compare.
  if (read_record<F>(d.state).inserts_text()) {
    out.push_back(simple(key(&F::then), "Insert this text", ControlKind::text));
    out.push_back(simple(key(&F::otherwise), "Otherwise insert this text", ControlKind::text));
  }
  return out;
}

Answer rule_calls(const EditorDialog& d, const Editor&) {
  const RuleForm f = read_record<RuleForm>(d.state);
  JsonValue args{{"rule", f.rule}, {"field", f.compared}, {"value", f.value}};
  // SKIPIF sends rule, field and value alone; "then" and "else" are added just for a rule that
  // inserts text.
  if (f.inserts_text()) {
    args["then"] = f.then;
    args["else"] = f.otherwise;
  }
  return Calls{{"mailings.rules", std::move(args)}};
}

// ---- recipient list -----------------------------------------------------

// Rows keep their values under the field's position ("0", "1", ...), so a
// field name never has to be a path.
constexpr std::string_view kFilterOps[] = {"equal", "notEqual", "less", "greater", "lessOrEqual",
                                           "greaterOrEqual", "blank", "notBlank", "contains", "notContains"};

// Works on copies of the merge's fields and records, so editing the dialog leaves the session
// alone until recipients_calls turns the state into commands.
std::optional<EditorDialog> open_recipients(Editor& editor, std::size_t) {
  const MergeState& m = editor.session->merge();
  std::vector<std::string> fields = m.fields;
  std::vector<MergeRecord> records = m.all_records;
  // Both parts are needed: fields without records, or records without fields, count as no list.
  // The dialog then starts a new one with five default columns and one empty row, and "fromSource"
  // is false.
  const bool source = !fields.empty() && !records.empty();
  if (!source) {
    fields = {"First Name", "Last Name", "Address", "City", "Postal Code"};
    records = {MergeRecord(fields.size())};
  }
  JsonValue rows = JsonValue::array();
  for (const MergeRecord& r : records) {
    JsonValue row = JsonValue::object();
    // Each row gets a value for each field. With five fields, a record of three values gets empty
    // texts under "3" and "4"; values past the last field are left out.
    for (std::size_t i = 0; i < fields.size(); ++i) row[std::to_string(i)] = i < r.size() ? r[i] : std::string();
    rows.push_back(std::move(row));
  }
  // The list's sort keys (the first three) and filter rules.
  JsonValue sort = JsonValue::array(), rules = JsonValue::array();
  if (source) {
    for (std::size_t i = 0; i < m.sort.size() && i < 3; ++i)
      sort.push_back({{"field", m.sort[i].field}, {"descending", m.sort[i].descending}});
    // The operator's number is the index into kFilterOps, so the order of that table must match
    // the order of the operator's enum. The remainder by 10, the table's length, keeps the index
    // inside it; a longer table needs the same change here.
    for (const FilterRule& r : m.rules)
      rules.push_back({{"field", r.field}, {"op", std::string(kFilterOps[std::size_t(r.op) % 10])}, {"value", r.value},
                       {"join", r.join_or ? "or" : "and"}});
  }
  // Must be worked out before the state is built, because `sort` and `rules` are moved into it
  // there.
  const bool filtered = !sort.empty() || !rules.empty();
  JsonValue st{{"fields", fields},     {"rows", std::move(rows)},       {"selected", 0},
               {"fromSource", source}, {"sort", std::move(sort)},       {"sortSelected", JsonValue()},
               {"rules", std::move(rules)}, {"ruleSelected", JsonValue()}, {"filtered", filtered},
               {"search", ""}};
  // A null selection means that no entry is selected. A list that has entries starts with its
  // first one selected, so its edit controls have a row to work on.
  if (!st["sort"].empty()) st["sortSelected"] = 0;
  if (!st["rules"].empty()) st["ruleSelected"] = 0;
  // Comes after the selections are set, when the state is complete; recipients_calls later asks
  // changed() about "rows", "sort" and "rules" to decide what to send.
  keep_initial(st);
  return EditorDialog("recipientList", 0, std::move(st));
}

std::vector<DialogControl> recipients_controls(const EditorDialog& d, const Editor&) {
  const JsonValue& st = d.state;
  std::vector<DialogControl> out;
  const std::vector<std::string> fields = texts_of(detail::member(st, "fields"));
  std::vector<std::string> cols;
  std::vector<DialogControl> row_fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // The table shows the first four fields as columns, while each field gets an edit control
    // below. With the five default fields, "Postal Code" (position "4") can be edited but has no
    // column. Positions serve as keys and the field names just as labels.
    if (i < 4) cols.push_back(std::to_string(i));
    row_fields.push_back(simple(std::to_string(i), fields[i], ControlKind::text));
  }
  const std::string p0 = "Recipients", p1 = "Sort", p2 = "Filter";
  // A new recipient starts empty.
  DialogControl recipients = rows("rows", "Recipients", cols, p0);
  recipients.fresh = blank_row(selected_or_last(st, "rows"));
  out.push_back(std::move(recipients));
  row_controls(out, st, "rows", std::move(row_fields));
  Choices field_choices;
  for (const std::string& f : fields) field_choices.emplace_back(f, f);
  DialogControl keys = rows("sort", "Sort by", {"field", "descending"}, p1);
  // The sort keys and the filter rules each have a selection key of their own, so choosing one of
  // them doesn't move the selected recipient. The same key has to be passed to row_controls for
  // the list.
  keys.source = "sortSelected";
  // A new sort key starts with the first field, ascending. Without fields its name is empty, and
  // recipients_calls drops such an entry.
  keys.fresh = JsonValue{{"field", fields.empty() ? std::string() : fields.front()}, {"descending", false}};
  out.push_back(std::move(keys));
  row_controls(out, st, "sort",
               {choice("field", "Field", field_choices), simple("descending", "Descending", ControlKind::check)},
               "sortSelected");
  DialogControl rules = rows("rules", "Filter rules", {"field", "op", "value"}, p2);
  rules.source = "ruleSelected";
  rules.fresh = JsonValue{{"field", fields.empty() ? std::string() : fields.front()}, {"op", "equal"}, {"value", ""},
                          {"join", "and"}};
  out.push_back(std::move(rules));
  row_controls(out, st, "rules",
               {choice("join", "And / Or", {{"and", "And"}, {"or", "Or"}}), choice("field", "Field", field_choices),
                choice("op", "Comparison",
                       {{"equal", "Equal to"}, {"notEqual", "Not equal to"}, {"less", "Less than"},
                        {"greater", "Greater than"}, {"lessOrEqual", "Less than or equal"},
                        {"greaterOrEqual", "Greater than or equal"}, {"blank", "Is blank"},
                        {"notBlank", "Is not blank"}, {"contains", "Contains"}, {"notContains", "Does not contain"}}),
                simple("value", "Compare to", ControlKind::text)},
               "ruleSelected");
  return out;
}

// Gives at most two calls, the rows before the filter. An existing list with nothing changed gives
// none.
Answer recipients_calls(const EditorDialog& d, const Editor&) {
  const JsonValue& st = d.state;
  const bool source = flag(st, "fromSource");
  Calls calls;
  const std::vector<std::string> fields = texts_of(detail::member(st, "fields"));
  // A new list is sent even when untouched, since the session has no usable list yet; an existing
  // one is sent when its rows changed.
  if (!source || changed(st, "rows")) {
    JsonValue rows = JsonValue::array();
    for (const JsonValue& r : detail::member(st, "rows")) {
      JsonValue values = JsonValue::array();
      // Turns the row keyed by position back into a plain array in field order: {"0": "Ann", "1":
      // "Lee"} with two fields becomes ["Ann", "Lee"].
      for (std::size_t i = 0; i < fields.size(); ++i) values.push_back(text(r, std::to_string(i)));
      rows.push_back(std::move(values));
    }
    calls.push_back({source ? "mailings.editRecipients" : "mailings.recipients",
                     JsonValue{{"rows", std::move(rows)}, {"fields", fields}}});
  }
  // One command carries both lists, so a change to either sends both, the other as the state holds
  // it. Removing the last rule is a change too and sends an empty array.
  if (changed(st, "sort") || changed(st, "rules")) {
    JsonValue sort = JsonValue::array(), rules = JsonValue::array();
    for (const JsonValue& k : detail::member(st, "sort"))
      if (!text(k, "field").empty()) sort.push_back({{"field", text(k, "field")}, {"descending", flag(k, "descending")}});
    for (const JsonValue& r : detail::member(st, "rules")) {
      if (text(r, "field").empty()) continue;
      JsonValue rule{{"field", text(r, "field")}, {"op", text(r, "op").empty() ? "equal" : text(r, "op")}};
      // The two blank tests compare with nothing, so a value left over from an earlier operator
      // isn't sent.
      if (text(r, "op") != "blank" && text(r, "op") != "notBlank") rule["value"] = text(r, "value");
      // Asks whether a rule has already been kept, not whether this is the first in the state. If
      // the first rule has no field and is skipped, the second is sent without a "join", as the
      // first of a list must be. A join other than "or" is sent as "and".
      if (!rules.empty()) rule["join"] = text(r, "join") == "or" ? "or" : "and";
      rules.push_back(std::move(rule));
    }
    calls.push_back({"mailings.filterRecipients", JsonValue{{"rules", std::move(rules)}, {"sort", std::move(sort)}}});
  }
  return calls;
}

// ---- what the merge found -------------------------------------------------

std::optional<EditorDialog> open_match_fields(Editor& editor, std::size_t) {
  // Runs the command when the dialog opens, because the dialog only displays its result. If the
  // command fails, a null result is passed on and the field list comes out empty.
  auto answer = editor.session->execute("mailings.matchFields", JsonValue::object());
  return mail_merge_result_dialog("mailings.matchFields", answer ? *answer : JsonValue());
}

std::optional<EditorDialog> open_check_errors(Editor& editor, std::size_t) {
  auto answer = editor.session->execute("mailings.checkErrors", JsonValue::object());
  return mail_merge_result_dialog("mailings.checkErrors", answer ? *answer : JsonValue());
}

// What Match Fields found: the recipient fields, the field giving each part
// of an address, and the fields as one text.
struct MatchFieldsForm {
  JsonValue names, address;
  std::string field_list;
  static constexpr auto fields() {
    using F = MatchFieldsForm;
    return std::tuple{field("fields", &F::names), field("address", &F::address), field("fieldList", &F::field_list)};
  }
};

// What Check for Errors found: the number of records and the merge fields
// the list lacks, also as one text.
struct CheckErrorsForm {
  // `records` is a JSON value rather than a number so that it can stay null when no valid count
  // was given, which differs from a count of 0.
  JsonValue unknown, records;
  std::string unknown_list;
  static constexpr auto fields() {
    using F = CheckErrorsForm;
    return std::tuple{field("unknownFields", &F::unknown), field("records", &F::records),
                      field("unknownList", &F::unknown_list)};
  }
};

std::vector<DialogControl> match_fields_controls(const EditorDialog& d, const Editor&) {
  // Each part of an address with the recipient field that gives it.
  constexpr std::pair<std::string_view, std::string_view> kParts[] = {
      {"title", "Courtesy Title"}, {"firstName", "First Name"}, {"lastName", "Last Name"}, {"company", "Company"},
      {"address", "Address"},      {"city", "City"},            {"state", "State"},          {"postal", "Postal Code"},
      {"country", "Country or Region"}};
  using F = MatchFieldsForm;
  std::vector<DialogControl> out;
  const JsonValue& address = detail::member(d.state, key(&F::address));
  // Parts the result doesn't have get no line, and an address that isn't an object gives none at
  // all. The control's key is a path into the state, such as "address/city".
  for (auto [k, label] : kParts)
    if (address.is_object() && address.contains(std::string(k)))
      out.push_back(
          simple(std::string(key(&F::address)) + "/" + std::string(k), std::string(label), ControlKind::info));
  out.push_back(simple(key(&F::field_list), "Fields of the recipient list", ControlKind::info));
  return out;
}

std::vector<DialogControl> check_errors_controls(const EditorDialog&, const Editor&) {
  using F = CheckErrorsForm;
  std::vector<DialogControl> out;
  out.push_back(simple(key(&F::records), "Records", ControlKind::info));
  out.push_back(simple(key(&F::unknown_list), "Merge fields not in the recipient list", ControlKind::info));
  return out;
}

// What the dialog shows: OK only closes.
Answer no_calls(const EditorDialog&, const Editor&) { return Calls{}; }

// ---- merge field, find recipient ----------------------------------------

// The recipient list's fields, the first picked.
struct MergeFieldForm {
  std::vector<std::string> names;
  std::string picked;
  static constexpr auto fields() {
    using F = MergeFieldForm;
    return std::tuple{field("fields", &F::names), field("field", &F::picked)};
  }
};

std::optional<EditorDialog> open_merge_field(Editor& editor, std::size_t) {
  MergeFieldForm f;
  f.names = editor.session->merge().fields;
  if (!f.names.empty()) f.picked = f.names.front();
  return EditorDialog("insertMergeField", 0, record_state(f));
}

std::vector<DialogControl> merge_field_controls(const EditorDialog&, const Editor&) {
  return {pick(key(&MergeFieldForm::picked), "Fields", std::string(key(&MergeFieldForm::names)))};
}

Answer merge_field_calls(const EditorDialog& d, const Editor&) {
  return Calls{{"mailings.insertField", JsonValue{{"field", read_record<MergeFieldForm>(d.state).picked}}}};
}

// The text to find, in any field (none chosen).
struct FindRecipientForm {
  std::string find;
  JsonValue in_field;
  static constexpr auto fields() {
    using F = FindRecipientForm;
    return std::tuple{field("text", &F::find), field("field", &F::in_field)};
  }
};

std::optional<EditorDialog> open_find_recipient(Editor&, std::size_t) {
  return EditorDialog("findRecipient", 0, record_state(FindRecipientForm{}));
}

std::vector<DialogControl> find_recipient_controls(const EditorDialog&, const Editor&) {
  return {simple(key(&FindRecipientForm::find), "Find", ControlKind::text)};
}

Answer find_recipient_calls(const EditorDialog& d, const Editor&) {
  return Calls{{"mailings.findRecipient", JsonValue{{"text", read_record<FindRecipientForm>(d.state).find}}}};
}

// ---- recipient table, envelopes, labels ---------------------------------

std::optional<EditorDialog> open_select_table(Editor&, std::size_t) {
  return opened("selectTable", 0, JsonValue::object());
}

// Envelopes and labels take their state from the session through helpers shared with their own
// dialogs. Their rows in kRows give ranges and a `runs` function in place of controls and calls.
std::optional<EditorDialog> open_envelopes(Editor& editor, std::size_t) {
  return opened("envelopes", 0, envelope_dialog_json(envelopes_dialog_state(*editor.session)));
}

std::optional<EditorDialog> open_labels(Editor& editor, std::size_t) {
  return opened("labels", 0, labels_dialog_json(labels_dialog_state(*editor.session)));
}

// The rule the state holds says which of the two dialogs it is.
std::string rule_name(const EditorDialog& d) {
  return read_record<RuleForm>(d.state).inserts_text() ? "ruleIf" : "ruleSkipIf";
}

constexpr FieldRange kEnvelopeRanges[] = {{"size", 0, 7}};
constexpr FieldRange kLabelRanges[] = {{"row", 1, 40}, {"col", 1, 10}};

constexpr std::string_view kSelectTable[] = {"selectTable"};
constexpr std::string_view kEnvelopes[] = {"envelopes"};
constexpr std::string_view kLabels[] = {"labels"};
// The order matters: open_rule takes position 1 to be SKIPIF.
constexpr std::string_view kRule[] = {"ruleIf", "ruleSkipIf"};
// Both names lead to open_recipients, which ignores the variant and decides from the session's
// data whether the list is new.
constexpr std::string_view kRecipients[] = {"recipientList", "newRecipientList"};
constexpr std::string_view kMatchFields[] = {"matchFields"};
constexpr std::string_view kCheckErrors[] = {"checkErrors"};
constexpr std::string_view kMergeField[] = {"insertMergeField"};
constexpr std::string_view kFindRecipient[] = {"findRecipient"};

// A row with two names lists its command twice, once for each variant. For the recipients that
// command is "mailings.editRecipients", though recipients_calls itself chooses
// "mailings.recipients" for a new list. Match Fields and Check for Errors name no command, as
// theirs has already run by the time the dialog shows.
const Row kRows[] = {
    {.names = kRule,
     .open = open_rule,
     .controls = rule_controls,
     .calls = rule_calls,
     .commands = {"mailings.rules", "mailings.rules"},
     .name_of = rule_name,
     .titles = {"Insert Word Field: IF", "Insert Word Field: SKIPIF"}},
    {.names = kRecipients,
     .open = open_recipients,
     .controls = recipients_controls,
     .calls = recipients_calls,
     .commands = {"mailings.editRecipients", "mailings.editRecipients"},
     .titles = {"Mail Merge Recipients"}},
    {.names = kMatchFields, .open = open_match_fields, .controls = match_fields_controls, .calls = no_calls},
    {.names = kCheckErrors,
     .open = open_check_errors,
     .controls = check_errors_controls,
     .calls = no_calls,
     .titles = {"Checking and Reporting Errors"}},
    {.names = kMergeField,
     .open = open_merge_field,
     .controls = merge_field_controls,
     .calls = merge_field_calls,
     .commands = {"mailings.insertField"}},
    {.names = kFindRecipient,
     .open = open_find_recipient,
     .controls = find_recipient_controls,
     .calls = find_recipient_calls,
     .commands = {"mailings.findRecipient"}},
    {.names = kSelectTable, .open = open_select_table, .commands = {"mailings.recipients"}},
    {.names = kEnvelopes,
     .open = open_envelopes,
     .commands = {"mailings.envelopes"},
     .ranges = kEnvelopeRanges,
     .runs = references_envelope_runs},
    {.names = kLabels,
     .open = open_labels,
     .commands = {"mailings.labels"},
     .ranges = kLabelRanges,
     .runs = references_labels_runs},
};

}  // namespace

std::span<const Row> mailings_rows() { return kRows; }

}  // namespace form

// Builds the dialog from a result already at hand and runs nothing itself. Ids other than the two
// handled here give none.
std::optional<EditorDialog> mail_merge_result_dialog(std::string_view id, const JsonValue& result) {
  auto joined = [](const JsonValue& list) {
    std::string out;
    for (const std::string& t : form::texts_of(list)) out += (out.empty() ? "" : ", ") + t;
    return out;
  };
  if (id == "mailings.matchFields") {
    const JsonValue& fields = detail::member(result, "fields");
    form::MatchFieldsForm f;
    // A missing or malformed list becomes an empty array, so the state and the joined text have
    // the same form either way. The address is taken as it comes, and match_fields_controls checks
    // it.
    f.names = fields.is_array() ? fields : JsonValue::array();
    f.address = detail::member(result, "address");
    f.field_list = joined(f.names);
    return EditorDialog("matchFields", 0, form::record_state(f));
  }
  if (id == "mailings.checkErrors") {
    const JsonValue& unknown = detail::member(result, "unknownFields");
    const JsonValue& records = detail::member(result, "records");
    form::CheckErrorsForm f;
    f.unknown = unknown.is_array() ? unknown : JsonValue::array();
    // Only a whole number from 0 up is kept; -1, 2.5 or a text leaves the count null.
    if (records.is_number_integer() && records.get<std::int64_t>() >= 0) f.records = records;
    f.unknown_list = joined(f.unknown);
    return EditorDialog("checkErrors", 0, form::record_state(f));
  }
  return std::nullopt;
}

}  // namespace tavix::word::ui
