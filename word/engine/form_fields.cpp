// Filling in legacy form fields (see word/engine/form_fields.h).
#include "word/engine/form_fields.h"

#include <memory>
#include <variant>
#include <vector>

#include "word/engine/params.h"
#include "word/engine/detail/private_commands.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// Each command reads its arguments, finds the field at the marker and confirms that it is the
// right kind, then edits that field in the live document. The checks come before the first write,
// so a refused call leaves the field as it was. Every successful edit ends by renewing the
// paragraph's rev. The commands are reached through a table of their own, built on first use and
// handed to `execute_private_command`.
constexpr std::string_view kToggleId = "formField.toggle";
constexpr std::string_view kChooseId = "formField.choose";
constexpr std::string_view kSetTextId = "formField.setText";

// `paragraph` and `field` are borrowed from the live document, while `form` is a separate decoded
// copy: writing to `field->form` doesn't update it.
struct FieldHere {
  Paragraph* paragraph = nullptr;
  InlineObject::Field* field = nullptr;
  LegacyFormField form;
};

std::expected<Pos, SessionError> marker_param(const JsonValue& args) {
  const auto at = parse_pos_param(arg(args, "at"));
  if (!at) return std::unexpected(SessionError::bad_params("`at` must be a position"));
  return *at;
}

// The marker is looked up twice: `form_field_at` decodes the form data from the const document,
// then the paragraph is fetched again for writing. The returned pointers are good only while that
// paragraph and its objects stay in place, so use them at once.
std::expected<FieldHere, SessionError> field_here(Session& s, std::string_view id, const JsonValue& args) {
  const auto at = marker_param(args);
  if (!at) return std::unexpected(at.error());
  const auto form = form_field_at(s.state().document, *at);
  if (!form) return std::unexpected(SessionError::not_available(std::string(id) + ": there is no form field here"));
  auto p = s.state().document.paragraph_at_or_err(*at);
  if (!p) return std::unexpected(SessionError::from_edit(p.error()));
  InlineObject* object = (*p)->object_at_mut(static_cast<std::size_t>(at->off));
  auto* field = object ? object->as<InlineObject::Field>() : nullptr;
  if (!field) return std::unexpected(SessionError::not_available(std::string(id) + ": there is no form field here"));
  return FieldHere{*p, field, *form};
}

CommandResult form_field_toggle(Session& s, const JsonValue& args) {
  auto here = field_here(s, kToggleId, args);
  if (!here) return std::unexpected(here.error());
  const auto* box = std::get_if<LegacyFormField::CheckBox>(&here->form.v);
  if (!box) return std::unexpected(SessionError::not_available("formField.toggle: this form field isn't a check box"));
  // Without a `value` the box flips, so a ticked one gives false. A given `value` is set as it
  // stands, so sending true twice leaves the box ticked.
  const bool checked = arg_bool(args, "value").value_or(!box->checked);
  here->field->form = form_data_with_checked(here->field->form, checked);
  here->paragraph->renew_rev();
  return JsonValue{{"checked", checked}};
}

CommandResult form_field_choose(Session& s, const JsonValue& args) {
  auto here = field_here(s, kChooseId, args);
  if (!here) return std::unexpected(here.error());
  const auto* list = std::get_if<LegacyFormField::DropDown>(&here->form.v);
  if (!list) return std::unexpected(SessionError::not_available("formField.choose: this form field isn't a drop-down list"));
  const std::optional<std::uint64_t> index = count_value(arg(args, "index"));
  if (!index) return std::unexpected(SessionError::bad_params("`index` must be a count"));
  // The index counts from zero and is compared before it is narrowed to `size_t`: with three
  // entries 0 to 2 pass and 3 is refused, and an empty list refuses every index.
  if (*index >= list->entries.size()) return std::unexpected(SessionError::bad_params("no such entry"));
  const auto i = static_cast<std::size_t>(*index);
  // The choice is kept in two places, the index in the form data and the entry's text in the
  // field's result, and both must change together. `list` points into the decoded copy, so its
  // entries can still be read after `field->form` is replaced.
  here->field->form = form_data_with_result(here->field->form, i);
  here->field->result = list->entries[i];
  here->paragraph->renew_rev();
  return JsonValue{{"index", i}, {"text", list->entries[i]}};
}

// Only the field's result text is written here; the form data stays as it was. A missing `text` is
// reported before a bad `at`, since it is read first.
CommandResult form_field_set_text(Session& s, const JsonValue& args) {
  auto text = required_text(args, "text");
  if (!text) return std::unexpected(text.error());
  auto here = field_here(s, kSetTextId, args);
  if (!here) return std::unexpected(here.error());
  const auto* input = std::get_if<LegacyFormField::TextInput>(&here->form.v);
  if (!input) return std::unexpected(SessionError::not_available("formField.setText: this form field isn't a text input"));
  if (text->size() > kFormFieldTextMaxBytes) {
    return std::unexpected(SessionError::bad_params("`text` is longer than 65,536 bytes"));
  }
  for (const char c : *text) {
    // The cast matters where `char` is signed: the bytes of "é" (0xC3 0xA9) would be negative
    // there and be refused as control characters. Tab passes, while line feed and carriage return
    // don't.
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
      return std::unexpected(SessionError::bad_params("a form field's text is one line"));
    }
  }
  // An absent or zero `max_length` means no limit of the field's own. The limit counts characters,
  // not bytes, so "é" takes one place though it is two bytes long.
  if (input->max_length && *input->max_length > 0 && utf8_count(*text) > *input->max_length) {
    return std::unexpected(SessionError::bad_params("this field takes at most " + std::to_string(*input->max_length) +
                                                    " characters"));
  }
  here->field->result = std::move(*text);
  here->paragraph->renew_rev();
  // The reply reads the field because `text` has been moved from by now.
  return JsonValue{{"text", here->field->result}};
}

const std::shared_ptr<const CommandTable>& form_field_command_table() {
  // Built once, on the first call, and then shared as const. It starts from a copy of the ordinary
  // commands and adds the three form field rows, which therefore exist only in this table.
  static const std::shared_ptr<const CommandTable> table = [] {
    std::vector<CommandSpec> specs = build_command_table().commands();
    specs.push_back({kToggleId, "Toggle Check Box", "", "", R"({"at": pos, "value"?: bool})", nullptr,
                     form_field_toggle, true});
    specs.push_back({kChooseId, "Choose List Item", "", "", R"({"at": pos, "index": n})", nullptr, form_field_choose,
                     true});
    specs.push_back({kSetTextId, "Typing", "", "", R"({"at": pos, "text": string})", nullptr, form_field_set_text,
                     true});
    return std::make_shared<const CommandTable>(std::move(specs));
  }();
  return table;
}

}  // namespace

// A position with no paragraph, or an offset with no object, gives none rather than an error;
// `field_here` turns that into its "not available" reply.
std::optional<LegacyFormField> form_field_at(const Document& doc, const Pos& at) {
  const Paragraph* p = doc.paragraph_at(at);
  const InlineObject* object = p ? p->object_at(static_cast<std::size_t>(at.off)) : nullptr;
  return object ? object->form_field() : std::nullopt;
}

CommandResult run_form_field_command(Session& s, std::string_view id, const JsonValue& args) {
  return execute_private_command(s, form_field_command_table(), id, args);
}

}  // namespace tavix::word
