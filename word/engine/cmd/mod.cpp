// The command table in registration order: each family appends its records
// in its own fixed order, and the builder adds the few records it owns at
// their places. Families that are not built yet register nothing; their
// places stay in this order for when they come.
#include "word/engine/command.h"

namespace tavix::word {

CommandTable build_command_table() {
  std::vector<CommandSpec> out;
  out.reserve(640);
  register_text_commands(out);    // 1 typing
  register_caret_commands(out);   // 2 caret and selection
  //                                 3 select.column (with the column selection)
  register_edit_commands(out);    // 4 edit
  register_paste_special_command(out);  // 5 edit.pasteSpecial
  register_format_commands(out);  // 6 character format
  register_font_commands(out);    // 7 fonts
  register_phonetic_command(out);  // 8 format.phonetic
  //                                 9-21 paragraph, styles, view, outline, insert,
  //                                 equations, layout, tables, review
  register_file_commands(out);    // 22 file and document
  register_options_command(out);   // 23 file.options
  register_overtype_command(out);  //    text.overtype
  //                                 24-36 the later families
  register_tools_commands(out);    // 37 tools
  //                                 38-41 the later families
  return CommandTable(std::move(out));
}

}  // namespace tavix::word
