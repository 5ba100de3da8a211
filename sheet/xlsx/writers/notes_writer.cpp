/*
 * Turns the comments of one worksheet into package parts: a notes part for all of them, a
 * threaded-comments part when at least one is threaded, and a VML drawing with one shape per
 * comment. append_notes walks sheet.comments several times, and thread_ids and author_of run
 * parallel to it, so a walk that uses them has to step its index once per comment. The first
 * identifier of a thread ties the parts together: it stands in the note's author entry and xr:uid
 * and is the id of the thread's root. Authors of threaded items are collected in package.persons,
 * which therefore has to be written out later.
 */
#include "sheet/xlsx/writers/notes_writer.h"

#include <vector>

#include "common/text/hex.h"
#include "sheet/model/sheet.h"
#include "sheet/xlsx/kept/kept_writer.h"
#include "sheet/xlsx/writers/sheet_data_writer.h"
#include "sheet/xlsx/writers/table_names.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"

namespace tavix {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The person identifier of an author, adding the name to the package's
// person list when new.
std::string person_id(XlsxPackage& package, std::string_view author) {
  // p ends at the name's position, or at size() when the name is new. The identifier is built from
  // p alone, so persons may only be appended to: moving or removing an entry would make
  // identifiers already written point to another name.
  std::size_t p = 0;
  while (p < package.persons.size() && package.persons[p] != author) ++p;
  if (p == package.persons.size()) package.persons.emplace_back(author);
  std::string id = "{00000000-0000-4000-8002-";
  ascii::append_hex(id, p, 12);
  id += '}';
  return id;
}

// Searches by exact bytes and appends when nothing matches. The result is written as authorId, so
// entries must keep their positions once handed out.
std::size_t author_index(std::vector<std::string>& authors, std::string_view text) {
  for (std::size_t i = 0; i < authors.size(); ++i)
    if (authors[i] == text) return i;
  authors.emplace_back(text);
  return authors.size() - 1;
}

}  // namespace

bool valid_comment_date(std::string_view t) {
  // The lower bound equals the length of kShape and keeps t[i] in range in the loop below.
  if (t.size() < 19 || t.size() > 40) return false;
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    // A 'd' in the shape stands for a digit, any other character for itself: "2024-01-05 10:00:00"
    // fails at index 10, where the shape has 'T'. Only the form is tested, not the range of a
    // month or an hour.
    if (kShape[i] == 'd' ? !is_digit(t[i]) : t[i] != kShape[i]) return false;
  }
  // The tail holds a fraction and a zone, such as ".5Z" in "2024-01-05T10:00:00.5Z"; its
  // characters are checked one by one, their order is not.
  for (std::size_t i = kShape.size(); i < t.size(); ++i) {
    const char c = t[i];
    if (!(is_digit(c) || c == '+' || c == '-' || c == '.' || c == ':' || c == 'Z')) return false;
  }
  return true;
}

