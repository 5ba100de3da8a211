// The composite document: named pages of blocks over exactly one workbook.
//
// The workbook belongs to no block. It lives in the spreadsheet engine state
// the document owns, as that state's one and active workbook window; every
// workbook block of every page shows sheets of it by name.
//
// The active page's blocks are not kept in its `Page`: while a page is
// active its own list is empty and its blocks live in `blocks`. A page
// switch moves them back and forth, so whatever needs every block of the
// document visits `blocks` for the active page and the other pages' lists.
//
// Invariants kept by every operation:
//  - the engine holds exactly one workbook window and it is the active one;
//  - the engine keeps no undo steps of its own: the history of the document
//    is made of undo records (DocSnapshot), each holding the workbook with
//    the blocks that show it, so the workbook's past is kept once;
//  - there is at least one page and `active_page` indexes one;
//  - after construction, a page switch or a block removal `blocks` holds at
//    least one block, and a block removal never leaves a page without a
//    text block.
//
// Main thread only; the block identifier counter (text_block.h) is the one
// value any thread may reach.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/typed_door.h"
#include "sheet/model/workbook.h"
#include "src/doc/source.h"
#include "src/doc/text_block.h"

#include "word/docx/docx_error.h"

namespace tavix::word {
struct Document;
}

namespace tavix::doc {

// The name the own document file's name ends with, and the name a new one
// is proposed under.
inline constexpr std::string_view kDocumentFileEnding = ".tvdoc.json";
inline constexpr std::string_view kDefaultDocumentFileName = "documento.tvdoc.json";

// The product name: the engine's user name and the workbook window's title.
inline constexpr std::string_view kProductName = "Tavix";
// The name of the one page of a new document.
inline constexpr std::string_view kFirstPageName = "Documento1";

// How a workbook block sits among the text blocks.
enum class BlockWrap : uint8_t { Inline, TextRight, TextLeft };

}  // namespace tavix::doc

template <>
struct tavix::EnumNames<tavix::doc::BlockWrap> {
  static constexpr std::array<std::string_view, 3> names = {"Inline", "TextRight", "TextLeft"};
};

