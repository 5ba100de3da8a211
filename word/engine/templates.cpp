/*
 * Builds complete documents in memory: a letter, a report, a résumé and a richer sample with
 * lists, a table, a link, a header and a footer. Small helpers turn a style name and text into
 * paragraphs, which are collected in order as shared blocks and then moved into the document body.
 * The three plain templates hand their blocks to a common helper that creates the document. The
 * sample creates its document first, because its list paragraphs need ids that the document's
 * numbering gives out, and it fills the body afterwards. Each builder finishes by making sure the
 * body has a trailing paragraph.
 */
#include "word/engine/detail/templates.h"

#include <array>
#include <chrono>
#include <utility>
#include <vector>

namespace tavix::word {

namespace {

constexpr std::string_view kDot = " \u00B7 ";

// An empty style name skips the styling step, so the paragraph stays as plain text creates it. The
// templates use this for body text and blank lines.
Paragraph para(std::string_view style, std::string_view text) {
  Paragraph p = Paragraph::from_text(text, CharProps{});
  if (!style.empty()) p = Paragraph::with_style(std::move(p), style);
  return p;
}

// A paragraph made of runs, each with its own character properties.
Paragraph runs_para(std::string_view style, const std::vector<std::pair<std::string, CharProps>>& runs) {
  // Starting from empty text, each run is inserted at the current end, which keeps the runs in
  // list order. A failed insert ends the loop, and the runs already added are kept.
  Paragraph p = para(style, "");
  for (const auto& [text, props] : runs) {
    if (auto r = p.insert_text(p.text.size(), text, props); !r) break;
  }
  return p;
}

CharProps bold() {
  CharProps c;
  c.bold = true;
  return c;
}

CharProps italic() {
  CharProps c;
  c.italic = true;
  return c;
}

// A new document whose body is the given blocks.
Document with_body(std::vector<SharedBlock> blocks) {
  Document doc;
  // Clearing first means the body holds just the given blocks, whatever a new document starts
  // with.
  doc.body.clear();
  for (SharedBlock& b : blocks) doc.body.push_back(std::move(b));
  doc.ensure_trailing_paragraph();
  return doc;
}

}  // namespace

// The day is the current one in UTC, as no time zone is applied. It is written without a leading
// zero, so the fifth prints as "5".
std::string letter_date_today() {
  static constexpr std::array<std::string_view, 12> kMonths{"January", "February", "March",     "April",
                                                            "May",     "June",     "July",      "August",
                                                            "September", "October", "November", "December"};
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::chrono::year_month_day ymd{today};
  // Months count from 1 and the array from 0, so March, month 3, reads entry 2.
  return std::string(kMonths[static_cast<unsigned>(ymd.month()) - 1]) + " " +
         std::to_string(static_cast<unsigned>(ymd.day())) + ", " + std::to_string(static_cast<int>(ymd.year()));
}

// The date text is passed in and not worked out here, so the same argument gives the same letter.
Document build_letter_template(const std::string& today) {
  // The loop below holds only a view of this string, so it has to stay alive until the last
  // paragraph is built.
  const std::string address =
      std::string("123 Any Street") + std::string(kDot) + "Springfield, ST 00000" + std::string(kDot) + "you@example.com";
  std::vector<SharedBlock> b;
  b.push_back(Block::shared(para("Title", "Your Name")));
  // Empty views become blank paragraphs, which separate the parts of the letter and leave room for
  // a signature above the closing name.
  for (std::string_view t : {std::string_view(address), std::string_view(), std::string_view(today), std::string_view(),
                             std::string_view("Recipient Name"), std::string_view("Title, Company"),
                             std::string_view("Street Address"), std::string_view(),
                             std::string_view("Dear Recipient,"),
                             std::string_view("Start with why you are writing, then give the details the reader needs. "
                                              "Close with what you would like to happen next."),
                             std::string_view("Thank you for your time."), std::string_view("Sincerely,"),
                             std::string_view(), std::string_view("Your Name")}) {
    b.push_back(Block::shared(para("", t)));
  }
  return with_body(std::move(b));
}

Document build_report_template() {
  // Rows are in document order, and an empty style marks body text. The array size has to follow
  // the rows: a larger size would leave empty pairs at the end, each adding a blank paragraph.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kRows{{
      {"Title", "Report Title"},
      {"Subtitle", "Subtitle or date"},
      {"Heading1", "Summary"},
      {"", "Summarise the findings in two or three sentences."},
      {"Heading1", "Background"},
      {"", "Describe the context and the question the report answers."},
      {"Heading1", "Findings"},
      {"Heading2", "First finding"},
      {"", "Explain the evidence."},
      {"Heading1", "Recommendations"},
      {"", "List what should happen next."},
  }};
  std::vector<SharedBlock> b;
  for (const auto& [style, text] : kRows) b.push_back(Block::shared(para(style, text)));
  return with_body(std::move(b));
}