void append_notes(std::string& out, const Sheet& sheet, std::size_t sheet_index, XlsxPackage& package,
                  RelationshipList& relationships, const SheetKeptWriter* kept) {
  if (sheet.comments.empty()) return;
  // Raised only after the empty check, so a sheet without comments uses up no number. The same n
  // names the notes, threads and VML parts of this sheet.
  const uint32_t n = ++package.comments_count;

  // Thread identifiers, one per item of every threaded comment, in cell order.
  uint64_t items = 0;
  std::vector<std::vector<std::string>> thread_ids;
  thread_ids.reserve(sheet.comments.size());
  bool any_threaded = false;
  for (const auto& [cell, comment] : sheet.comments) {
    if (comment.threaded) {
      any_threaded = true;
      thread_ids.push_back(identifier_run(0, comment.replies.size(), items, uint32_t(sheet_index)));
    } else {
      // An empty list keeps thread_ids in step with the comments. front() may be called only on
      // the entries of threaded comments.
      thread_ids.emplace_back();
    }
  }

  // Notes part.
  std::vector<std::string> authors;
  std::vector<std::size_t> author_of;
  {
    std::size_t i = 0;
    for (const auto& [cell, comment] : sheet.comments) {
      // A thread is listed under "tc=" and its first identifier instead of its author's name. Two
      // plain notes by Ann followed by a thread give the indexes 0, 0 and 1.
      author_of.push_back(comment.threaded ? author_index(authors, "tc=" + thread_ids[i].front())
                                           : author_index(authors, comment.author));
      ++i;
    }
  }
  std::string notes(kXmlPartHeader);
  notes += "<comments xmlns=\"";
  notes += xlsx_names::kSpreadsheetMl;
  if (any_threaded) {
    // Each piece starts with the quote that closes the attribute before it; the last one is closed
    // together with the start tag. mc:Ignorable lets a reader that doesn't know the xr namespace
    // skip the xr:uid attributes.
    notes += "\" xmlns:mc=\"";
    notes += xlsx_names::kMarkupCompatibility;
    notes += "\" mc:Ignorable=\"xr\" xmlns:xr=\"";
    notes += xlsx_names::kRevision;
  }
  notes += "\"><authors>";
  for (const std::string& a : authors) append_text_element(notes, "author", a);
  notes += "</authors><commentList>";
  {
    std::size_t i = 0;
    for (const auto& [cell, comment] : sheet.comments) {
      // The note carries the whole conversation as plain text, for readers that know only notes:
      // "Check this" with a reply "Done" by Ann becomes "Check this", a line break and "Ann:
      // Done".
      std::string text = comment.text;
      for (const auto& [reply_author, reply_text] : comment.replies) {
        text += '\n';
        text += reply_author;
        text += ": ";
        text += reply_text;
      }
      notes += "<comment ref=\"";
      append_cell_a1(notes, cell.row, cell.col);
      notes += "\" authorId=\"";
      append_decimal(notes, author_of[i]);
      notes += '"';
      if (comment.threaded) {
        // Has to be the same identifier as the root's id in the threads part.
        notes += " shapeId=\"0\" xr:uid=\"";
        notes += thread_ids[i].front();
        notes += '"';
      }
      notes += "><text><r>";
      xml_t_element(notes, text);
      notes += "</r></text></comment>";
      ++i;
    }
  }
  notes += "</commentList></comments>";
  const std::string n_text = std::to_string(n);
  package.add_part("xl/comments" + n_text + ".xml",
                   "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml", std::move(notes));

  // Threaded comments.
  if (any_threaded) {
    std::string threads(kXmlPartHeader);
    append_root_start(threads, "ThreadedComments",
                      {{"", xlsx_names::kThreadedComments}, {"x", xlsx_names::kSpreadsheetMl}});
    threads += '>';
    std::size_t i = 0;
    for (const auto& [cell, comment] : sheet.comments) {
      // The index moves on before the skip below, so plain notes are counted too and the
      // identifiers stay with their comments.
      const auto& ids = thread_ids[i++];
      if (!comment.threaded) continue;
      for (std::size_t k = 0; k < ids.size(); ++k) {
        // Item 0 is the comment itself and item k is reply k - 1, so ids must not hold more than
        // replies.size() + 1 entries.
        const bool reply = k > 0;
        const std::string& author = reply ? comment.replies[k - 1].first : comment.author;
        const std::string& text = reply ? comment.replies[k - 1].second : comment.text;
        threads += "<threadedComment ref=\"";
        append_cell_a1(threads, cell.row, cell.col);
        threads += '"';
        // dates uses the item numbering, with the root's date at 0. A missing or malformed date
        // leaves out the dT attribute, and the item is still written.
        if (k < comment.dates.size() && valid_comment_date(comment.dates[k])) {
          append_text_attr(threads, "dT", comment.dates[k]);
        }
        threads += " personId=\"";
        threads += person_id(package, author);
        threads += "\" id=\"";
        threads += ids[k];
        threads += '"';
        if (reply) {
          threads += " parentId=\"";
          // Replies all name the root as parent, not the reply before them, so a thread is one
          // level deep.
          threads += ids.front();
          threads += '"';
        } else if (comment.resolved) {
          threads += " done=\"1\"";
        }
        threads += "><text>";
        append_escaped_xml_text(threads, text);
        threads += "</text></threadedComment>";
      }
    }
    threads += "</ThreadedComments>";
    const std::string target = "threadedComments/threadedComment" + n_text + ".xml";
    package.add_part("xl/" + target, "application/vnd.ms-excel.threadedcomments+xml", std::move(threads));
    add_relationship_of_type(relationships, xlsx_names::kThreadedCommentRelationship, "../" + target);
  }

  // VML drawing of the note shapes.
  package.add_default_type("vml", xlsx_names::kVmlDrawingType);
  std::string vml =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" "
      "data=\"";
  vml += n_text;
  vml +=
      "\"/></o:shapelayout><v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
      "path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" "
      "o:connecttype=\"rect\"/></v:shapetype>";
  {
    uint64_t i = 0;
    for (const auto& [cell, comment] : sheet.comments) {
      const uint64_t r = cell.row;
      const uint64_t c = cell.col;
      vml += "<v:shape id=\"_x0000_s";
      // Shape ids come in blocks of 1024, and the idmap above claims block n for this drawing. The
      // first shape of drawing 1 is 1025, that of drawing 2 is 2049.
      append_decimal(vml, uint64_t(n) * 1024 + 1 + i);
      vml +=
          "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:59.25pt;margin-top:1.5pt;width:108pt;"
          "height:59.25pt;z-index:";
      append_decimal(vml, i + 1);
      vml += comment.visible ? ";visibility:visible" : ";visibility:hidden";
      vml +=
          "\" fillcolor=\"#ffffe1\" o:insetmode=\"auto\"><v:fill color2=\"#ffffe1\"/><v:shadow on=\"t\" "
          "color=\"black\" obscured=\"t\"/><v:path o:connecttype=\"none\"/><v:textbox "
          "style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div></v:textbox><x:ClientData "
          "ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>";
      // The anchor lists column, offset, row, offset for the top left corner and then for the
      // bottom right one. A comment at row 2, column 1 gives 2, 15, 2, 2, 4, 15, 6, 16: the box
      // starts one column right of its cell.
      append_decimal(vml, c + 1);
      vml += ", 15, ";
      append_decimal(vml, r);
      vml += ", 2, ";
      append_decimal(vml, c + 3);
      vml += ", 15, ";
      append_decimal(vml, r + 4);
      vml += ", 16</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>";
      append_decimal(vml, r);
      vml += "</x:Row><x:Column>";
      append_decimal(vml, c);
      vml += "</x:Column>";
      if (comment.visible) vml += "<x:Visible/>";
      vml += "</x:ClientData></v:shape>";
      ++i;
    }
  }
  vml += "</xml>";
  const std::string vml_name = "xl/drawings/vmlDrawing" + n_text + ".vml";
  // The merged text replaces the fresh drawing but is stored under the same name, so the
  // relationship added below holds in both cases.
  if (kept) vml = merge_note_shapes(*kept, vml, vml_name, package);
  package.add_part(vml_name, std::nullopt, std::move(vml));

  add_relationship(relationships, "comments", "../comments" + n_text + ".xml");
  // The id is needed for the legacyDrawing element, which refers to the drawing through the
  // worksheet's relationships.
  const std::string vml_id = add_relationship(relationships, "vmlDrawing", "../drawings/vmlDrawing" + n_text + ".vml");
  out += "<legacyDrawing r:id=\"";
  out += vml_id;
  out += "\"/>";
}

}  // namespace tavix