namespace tavix::doc {

// In-cell controls.
struct ControlList {
  std::string items;               // reference to the cells holding the labels
  std::optional<std::string> ids;  // reference to the cells holding the stored values
  bool operator==(const ControlList&) const = default;
};
struct ControlDate {
  bool time = false;  // a time of day is picked too
  bool operator==(const ControlDate&) const = default;
};
struct ControlCheck {
  bool operator==(const ControlCheck&) const = default;
};
struct ControlSpin {
  double min = 0;
  double max = 0;
  double step = 1;
  bool operator==(const ControlSpin&) const = default;
};
using ControlKind = std::variant<ControlList, ControlDate, ControlCheck, ControlSpin>;

struct CellControl {
  RangeRef range;
  ControlKind kind;
  bool operator==(const CellControl&) const = default;
};

// One sheet as a workbook block shows it; `name` names a sheet of the
// document's workbook (matched byte for byte).
struct SheetView {
  std::string name;
  uint32_t rows = 0;
  uint32_t cols = 0;
  std::vector<CellControl> controls;
  std::optional<std::string> query;  // the SQL text when the sheet holds a query result
  std::optional<Source> source = {};  // the database the sheet was filled from
  bool operator==(const SheetView&) const = default;
};

// The data of a Sheet block: never without a view.
struct WorkbookBlock {
  std::string title;
  std::vector<SheetView> sheets;
  std::size_t active = 0;
  BlockWrap wrap = BlockWrap::Inline;
  bool operator==(const WorkbookBlock&) const = default;
};

struct PageBreak {
  bool operator==(const PageBreak&) const = default;
};

// Figure contents.
struct FigImage {
  std::vector<uint8_t> data;  // the picture file's bytes
  std::string mime;
  bool operator==(const FigImage&) const = default;
};
struct FigShape {
  std::string kind;  // shape name
  Colour fill = 0;
  Colour line = 0;
  std::string text;
  bool operator==(const FigShape&) const = default;
};
struct FigIcon {
  std::string name;
  Colour color = 0;
  bool operator==(const FigIcon&) const = default;
};
using FigKind = std::variant<FigImage, FigShape, FigIcon>;

struct Figure {
  FigKind kind;
  float width = 0;
  float height = 0;
  ParaAlign align = ParaAlign::Left;
  std::optional<Colour> shade;
  // Copies (undo snapshots) keep the identifier: they are the same block.
  uint64_t id = next_block_id();
  bool operator==(const Figure&) const = default;
};

// The editing session of a Word block: while one edits the block, its
// document is the block's document. The block reads it through this door
// (the session's change counter tells what changed); src/app implements it
// over the editor's session.
class WordSessionDocument {
 public:
  virtual ~WordSessionDocument() = default;
  virtual const word::Document& document() const = 0;
  virtual uint64_t change_counter() const = 0;
  // The password the session's saves encrypt with (set, changed or removed
  // by the user since the file was read); none: saved in the clear. A
  // reference: the checks that ask it often leave no copy of it behind.
  virtual const std::optional<std::string>& save_password() const = 0;
};

// What every copy of one Word block shares (the block in the document and
// its copies in the undo records): the session editing it, once one does,
// and the session's change counter while its document was still the one
// read from the block's bytes.
struct WordBlockLink {
  std::shared_ptr<const WordSessionDocument> session;
  uint64_t read_change = 0;
};

// An embedded word-processing document with one owner. While no session
// edits it, the block holds the document as read (`read`); once an editor
// opens a session over it (`attach`), the block's document is the
// session's, read through the shared link: every reader (the pages view,
// the text view, the saves, the exports, the recovery copy, the text of a
// find) asks `document()` and gets what the user sees, without copying it
// back. `original` keeps the file's DOCX bytes, saved byte for byte while
// the document is the one read from them. `password` is the one that
// opened a protected file: the block's package is written encrypted with
// it, never in the clear.
struct WordBlock {
  WordBlock() = default;
  WordBlock(const WordBlock&) = default;
  WordBlock(WordBlock&&) = default;
  WordBlock& operator=(const WordBlock&) = default;
  WordBlock& operator=(WordBlock&&) = default;
  // Each copy of the password (undo records copy blocks) goes wiped.
  ~WordBlock();

  std::shared_ptr<const word::Document> read;  // none: the bytes did not open
  std::shared_ptr<const std::vector<uint8_t>> original;
  // Changes with every new read document; a session's counter adds to it.
  uint64_t read_version = 0;
  // Why the bytes (then kept in `original`) did not open.
  std::optional<DocxError> unreadable;
  std::optional<std::string> password;
  bool page = false;  // shown as pages
  uint64_t id = next_block_id();
  std::shared_ptr<WordBlockLink> link = std::make_shared<WordBlockLink>();

  // The document the block shows: its session's while one edits it, else
  // the one read; none when the bytes did not open. The pointer keeps the
  // session alive while held and always shows its current document.
  std::shared_ptr<const word::Document> document() const;
  // Changes whenever `document()` gives another document or the session
  // changes it: readers that keep something made from it compare it.
  uint64_t version() const;
  // Whether the document is no longer the one read from `original`.
  bool edited() const;
  // The password the block's package is written with now: its session's
  // once one edits it, else the one that opened it (no copy: see above).
  const std::optional<std::string>& save_password() const;
  // Whether `original` is still exactly what a save would write: the
  // document unedited, the same password and the same privacy settings.
  bool original_holds() const;
  // The session that edits the block from now on, for every copy of it;
  // its document must be the block's at this moment.
  void attach(std::shared_ptr<const WordSessionDocument> session) const;
  // A block no session edits takes another document (its bytes go).
  void replace_document(word::Document changed);
  // Copies (undo snapshots) share the document: equal while they are the
  // same block, or hold equal original bytes unedited.
  bool operator==(const WordBlock& other) const;
};

// One block; the alternatives are in the order of `Kind`.
struct DocBlock {
  enum class Kind : uint8_t { Text, Sheet, PageBreak, Figure, Word };
  std::variant<TextBlock, WorkbookBlock, PageBreak, Figure, WordBlock> data;

