// What Zotero's calls do to the document during one Zotero operation. The
// Zotero client (word/engine/zotero.h) hands every call it receives to the
// editor, which runs it here on the interface thread.
//
// A Zotero field is a field whose instruction is "ADDIN" followed by a word
// that begins with "ZOTERO_" (letters in any case): "ADDIN ZOTERO_ITEM
// CSL_CITATION {…}" for a citation, "ADDIN ZOTERO_BIBL {…} CSL_BIBLIOGRAPHY"
// for the bibliography. Zotero sees a field's code without the "ADDIN
// ZOTERO_" prefix ("ITEM CSL_CITATION {…}") and a field's text as the text
// the field shows. Simple fields and fields with start and end markers
// (what a saved and reopened document holds) both count, in the text and in
// footnotes and endnotes. The fields are listed in reading order: a note's
// fields stand where its reference stands in the text. A field's note index
// is the number of its note among the notes of its kind in reading order
// (footnotes and endnotes counted apart), 0 for a field in the text.
//
// The calls. Every call but the first takes the document id first; a call
// naming another document, a missing or mistyped argument, or an unknown
// field id is answered with an error and changes nothing.
//
//   Application_getActiveDocument(version: int)  -> [version, document id]
//   Document_activate(doc)                       -> null
//   Document_displayAlert(doc, text, icon: int, buttons: int)
//                                                -> the button the user picks
//                                                   (asked through the editor)
//   Document_canInsertField(doc, type)           -> bool: the caret is in a
//                                                   paragraph of the text or of
//                                                   a note and not in a Zotero
//                                                   field
//   Document_cursorInField(doc, type)            -> [id, code, note index] of the
//                                                   Zotero field at the selection,
//                                                   or null
//   Document_getDocumentData(doc)                -> the stored preferences text
//                                                   ("" when none)
//   Document_setDocumentData(doc, data)          -> null; stored in the custom
//                                                   properties ZOTERO_PREF_1, _2 …
//                                                   (255 characters each)
//   Document_getFields(doc, type)                -> [[ids], [codes], [note indexes]]
//                                                   of the Zotero fields in
//                                                   reading order
//   Document_insertField(doc, type, note type: int)
//                                                -> [id, code, note index]; a
//                                                   field "ADDIN ZOTERO_TEMP"
//                                                   replaces the selection. Note
//                                                   type 0 puts it at the caret;
//                                                   1 (footnote) and 2 (endnote)
//                                                   in a new note at the caret,
//                                                   or at the caret when it is in
//                                                   a note already
//   Document_setBibliographyStyle(doc, first line indent, body indent,
//                                 line spacing, entry spacing, tab stops: [int],
//                                 tab stop count)
//                                                -> null; the paragraph style
//                                                   "Bibliography" (made when
//                                                   missing) takes the indents,
//                                                   the space after each entry
//                                                   and left tab stops, all in
//                                                   twentieths of a point, and
//                                                   the line spacing in 240ths
//                                                   of a line (240 single)
//   Document_convert(doc, field ids: [id], note type: int, the fields'
//                    note types: [int])          -> null; when the style
//                                                   changes kind each field
//                                                   named moves: note type 0
//                                                   takes a note's field to
//                                                   where the note's reference
//                                                   stands (the note goes when
//                                                   nothing else is left in
//                                                   it); 1 and 2 put a field
//                                                   of the text in a new
//                                                   footnote or endnote at its
//                                                   place, and turn a note of
//                                                   the other kind into one of
//                                                   this kind. The fields keep
//                                                   their ids and order; the
//                                                   bibliography stays in the
//                                                   text
//   Document_complete(doc)                       -> null; ends the operation
//   Field_select(doc, id)                        -> null; the field is selected
//   Field_delete(doc, id)                        -> null; the field is removed
//   Field_removeCode(doc, id)                    -> null; the field becomes its text
//   Field_getText(doc, id)                       -> the field's text
//   Field_setText(doc, id, text, rich: bool)     -> null; rich text is RTF, read
//                                                   by the RTF reader: its bold,
//                                                   italic, underline, small
//                                                   capitals, superscript and
//                                                   subscript are kept, the rest
//                                                   of the field's formatting
//                                                   is the text's around it. One
//                                                   plain paragraph makes a
//                                                   simple field; formatted text
//                                                   or several paragraphs a field
//                                                   with start and end markers.
//                                                   The paragraphs of a
//                                                   bibliography ("BIBL …") take
//                                                   the style "Bibliography"
//   Field_setCode(doc, id, code)                 -> null
//
// Field ids are numbers handed out by this operation: the fields listed or
// inserted keep theirs until the operation ends. When the document's Zotero
// fields change under the operation (typing in the window meanwhile), a call
// naming a field answers an error and Zotero lists the fields again.
//
// Undo: each changing call runs as a command through `Session::execute`, so
// it is checked, rolled back on failure and undoable; the changes of one
// operation join one undo step "Zotero" while nothing else changed the
// document between them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/zotero.h"

namespace tavix::word {

// True for "ADDIN ZOTERO_…" instructions (see above).
bool is_zotero_field_instruction(std::string_view instruction);
// The preferences Zotero stored in the document; empty when none.
std::string zotero_document_data(const Document& doc);

// Zotero asks the user something; the answer is the button's number.
struct ZoteroAlert {
  std::string text;
  std::int64_t icon = 0;
  std::int64_t buttons = 0;
};
using ZoteroDocumentAnswer = std::variant<ZoteroReply, ZoteroAlert>;

// The document side of one Zotero operation; a new one for each operation.
class ZoteroDocument {
public:
  ZoteroDocumentAnswer answer(Session& s, const std::string& method, const std::vector<JsonValue>& args);

private:
  ZoteroReply field_call(Session& s, const std::string& method, const std::vector<JsonValue>& args);
  // Runs one of Zotero's commands; `answer` takes its result.
  ZoteroReply change(Session& s, const JsonValue& args, JsonValue* answer = nullptr);
  std::optional<std::size_t> index_of(const Session& s, const JsonValue& id, std::string& error) const;
  JsonValue list(const Session& s);
  std::uint64_t id_at(std::size_t index);

  std::vector<std::uint64_t> ids_;  // the Zotero fields' ids, in document order
  std::uint64_t next_id_ = 1;
  std::optional<std::uint64_t> changed_at_;  // the change counter after this operation's last change
};

}  // namespace tavix::word
