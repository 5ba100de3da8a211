/*
 * Builds the comments of one sheet from three kinds of related parts, in a fixed order. Plain
 * notes come first, threaded comments then replace the note on the same cell, and the legacy
 * drawing is read last because it marks notes that must already exist. Threaded comments take two
 * passes, one for the comments that open a thread and one for their replies.
 */
#include "sheet/xlsx/detail/notes_reader.h"

#include "sheet/xlsx/detail/sheet_element_helpers.h"
#include "sheet/xlsx/detail/vml_notes.h"

#include <string>
#include <unordered_map>

namespace tavix {

namespace {

void read_notes_part(Sheet& sheet, const SheetXmlElement& root) {
  const SheetXmlElement* author_list = root.child("authors");
  const std::vector<std::string> authors =
      author_list ? sheet_elements::child_texts(*author_list, "author") : std::vector<std::string>{};
  const SheetXmlElement* list = root.child("commentList");
  if (!list) return;
  for (const SheetXmlElement& c : list->children) {
    if (c.name != "comment") continue;
    const auto cell = sheet_elements::ref_cell(c);
    if (!cell) continue;
    std::string author;
    // The id is a position in the author list; one past its end leaves the note without an author.
    if (auto id = c.attr_u32("authorId"); id && *id < authors.size()) author = authors[*id];
    const SheetXmlElement* body = c.child("text");
    std::string text = body ? string_item_text(*body) : std::string();
    // Spreadsheet programs start a note with its author's name and a colon;
    // the model keeps the author apart.
    if (!author.empty() && text.size() > author.size() && text.compare(0, author.size(), author) == 0 &&
        text[author.size()] == ':') {
      // With author "Ann" the text "Ann:\nCheck" becomes "Check". At most one line break goes, so
      // further blank lines stay part of the note.
      text.erase(0, author.size() + 1);
      if (!text.empty() && text.front() == '\n') text.erase(0, 1);
    }
    Comment note;
    note.author = std::move(author);
    note.text = std::move(text);
    sheet.comments.insert_or_assign(*cell, std::move(note));
  }
}

// A reply held back until all thread openers are read, since the file may list it before its
// parent.
struct WaitingReply {
  std::string parent;
  std::string author;
  std::string text;
  std::string date;
};

void read_threaded_part(const XlsxReadContext& context, Sheet& sheet, const SheetXmlElement& root) {
  std::unordered_map<std::string, CellRef> ids;
  std::vector<WaitingReply> replies;
  for (const SheetXmlElement& c : root.children) {
    if (c.name != "threadedComment") continue;
    const auto cell = sheet_elements::ref_cell(c);
    if (!cell) continue;
    std::string author;
    if (auto person = c.attr_text("personId")) {
      // A person id without an entry leaves the author empty, and the comment is still kept.
      if (auto it = context.persons.find(std::string(*person)); it != context.persons.end()) author = it->second;
    }
    const SheetXmlElement* body = c.child("text");
    std::string text = body ? body->text : std::string();
    std::string date(c.attr_text("dT").value_or(""));
    if (auto parent = c.attr_text("parentId")) {
      replies.push_back({std::string(*parent), std::move(author), std::move(text), std::move(date)});
      continue;
    }
    // Maps the id to the cell, not to the comment, because the map of comments may still change
    // before the replies are attached.
    if (auto id = c.attr_text("id")) ids.insert_or_assign(std::string(*id), *cell);
    Comment comment;
    comment.author = std::move(author);
    comment.text = std::move(text);
    comment.threaded = true;
    comment.resolved = sheet_elements::flag_true(c, "done");
    if (!date.empty()) comment.dates.push_back(std::move(date));
    sheet.comments.insert_or_assign(*cell, std::move(comment));
  }
  for (WaitingReply& reply : replies) {
    const auto at = ids.find(reply.parent);
    // A reply whose parent did not open a thread on this sheet has no place to go and is skipped.
    if (at == ids.end()) continue;
    const auto comment = sheet.comments.find(at->second);
    if (comment == sheet.comments.end()) continue;
    Comment& target = comment->second;
    if (!reply.date.empty()) {
      // Entry 0 of dates belongs to the opening comment and entry n + 1 to reply n. Undated items
      // before this one are filled with empty strings: if the opener has no date and the first
      // reply does, dates grows to one empty entry and the reply's date lands at 1.
      if (target.dates.size() < target.replies.size() + 1) target.dates.resize(target.replies.size() + 1);
      target.dates.push_back(std::move(reply.date));
    }
    target.replies.emplace_back(std::move(reply.author), std::move(reply.text));
  }
}

}  // namespace

std::expected<void, SpreadsheetFileError> read_sheet_comments(XlsxReadContext& context, Sheet& sheet,
                                                              const std::vector<RelationshipRecord>& relationships) {
  for (const RelationshipRecord* rel : relationships_of_type(relationships, "comments")) {
    auto tree = sheet_elements::read_related_part_tree(context, rel->target);
    if (!tree) return std::unexpected(tree.error());
    if (*tree) read_notes_part(sheet, **tree);
  }
  for (const RelationshipRecord* rel : relationships_of_type(relationships, "threadedComment")) {
    auto tree = sheet_elements::read_related_part_tree(context, rel->target);
    if (!tree) return std::unexpected(tree.error());
    if (*tree) read_threaded_part(context, sheet, **tree);
  }
  if (sheet.comments.empty()) return {};
  for (const RelationshipRecord* rel : relationships_of_type(relationships, "vmlDrawing")) {
    // The drawing just decides which notes are shown, so a failure to read it is ignored, while a
    // failing comment part above ends the read.
    auto tree = context.package.read_xml_part(rel->target);
    if (tree && *tree) mark_visible_notes(**tree, sheet, 0);
  }
  return {};
}

}  // namespace tavix