  // A new text block: the text, one default format per character, new id.
  static DocBlock paragraph(std::string_view text) { return {TextBlock::paragraph(text)}; }

  Kind kind() const noexcept { return static_cast<Kind>(data.index()); }
  TextBlock* text() noexcept { return std::get_if<TextBlock>(&data); }
  const TextBlock* text() const noexcept { return std::get_if<TextBlock>(&data); }
  WorkbookBlock* sheet() noexcept { return std::get_if<WorkbookBlock>(&data); }
  const WorkbookBlock* sheet() const noexcept { return std::get_if<WorkbookBlock>(&data); }
  // The identifier of a text, figure or Word block; none for the others.
  std::optional<uint64_t> id() const noexcept;

  bool operator==(const DocBlock&) const = default;
};

struct Page {
  std::string name;
  std::vector<DocBlock> blocks;  // empty while the page is active
};

// A block list as undo records hold it: every block behind a shared pointer
// that is never written through, so records taken one after another hold
// one copy of each block that did not change between them.
class SharedBlocks {
 public:
  SharedBlocks() = default;
  // The blocks, each sharing the stored copy of an equal block of `like`
  // when it has one (looked for at the same place, then by identifier,
  // then at the same distance from the end).
  SharedBlocks(const std::vector<DocBlock>& blocks, const SharedBlocks* like);

  std::vector<DocBlock> copy() const;
  std::size_t size() const noexcept { return items_.size(); }
  bool empty() const noexcept { return items_.empty(); }
  const DocBlock& operator[](std::size_t i) const { return *items_[i]; }
  const DocBlock& front() const { return *items_.front(); }
  const DocBlock& back() const { return *items_.back(); }
  // Whether block `i` is the very copy that block `j` of `other` holds.
  bool same_copy(std::size_t i, const SharedBlocks& other, std::size_t j) const noexcept {
    return items_[i] == other.items_[j];
  }

 private:
  std::vector<std::shared_ptr<const DocBlock>> items_;
};

// A page of an undo record.
struct SnapshotPage {
  std::string name;
  SharedBlocks blocks;  // empty for the page that was active
};

// An undo record. The workbook is shared, not copied: the model copies a
// shared workbook or sheet before writing it, so the snapshot keeps the
// state of its moment while the document goes on. The blocks are shared
// with the record the snapshot was taken beside.
struct DocSnapshot {
  SharedBlocks blocks;
  std::vector<SnapshotPage> pages;
  WorkbookRef workbook;
  std::size_t active_page = 0;
};

// One choice of a list control.
struct ListEntry {
  std::string label;  // the text shown
  std::string id;     // the text stored in the cell
  bool operator==(const ListEntry&) const = default;
};

// A failure shown in the status line, in both interface languages; the
// caller picks the one of the interface (the Italian text is the one the
// translation table knows).
struct DocError {
  std::string italian;
  std::string english;
  const std::string& text(bool english_ui) const noexcept { return english_ui ? english : italian; }
  bool operator==(const DocError&) const = default;
};

class CompositeDocument {
 public:
  EngineState engine;
  std::vector<DocBlock> blocks;  // the active page's blocks, in display order
  std::vector<Page> pages;
  std::size_t active_page = 0;

  // One page "Documento1" with one empty paragraph, over a workbook with no
  // sheet.
  static CompositeDocument new_empty();
  // The given blocks on one page "Documento1" over the given workbook, which
  // is recalculated.
  static CompositeDocument from_workbook(std::vector<DocBlock> blocks, Workbook workbook);

  // --- the own document file (doc_file.cpp)
  // The whole document as the file's JSON text: every page (the active one
  // with the current blocks), the active page and the workbook, indented
  // two spaces a level. Fails only on a value the reader would refuse,
  // with the writer's message.
  std::expected<std::string, std::string> to_json() const;
  // The same text written over the file `path` as it is made (through a
  // temporary file renamed over it), never held whole in memory; the
  // writer's message or the file's error otherwise, the old file kept.
  std::expected<void, std::string> save_json(const std::string& path) const;
  // A document read from the file's text, its workbook recalculated and its
  // history empty; or "File non valido: {message}", the message naming the
  // fault with its line and column.
  static std::expected<CompositeDocument, std::string> from_json(std::string_view text);