Document build_resume_template() {
  std::vector<SharedBlock> b;
  b.push_back(Block::shared(para("Title", "Alex Moreno")));
  b.push_back(Block::shared(
      para("", std::string("Illustrator") + std::string(kDot) + "alex@example.com" + std::string(kDot) + "alexmoreno.example.com")));
  // The date follows a tab in an italic run, and the right-aligned stop at 468 makes it end at
  // that position however long the text is. With an empty date the tab and run are left out, but
  // the stop is still set.
  auto entry = [](std::string_view text, std::string_view date) {
    std::vector<std::pair<std::string, CharProps>> runs{{std::string(text), CharProps{}}};
    if (!date.empty()) runs.push_back({"\t" + std::string(date), italic()});
    Paragraph p = runs_para("", runs);
    p.props.mut().tabs = std::vector<TabStop>{TabStop{468.0f, TabAlign::Right, TabLeader::None}};
    return p;
  };
  b.push_back(Block::shared(para("Heading1", "Experience")));
  b.push_back(Block::shared(entry("Lead Illustrator, Northwind Books", "2021 \u2013 present")));
  b.push_back(Block::shared(entry("Freelance Illustrator", "2016 \u2013 2021")));
  b.push_back(Block::shared(para("Heading1", "Education")));
  b.push_back(Block::shared(entry("BFA Illustration, Riverside College of Art", "2016")));
  b.push_back(Block::shared(para("Heading1", "Skills")));
  b.push_back(Block::shared(entry("Ink, gouache, digital painting, book layout, lettering", "")));
  return with_body(std::move(b));
}

