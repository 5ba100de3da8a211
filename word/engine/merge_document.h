// Moving one document's content into another: the pictures, lists, styles
// and tracked changes the content needs join the receiving document, and
// its blocks come back with every reference valid there. Paste merges a
// document read from the clipboard this way; the composite document's PDF
// merges each Word block among its other blocks.
#pragma once

#include <string>

#include "word/doc/document.h"

namespace tavix::word {

struct MergeOptions {
  // Empty: a style the receiver defines under the same id keeps the
  // receiver's definition (pasted text takes the look of its destination).
  // Otherwise every style of the source comes in under this prefix before
  // its id, the source's document defaults folded into its root styles, and
  // every paragraph and table without a style names the source's default
  // one: the content keeps its own look whatever the receiver's styles.
  std::string own_styles;
  // The source's parts (headers, footers, notes, comments, text boxes) join
  // the receiver under new ids, the blocks' references and section marks
  // renumbered, and the fragment holds no parts. Otherwise the fragment
  // holds the source's parts under their own ids.
  bool adopt_parts = false;
  // The source's final section closes its last paragraph (one is added
  // after a final table), so the blocks carry every section of the source.
  bool sections = false;
};

// The source's body blocks, with its pictures, lists (renumbered after the
// receiver's), styles and revisions added to `dest`. Never fails.
Fragment merge_document(Document& dest, Document source, const MergeOptions& options = {});

}  // namespace tavix::word