  // --- spreadsheet files (spreadsheet_files.cpp)
  // A new document showing the workbook the spreadsheet engine opens from
  // `path` (any kind the engine reads): a title, one block with every
  // sheet, an empty paragraph. The error is the engine's text.
  static std::expected<CompositeDocument, std::string> open_spreadsheet(const std::string& path, std::vector<std::string>* warnings = nullptr);
  // The same document for a workbook already read from `path`.
  static std::expected<CompositeDocument, std::string> spreadsheet_document(const std::string& path, Workbook workbook);
  // The spreadsheet engine saves a copy of the workbook to `path`, in the
  // kind its ending names; this document is not touched.
  std::expected<void, DocError> export_workbook(const std::string& path) const;

  // The document's workbook window and workbook.
  WorkbookWindow& window();
  const WorkbookWindow& window() const;
  const Workbook& workbook() const { return *window().workbook; }
  // For writing: copied first when an undo snapshot or another holder
  // shares it.
  Workbook& workbook_mut() { return window().workbook_mut(); }

  // The document as an undo record; the blocks equal to blocks of `like`
  // (the neighbouring record, when there is one) share its copies.
  DocSnapshot snapshot(const DocSnapshot* like = nullptr) const;
  // Puts the snapshot back without recalculating: its workbook carries the
  // values of its moment. The dependency graph is rebuilt and the window's
  // change counter moves, so caches of the old workbook are refreshed.
  void restore(DocSnapshot snap);

  // The pages, the active one holding a copy of the current blocks.
  std::vector<Page> pages_with_current() const;
  // The names of the sheets shown by workbook blocks: the active page's
  // first, in block and view order, then the other pages in page order.
  std::vector<std::string> shown_sheet_names() const;
  // The page whose workbook block has a view named exactly `name`: the
  // active page first, then the others in order.
  std::optional<std::size_t> page_of_sheet(std::string_view name) const;

  // --- pages (pages.cpp)
  // Makes page `index` active; out of range or already active changes nothing.
  void switch_page(std::size_t index);
  // Adds a page named by the trimmed `name` after the active page and makes
  // it active.
  std::expected<void, DocError> add_page(std::string_view name);
  std::expected<void, DocError> rename_page(std::size_t index, std::string_view name);
  // Pages `a` and `b` exchange places; the active page stays the active page
  // wherever it goes. An index out of range changes nothing.
  void swap_pages(std::size_t a, std::size_t b);
  // `index` must be a page index. The page's sheets leave the workbook
  // unless a block of another page still shows them.
  std::expected<void, DocError> remove_page(std::size_t index);
  // Removes a block of the active page (out of range does nothing); a
  // workbook block's sheets leave the workbook unless another block still
  // shows them.
  void remove_block(std::size_t index);

  // Full recalculation of the workbook after direct changes.
  void recalc_all();

