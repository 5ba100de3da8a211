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
  register_column_select_command(out);  // 3 select.column
  register_edit_commands(out);    // 4 edit
  register_paste_special_command(out);  // 5 edit.pasteSpecial
  register_format_commands(out);  // 6 character format
  register_font_commands(out);    // 7 fonts
  register_phonetic_command(out);  // 8 format.phonetic
  register_paragraph_commands(out);       // 9 paragraph (para.)
  register_style_commands(out);           //   and styles (styles.)
  register_list_commands(out);            // 10 lists
  register_style_inspector_commands(out);  // 11 style inspector
  register_view_commands(out);            // 12 view
  register_outline_commands(out);         // 13 outline
  //                                         14-15 insert, equations
  register_layout_commands(out);          // 16 page layout
  //                                         17-21 tables, review
  register_file_commands(out);    // 22 file and document
  register_options_command(out);   // 23 file.options
  register_overtype_command(out);  //    text.overtype
  register_design_commands(out);   // 24 design
  //                                 25-36 the later families
  register_tools_commands(out);    // 37 tools
  register_template_commands(out);  // 38 templates
  //                                 39-41 the later families
  return CommandTable(std::move(out));
}

}  // namespace tavix::word
