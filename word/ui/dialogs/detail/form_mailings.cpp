// The form dialogs of the mail merge: the IF and SKIPIF rules, the
// recipient list, what Match Fields and Check for Errors found, Insert
// Merge Field and Find Recipient.
#include <algorithm>

#include "word/engine/mailings_state.h"
#include "word/engine/session.h"
#include "word/ui/file_dialogs/file_browser_view.h"
#include "word/ui/dialogs/detail/form_kit.h"
#include "word/ui/dialogs/detail/mailing_dialogs.h"
#include "word/ui/dialogs/detail/references_dialogs.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace form {
namespace {

// ---- rules --------------------------------------------------------------

// The rule's keyword, the recipient field it compares (one of the list's)
// with a value, and for IF the texts it inserts either way.
struct RuleForm {
  std::string rule;
  std::vector<std::string> names;
  std::string compared, value, then, otherwise;
  // Any keyword other than SKIPIF counts as IF, so a state with an empty rule still offers both
  // texts. The controls, the call's arguments and rule_name share this one test, which keeps them
  // in agreement.
  bool inserts_text() const { return rule != "SKIPIF"; }
  // Pairs each member with its key in the dialog's state. record_state, read_record and key work
  // from this list, so renaming a key here renames it in the state as well.
  static constexpr auto fields() {
    using F = RuleForm;
    return std::tuple{field("rule", &F::rule),   field("fields", &F::names), field("field", &F::compared),
                      field("value", &F::value), field("then", &F::then),    field("else", &F::otherwise)};
  }
};

// Variant 1 opens SKIPIF and any other variant IF, in the order of the names in kRows. Both are
// built under the name ruleIf; the rule kept in the state tells them apart later, through
// rule_name.
std::optional<EditorDialog> open_rule(Editor& editor, std::size_t variant) {
  const bool skip = variant == 1;
  RuleForm f;
  f.rule = skip ? "SKIPIF" : "IF";
  f.names = editor.session->merge().fields;
  // front() on an empty vector is undefined, so a merge without fields leaves the compared field
  // empty.
  if (!f.names.empty()) f.compared = f.names.front();
  return EditorDialog("ruleIf", skip ? 1 : 0, record_state(f));
}

std::vector<DialogControl> rule_controls(const EditorDialog& d, const Editor&) {
  using F = RuleForm;
  std::vector<DialogControl> out;
  out.push_back(pick(key(&F::compared), "Field name", std::string(key(&F::names))));
  out.push_back(simple(key(&F::value), "Compare to", ControlKind::text));
  // The state decides here, not the variant, so the controls stay in step with what rule_calls
  // will send.
  if (read_record<F>(d.state).inserts_text()) {
    out.push_back(simple(key(&F::then), "Insert this text", ControlKind::text));
    out.push_back(simple(key(&F::otherwise), "Otherwise insert this text", ControlKind::text));
  }
  return out;
}

Answer rule_calls(const EditorDialog& d, const Editor&) {
  const RuleForm f = read_record<RuleForm>(d.state);
  JsonValue args{{"rule", f.rule}, {"field", f.compared}, {"value", f.value}};
  // A SKIPIF call carries rule, field and value alone; the two texts are left out rather than sent
  // empty.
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

// A sort key of the recipient list.
struct SortRow {
  std::string field;
  bool descending = false;
  static constexpr auto fields() {
    using F = SortRow;
    // form::field has to be qualified, because inside this struct the member named field hides the
    // function of that name.
    return std::tuple{form::field("field", &F::field), form::field("descending", &F::descending)};
  }
};

// A filter rule of the recipient list: the field compared, how, with what,
// and how it joins the rule before it.
struct FilterRow {
  // A fresh rule compares for equality and joins with "and". The first rule holds a join too,
  // though recipients_calls leaves it out of the first rule it sends.
  std::string field, op = "equal", value, join = "and";
  static constexpr auto fields() {
    using F = FilterRow;
    return std::tuple{form::field("field", &F::field), form::field("op", &F::op), form::field("value", &F::value),
                      form::field("join", &F::join)};
  }
};

// The recipient list: its fields, its rows (each value under its field's
// position), whether it is the merge's source, its sort keys and filter
// rules, each list with the entry chosen in it.
struct RecipientsForm {
  std::vector<std::string> names;
  JsonValue rows = JsonValue::array(), selected = 0;
  // Tells recipients_calls whether to edit the merge's list or to create a new one, so it must
  // keep the value open_recipients gave it.
  bool from_source = false;
  JsonValue sort = JsonValue::array(), sort_selected;
  JsonValue rules = JsonValue::array(), rule_selected;
  bool filtered = false;
  std::string search;
  static constexpr auto fields() {
    using F = RecipientsForm;
    return std::tuple{field("fields", &F::names),      field("rows", &F::rows),
                      field("selected", &F::selected), field("fromSource", &F::from_source),
                      field("sort", &F::sort),         field("sortSelected", &F::sort_selected),
                      field("rules", &F::rules),       field("ruleSelected", &F::rule_selected),
                      field("filtered", &F::filtered), field("search", &F::search)};
  }
};

// The variant is ignored, so both names of the row open in the same way: with the merge's list
// when it has fields and records, otherwise with a blank list to fill in.
std::optional<EditorDialog> open_recipients(Editor& editor, std::size_t) {
  const MergeState& m = editor.session->merge();
  RecipientsForm f;
  f.names = m.fields;
  std::vector<MergeRecord> records = m.all_records;
  f.from_source = !f.names.empty() && !records.empty();
  // Fields without records also end up here, and their names give way to these five. The one blank
  // record gives the table a row to type in.
  if (!f.from_source) {
    f.names = {"First Name", "Last Name", "Address", "City", "Postal Code"};
    records = {MergeRecord(f.names.size())};
  }
  for (const MergeRecord& r : records) {
    JsonValue row = JsonValue::object();
    // A record shorter than the field list is padded with empty text, and values beyond the list
    // are dropped. With three fields, the record "Ann", "Lee" becomes {"0": "Ann", "1": "Lee",
    // "2": ""}.
    for (std::size_t i = 0; i < f.names.size(); ++i) row[std::to_string(i)] = i < r.size() ? r[i] : std::string();
    f.rows.push_back(std::move(row));
  }
  // The list's sort keys (the first three) and filter rules.
  if (f.from_source) {
    for (std::size_t i = 0; i < m.sort.size() && i < 3; ++i)
      f.sort.push_back(record_state(SortRow{m.sort[i].field, m.sort[i].descending}));
    // The operator's number indexes kFilterOps, so that array must keep the order of the enum
    // behind r.op. The remainder keeps the index within the ten names: 2 gives "less", and so
    // would 12.
    for (const FilterRule& r : m.rules)
      f.rules.push_back(record_state(
          FilterRow{r.field, std::string(kFilterOps[std::size_t(r.op) % 10]), r.value, r.join_or ? "or" : "and"}));
  }
  f.filtered = !f.sort.empty() || !f.rules.empty();
  // Index 0 is an entry only when the list has one; for an empty list the choice stays null.
  if (!f.sort.empty()) f.sort_selected = 0;
  if (!f.rules.empty()) f.rule_selected = 0;
  // The opening values go in through with_initial because recipients_calls asks Edit which members
  // changed since then.
  return with_initial("recipientList", 0, f);
}

std::vector<DialogControl> recipients_controls(const EditorDialog& d, const Editor&) {
  using F = RecipientsForm;
  const JsonValue& st = d.state;
  const F f = read_record<F>(st);
  const std::string rows_key(key(&F::rows)), sort_key(key(&F::sort)), rules_key(key(&F::rules));
  std::vector<DialogControl> out;
  std::vector<std::string> cols;
  std::vector<DialogControl> row_fields;
  // The table shows at most four columns, while the row's own controls cover all the fields. With
  // the five default fields, Postal Code (position 4) can be edited below the table but isn't a
  // column in it.
  for (std::size_t i = 0; i < f.names.size(); ++i) {
    if (i < 4) cols.push_back(std::to_string(i));
    row_fields.push_back(simple(std::to_string(i), f.names[i], ControlKind::text));
  }
  const std::string p0 = "Recipients", p1 = "Sort", p2 = "Filter";
  // A new recipient starts empty.
  blank_row_list(out, st, rows_key, "Recipients", std::move(cols), std::move(row_fields), key(&F::selected), p0);
  Choices field_choices;
  for (const std::string& name : f.names) field_choices.emplace_back(name, name);
  const std::string first = f.names.empty() ? std::string() : f.names.front();
  DialogControl keys =
      rows(sort_key, "Sort by", {std::string(key(&SortRow::field)), std::string(key(&SortRow::descending))}, p1);
  keys.source = key(&F::sort_selected);
  // An added sort key starts on the first field, ascending. When the list has no fields its field
  // is empty, and recipients_calls drops such a key.
  keys.fresh = record_state(SortRow{first, false});
  out.push_back(std::move(keys));
  row_controls(out, st, sort_key,
               {choice(key(&SortRow::field), "Field", field_choices),
                simple(key(&SortRow::descending), "Descending", ControlKind::check)},
               key(&F::sort_selected));
  DialogControl rules = rows(
      rules_key, "Filter rules",
      {std::string(key(&FilterRow::field)), std::string(key(&FilterRow::op)), std::string(key(&FilterRow::value))}, p2);
  rules.source = key(&F::rule_selected);
  // An added rule takes the defaults of FilterRow, with the first field filled in so that it isn't
  // dropped as a rule without a field.
  FilterRow fresh;
  fresh.field = first;
  rules.fresh = record_state(fresh);
  out.push_back(std::move(rules));
  // The comparison values must be spelled as in kFilterOps: open_recipients puts those names into
  // the state, and recipients_calls passes the chosen one on as it is.
  row_controls(out, st, rules_key,
               {choice(key(&FilterRow::join), "And / Or", {{"and", "And"}, {"or", "Or"}}),
                choice(key(&FilterRow::field), "Field", field_choices),
                choice(key(&FilterRow::op), "Comparison",
                       {{"equal", "Equal to"}, {"notEqual", "Not equal to"}, {"less", "Less than"},
                        {"greater", "Greater than"}, {"lessOrEqual", "Less than or equal"},
                        {"greaterOrEqual", "Greater than or equal"}, {"blank", "Is blank"},
                        {"notBlank", "Is not blank"}, {"contains", "Contains"}, {"notContains", "Does not contain"}}),
                simple(key(&FilterRow::value), "Compare to", ControlKind::text)},
               key(&F::rule_selected));
  return out;
}

// Gives none, one or two calls. The rows come before the filter, so rules and sort keys follow the
// list they refer to.
Answer recipients_calls(const EditorDialog& d, const Editor&) {
  using F = RecipientsForm;
  const Edit<F> e(d.state);
  const F& f = e.now;
  Calls calls;
  // A new list is sent even when nothing was typed, since it doesn't exist in the merge yet. A
  // list that came from the merge is sent only when its rows changed.
  if (!f.from_source || e.changed(&F::rows)) {
    JsonValue rows = JsonValue::array();
    if (f.rows.is_array())
      for (const JsonValue& r : f.rows) {
        JsonValue values = JsonValue::array();
        // Turns the row's position keys back into a plain array in field order, the reverse of
        // what open_recipients did.
        for (std::size_t i = 0; i < f.names.size(); ++i) values.push_back(text(r, std::to_string(i)));
        rows.push_back(std::move(values));
      }
    calls.push_back({f.from_source ? "mailings.editRecipients" : "mailings.recipients",
                     JsonValue{{"rows", std::move(rows)}, {"fields", f.names}}});
  }
  // Sort keys and rules share one call, so a change to either sends both lists in full, including
  // the one left alone.
  if (e.changed(&F::sort) || e.changed(&F::rules)) {
    JsonValue sort = JsonValue::array(), rules = JsonValue::array();
    for (const SortRow& k : read_rows<SortRow>(f.sort))
      if (!k.field.empty()) sort.push_back({{"field", k.field}, {"descending", k.descending}});
    for (const FilterRow& r : read_rows<FilterRow>(f.rules)) {
      if (r.field.empty()) continue;
      JsonValue rule{{"field", r.field}, {"op", r.op.empty() ? "equal" : r.op}};
      // The two blank tests compare with nothing, so a value left over from an earlier operator
      // isn't sent.
      if (r.op != "blank" && r.op != "notBlank") rule["value"] = r.value;
      // The test is on the rules already sent, not on the row's place in the list. If the first
      // row has no field and the second is City with "or", City becomes the first rule and goes
      // without a join.
      if (!rules.empty()) rule["join"] = r.join == "or" ? "or" : "and";
      rules.push_back(std::move(rule));
    }
    calls.push_back({"mailings.filterRecipients", JsonValue{{"rules", std::move(rules)}, {"sort", std::move(sort)}}});
  }
  return calls;
}

// ---- what the merge found -------------------------------------------------

std::optional<EditorDialog> open_match_fields(Editor& editor, std::size_t) {
  // The command runs while the dialog opens, as its result is the dialog's content. A failure
  // becomes a null result, and the builder still gets to make a dialog from it.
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
  // records stays null unless the result held a whole number of zero or more, so a missing count
  // isn't shown as 0.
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
  // Goes through the parts in the order of kParts, not of the result, and skips those the result
  // lacks. A city gives a control with the path "address/city", which reaches into the nested
  // object. An address that isn't an object adds no parts.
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
  // No opening values are kept here: merge_field_calls sends the picked field whether or not the
  // user changed it.
  return EditorDialog("insertMergeField", 0, record_state(f));
}

std::vector<DialogControl> merge_field_controls(const EditorDialog&, const Editor&) {
  // The control gets the key of the field names, so its entries come from the state rather than
  // from the session.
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

// Sends the text with no field argument, and sends it even when it is empty.
Answer find_recipient_calls(const EditorDialog& d, const Editor&) {
  return Calls{{"mailings.findRecipient", JsonValue{{"text", read_record<FindRecipientForm>(d.state).find}}}};
}

// ---- recipient table, envelopes, labels ---------------------------------

// A recipient workbook of several sheets: the sheets it holds, the one
// chosen, and the arguments of the load the choice finishes.
struct SelectTableForm {
  std::vector<std::string> sheets;
  std::string sheet;
  // Carries the arguments of the pending load through the dialog, so that select_table_confirm can
  // repeat them with the sheet added.
  JsonValue args = JsonValue::object();
  static constexpr auto fields() {
    using F = SelectTableForm;
    return std::tuple{field("sheets", &F::sheets), field("sheet", &F::sheet), field("args", &F::args)};
  }
};

std::optional<EditorDialog> open_select_table(Editor&, std::size_t) {
  return opened("selectTable", 0, record_state(SelectTableForm{}));
}

std::vector<DialogControl> select_table_controls(const EditorDialog& d, const Editor&) {
  Choices sheets;
  for (const std::string& name : read_record<SelectTableForm>(d.state).sheets) sheets.push_back({name, name});
  return {choice(key(&SelectTableForm::sheet), "Sheet", std::move(sheets))};
}

// Finishes a load that needed a sheet. With no dialog open it succeeds with an empty object;
// without a sheet it fails and leaves the dialog open for another try.
std::expected<JsonValue, std::string> select_table_confirm(Editor& editor) {
  if (!editor.dialog) return JsonValue::object();
  const SelectTableForm f = read_record<SelectTableForm>(editor.dialog->state);
  if (f.sheet.empty()) {
    std::string message(tr("Choose a sheet."));
    // The status takes the message first, because the next line moves it into the error.
    editor.set_status(message);
    return std::unexpected(std::move(message));
  }
  // Works on a copy, and falls back to an empty object when the state holds something else, so
  // that setting the sheet can't fail on the wrong type.
  JsonValue args = f.args.is_object() ? f.args : JsonValue::object();
  args["sheet"] = f.sheet;
  // f and args are copies, so they outlive the dialog's state. The dialog is gone before the load
  // starts, and whatever the load returns, an error included, is passed to the caller.
  editor.dialog.reset();
  editor.chrome.focused_field.clear();
  return load_recipients_from_file(editor, args);
}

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

// Each range is a state key with its lowest and highest value. Envelope sizes count from 0, while
// label rows and columns count from 1.
constexpr FieldRange kEnvelopeRanges[] = {{key(&EnvelopeDialog::size), 0, 7}};
constexpr FieldRange kLabelRanges[] = {{key(&LabelsDialog::row), 1, 40}, {key(&LabelsDialog::col), 1, 10}};

// Designated initializers must follow the order in which Row declares its members, so a new entry
// has to go in its proper place. Where a row has two names, the entries of commands line up with
// them. selectTable has a confirm function in place of calls, since it must close itself and then
// load.
const Row kRows[] = {
    {.names = {"ruleIf", "ruleSkipIf"},
     .open = open_rule,
     .controls = rule_controls,
     .calls = rule_calls,
     .commands = {"mailings.rules", "mailings.rules"},
     .name_of = rule_name,
     .titles = {"Insert Word Field: IF", "Insert Word Field: SKIPIF"}},
    {.names = {"recipientList", "newRecipientList"},
     .open = open_recipients,
     .controls = recipients_controls,
     .calls = recipients_calls,
     .commands = {"mailings.editRecipients", "mailings.editRecipients"},
     .titles = {"Mail Merge Recipients"}},
    {.names = {"matchFields"}, .open = open_match_fields, .controls = match_fields_controls, .calls = no_calls},
    {.names = {"checkErrors"}, .open = open_check_errors, .controls = check_errors_controls, .calls = no_calls, .titles = {"Checking and Reporting Errors"}},
    {.names = {"insertMergeField"}, .open = open_merge_field, .controls = merge_field_controls, .calls = merge_field_calls, .commands = {"mailings.insertField"}},
    {.names = {"findRecipient"}, .open = open_find_recipient, .controls = find_recipient_controls, .calls = find_recipient_calls, .commands = {"mailings.findRecipient"}},
    {.names = {"selectTable"}, .open = open_select_table, .controls = select_table_controls, .confirm = select_table_confirm, .commands = {"mailings.recipients"}},
    {.names = {"envelopes"}, .open = open_envelopes, .commands = {"mailings.envelopes"}, .ranges = kEnvelopeRanges, .runs = references_envelope_runs},
    {.names = {"labels"}, .open = open_labels, .commands = {"mailings.labels"}, .ranges = kLabelRanges, .runs = references_labels_runs},
};

}  // namespace

// The table has static storage, so the span stays valid after the call.
std::span<const Row> mailings_rows() { return kRows; }

}  // namespace form

std::optional<EditorDialog> mail_merge_result_dialog(std::string_view id, const JsonValue& result) {
  // Joins with a comma and a space between entries: "Town" and "Zip" give "Town, Zip", and an
  // empty list gives empty text.
  auto joined = [](const JsonValue& list) {
    std::string out;
    for (const std::string& t : form::texts_of(list)) out += (out.empty() ? "" : ", ") + t;
    return out;
  };
  if (id == "mailings.matchFields") {
    const JsonValue& fields = detail::member(result, "fields");
    form::MatchFieldsForm f;
    // Anything but an array is replaced by an empty one, so the state holds a list even when the
    // command failed.
    f.names = fields.is_array() ? fields : JsonValue::array();
    // Taken over without a check of its type; match_fields_controls tests for an object before it
    // looks inside.
    f.address = detail::member(result, "address");
    f.field_list = joined(f.names);
    return EditorDialog("matchFields", 0, form::record_state(f));
  }
  if (id == "mailings.checkErrors") {
    const JsonValue& unknown = detail::member(result, "unknownFields");
    const JsonValue& records = detail::member(result, "records");
    form::CheckErrorsForm f;
    f.unknown = unknown.is_array() ? unknown : JsonValue::array();
    if (records.is_number_integer() && records.get<std::int64_t>() >= 0) f.records = records;
    f.unknown_list = joined(f.unknown);
    return EditorDialog("checkErrors", 0, form::record_state(f));
  }
  // An id other than these two has no result dialog, and the caller gets nothing to open.
  return std::nullopt;
}

}  // namespace tavix::word::ui