  // --- workbook blocks, sheet views and cell controls (workbook_blocks.cpp)
  // View operations work on the active page's blocks and find views by
  // exact name; the workbook finds sheets ignoring ASCII case.
  // Whether `name` may name a sheet; `except` is a sheet index not compared
  // (the sheet being renamed).
  std::expected<void, DocError> check_sheet_name(std::string_view name,
                                                 std::optional<std::size_t> except) const;
  // Appends a new empty sheet; no recalculation.
  std::expected<void, DocError> push_sheet(std::string_view name);
  // One new sheet per name and a block showing them at block position `at`
  // (the end when past it). When a later sheet cannot be appended, the
  // earlier ones stay in the workbook unshown: the caller's undo snapshot
  // restores the state before.
  std::expected<void, DocError> add_sheets(std::size_t at, std::string_view title,
                                           const std::vector<std::string>& names, uint32_t rows,
                                           uint32_t cols);
  // A new sheet shown right after the active view of block `block`.
  std::expected<void, DocError> add_sheet_view(std::size_t block, std::string_view name);
  std::expected<void, DocError> remove_sheet_view(std::string_view name);
  // Through the engine (which adjusts references), then every view of every
  // page showing `old_name` takes the new name.
  std::expected<void, DocError> rename_sheet(std::string_view old_name, std::string_view new_name);
  // Swaps the view with the one `offset` places away and makes it active;
  // out of range does nothing.
  void move_sheet_view(std::string_view name, std::ptrdiff_t offset);
  // Replaces the controls of the view that overlap `range`; no view, no change.
  void add_cell_control(std::string_view sheet, const RangeRef& range, ControlKind kind);
  std::size_t remove_cell_controls(std::string_view sheet, const RangeRef& range);
  // The last-added control covering the cell, in the first view so named.
  std::optional<CellControl> cell_control_at(std::string_view sheet, uint32_t row, uint32_t col) const;
  // A reference typed in a control dialog: the sheet as the workbook spells
  // it, and the range.
  std::optional<std::pair<std::string, RangeRef>> resolve_reference(std::string_view default_sheet,
                                                                    std::string_view text) const;
  std::vector<ListEntry> list_entries(std::string_view default_sheet, std::string_view items,
                                      const std::optional<std::string>& ids) const;
  // The label of the list choice whose id the cell holds; only lists with ids.
  std::optional<std::string> list_label_for_cell(std::string_view sheet, uint32_t row, uint32_t col,
                                                 std::string_view items,
                                                 const std::optional<std::string>& ids) const;

  // --- engine bridge (engine_bridge.cpp)
  // Runs `command` through the engine on the sheet named `sheet` (ASCII case
  // ignored) with `range` selected and (active_row, active_col) active. The
  // activation and the selection stay even when the command fails. Errors
  // are display texts, returned as the engine gives them.
  CommandResult run_sheet_command(std::string_view sheet, uint32_t active_row, uint32_t active_col,
                                  const RangeRef& range, std::string_view command, JsonValue args);
  // For builders of known-good content: an A1 range text that does not parse
  // runs nothing, and the command's result is dropped.
  void run_on_range(std::string_view sheet, std::string_view range_text, std::string_view command,
                    JsonValue args);
  // "cell.set" with the text less its trailing white space.
  std::expected<void, std::string> set_cell(std::string_view sheet, uint32_t row, uint32_t col,
                                            std::string_view text);
  // A cell typed by the user: the text less its trailing white space,
  // checked against the cell's validation rule and set unless its Stop
  // alert refuses it, in one engine call (`enter_cell_input`); the rule's
  // alert when the text breaks it.
  std::expected<std::optional<CellEntryAlert>, std::string> enter_cell(std::string_view sheet, uint32_t row,
                                                                       uint32_t col, std::string_view text);
  // Marks the current workbook saved (and empties the engine's undo and
  // redo lists, which the document's engine leaves empty), so the
  // construction of a document is not an unsaved change.
  void clear_engine_history();
  // The sheet for writing (workbook and sheet copied first when shared), or
  // null when no sheet has that name.
  Sheet* sheet_mut(std::string_view name);
  // The user-chosen width of a column, rounded to whole units; unhides it.
  void set_column_width(std::string_view sheet, uint32_t col, float width);
  // The cell's editable text; "" when the sheet does not exist.
  std::string input_text_at(std::string_view sheet, uint32_t row, uint32_t col) const;
  bool has_formula(std::string_view sheet, uint32_t row, uint32_t col) const;
  // The sheet for reading, or null.
  const Sheet* find_sheet(std::string_view name) const;

 private:
  CompositeDocument() = default;
  // Removes from the workbook every named sheet that no remaining block of
  // the document shows, then recalculates when anything was removed.
  void drop_unshown_sheets(const std::vector<std::string>& names);
};

// The trimmed name, or why it cannot name a page; `except` is a page index
// not compared (the page being renamed).
std::expected<std::string, DocError> validate_page_name(const std::vector<Page>& pages, std::string_view name,
                                                        std::optional<std::size_t> except);

// The first of Documento1, Documento2, ... that no page uses (ASCII case
// ignored).
std::string next_free_page_name(const std::vector<Page>& pages);

}  // namespace tavix::doc