Document build_sample_document() {
  Document doc;
  doc.core.title = "The Open Studio Handbook";
  doc.core.creator = "Pennavelo";
  // Each call gives an id for a separate list. Paragraphs that carry the same id belong to the
  // same list, so the ids are made once here and reused for each item.
  const std::uint32_t bullets = doc.numbering.mut().add_list_id(ListTemplate{ListTemplate::Kind::Bullet, 0});
  const std::uint32_t numbers = doc.numbering.mut().add_list_id(ListTemplate{ListTemplate::Kind::Numbered, 0});
  auto listed = [](Paragraph p, std::uint32_t num) {
    p.props.mut().numbering = NumRef{num, 0};
    return p;
  };
  std::vector<SharedBlock> b;
  b.push_back(Block::shared(para("Title", "The Open Studio Handbook")));
  b.push_back(Block::shared(para("Subtitle", "How a small community of makers shares space, tools and time")));
  b.push_back(Block::shared(runs_para(
      "", {{"Every Thursday evening the studio opens its doors to anyone who makes things. ", CharProps{}},
           {"Painters", bold()},
           {" set up by the north windows, ", CharProps{}},
           {"letterpress", italic()},
           {" printers take the back room, and this handbook collects what we have learned about sharing it all.",
            CharProps{}}})));
  b.push_back(Block::shared(para("Heading1", "Why share a studio?")));
  b.push_back(Block::shared(para("", "Sharing a room gives every member more tools, more light and more company than "
                                     "any of us could afford alone.")));
  Paragraph quote = para("Quote", "A studio is a place where unfinished things are welcome.");
  // The spacing is set on this paragraph alone, and the Quote style itself is not changed.
  quote.props.mut().space_before = 12.0f;
  b.push_back(Block::shared(std::move(quote)));
  b.push_back(Block::shared(para("Heading2", "What we agree on")));
  // Each lead text ends in a space because the two runs are joined with nothing between them.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kRules{{
      {"Clean as you go. ", "Leave every bench as you would like to find it."},
      {"Label what is yours. ", "Unlabelled work on the shelves is moved to the lost-and-found box."},
      {"Ask before you borrow. ", "Tools belong to their stewards."},
      {"Quiet hours ", "run from 9 to 11 on weekday mornings."},
  }};
  for (const auto& [lead, rest] : kRules) {
    b.push_back(Block::shared(listed(runs_para("ListParagraph", {{std::string(lead), bold()}, {std::string(rest), CharProps{}}}), bullets)));
  }
  b.push_back(Block::shared(para("Heading2", "Shared equipment")));
  b.push_back(Block::shared(para("", "The larger machines are looked after by a steward and booked in advance.")));
  // The grid's 5 rows and 4 columns match the cell texts below, so a change to one needs the same
  // change to the other.
  Table table = Table::new_grid(5, 4, 468.0f);
  table.props.style = "GridTable4AccentBlue";
  static constexpr std::array<std::array<std::string_view, 4>, 5> kCells{{
      {"Equipment", "Location", "Steward", "Booking"},
      {"Etching press", "Back room", "Maya Lind", "Sign-up sheet"},
      {"Kiln (cone 10)", "Yard shed", "Tomas Reyes", "48 h notice"},
      {"Large-format printer", "Office", "Ines Okafor", "Calendar"},
      {"Light table", "North windows", "Anyone", "First come"},
  }};
  // Both loops stop at the smaller of the grid and the text array, so neither is read past its end
  // if their sizes differ.
  for (std::size_t r = 0; r < table.rows.size() && r < kCells.size(); ++r) {
    for (std::size_t c = 0; c < table.rows[r].cells.size() && c < 4; ++c) {
      // The cell is emptied before its text goes in, which leaves that paragraph as its only
      // block.
      table.rows[r].cells[c].blocks.clear();
      table.rows[r].cells[c].blocks.push_back(Block::shared(para("", kCells[r][c])));
    }
  }
  // The first row holds the column titles, and this flag marks it as a header row apart from the
  // table style.
  if (!table.rows.empty()) table.rows[0].props.header = true;
  b.push_back(Block::shared(std::move(table)));
  b.push_back(Block::shared(para("Heading2", "Opening the studio")));
  // These items carry the numbered list's id, and their text holds no digits: the numbers come
  // from the list.
  for (std::string_view step : {"Switch on the main breaker by the door.", "Open both skylights unless it is raining.",
                                "Start the kettle. This step is not optional.",
                                "Check the booking sheet for the kiln and press."}) {
    b.push_back(Block::shared(listed(para("ListParagraph", step), numbers)));
  }
  b.push_back(Block::shared(para("Heading1", "Membership")));
  CharProps strong = bold();
  // The colour is added to a copy of the bold properties, so other bold runs keep theirs.
  strong.color = Color::of(Rgb{0x15, 0x60, 0x82});
  b.push_back(Block::shared(runs_para(
      "", {{"Membership is ", CharProps{}},
           {"pay what you can", strong},
           {", and every new member is shown around by someone who has been here a while.", CharProps{}}})));
  // The style gives the run its look and the link field holds its target, so both are set on the
  // same run.
  CharProps link;
  link.style = "Hyperlink";
  link.link = "https://studio.example.org/board";
  b.push_back(Block::shared(runs_para("", {{"Questions go to the stewards or the noticeboard by the kettle. ", CharProps{}},
                                           {"Visit the community board", link},
                                           {" for events.", CharProps{}}})));
  // The body is filled here and not through with_body, which starts a new document and would lose
  // the title, the creator and the two lists.
  doc.body.clear();
  for (SharedBlock& block : b) doc.body.push_back(std::move(block));

  // Two tabs in a row pass over one tab stop, so the second text lines up at the next one.
  Paragraph header = para("Header", "The Open Studio Handbook\t\tSpring edition");
  Borders borders;
  borders.bottom = Border{BorderStyle::Single, 0.5f, Rgb{0xBF, 0xBF, 0xBF}, 4.0f};
  header.props.mut().borders = borders;
  BlockList header_blocks;
  header_blocks.push_back(Block::shared(std::move(header)));
  const std::uint32_t header_id = doc.add_part_id(PartKind::header, std::move(header_blocks));

  // The paragraph has no text, so the field goes in at offset 0 and is its only content. PAGE is
  // the page number instruction, and "1" is the text stored as its result.
  Paragraph footer = para("Footer", "");
  footer.props.mut().align = Align::Center;
  InlineObject::Field page;
  page.instr = "PAGE";
  page.result = "1";
  (void)footer.insert_object(0, InlineObject(std::move(page)), CharProps{});
  BlockList footer_blocks;
  footer_blocks.push_back(Block::shared(std::move(footer)));
  const std::uint32_t footer_id = doc.add_part_id(PartKind::footer, std::move(footer_blocks));
  // Adding a part only returns an id. The last section has to refer to that id for the header and
  // footer to belong to its pages.
  doc.last_section.headers.default_ = header_id;
  doc.last_section.footers.default_ = footer_id;
  doc.ensure_trailing_paragraph();
  return doc;
}

}  // namespace tavix::word
