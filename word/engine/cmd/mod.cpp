// The command table in registration order: each family appends its records
// in its own fixed order, and the builder adds the few records it owns at
// their places.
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
  register_insert_commands(out);  // 14 insert
  register_equation_commands(out);  // 15 equations
  register_layout_commands(out);          // 16 page layout
  register_table_commands(out);  // 17 tables
  register_table_style_commands(out);  // 18 table styles
  register_table_drawing_commands(out);  // 19 table.draw, table.eraser, table.resizeDrag
  register_table_click_commands(out);  // 20 table clicks
  register_review_commands(out);  // 21 review
  register_file_commands(out);    // 22 file and document
  register_options_command(out);   // 23 file.options
  register_overtype_command(out);  //    text.overtype
  register_design_commands(out);   // 24 design
  register_note_commands(out);  // 25 notes and captions
  register_field_commands(out);  // 26 fields
  register_mailing_commands(out);  // 27 mailings
  register_citation_commands(out);  // 28 citations
  register_index_commands(out);  // 29 indexes
  register_object_commands(out);  // 30 objects
  register_smart_art_commands(out);  // 31 SmartArt
  register_chart_commands(out);  // 32 charts
  register_ink_commands(out);  // 33 drawing and ink
  register_canvas_commands(out);  // 34 drawing canvas
  register_word_art_commands(out);  // 35 WordArt
  register_connect_command(out);  // 36 shape.connect
  register_tools_commands(out);    // 37 tools
  register_template_commands(out);  // 38 templates
  register_restrict_command(out);  // 39 review.restrict
  register_read_aloud_commands(out);  // 40 reading aloud
  register_content_control_commands(out);  // 41 content controls
  return CommandTable(std::move(out));
}

}  // namespace tavix::word
