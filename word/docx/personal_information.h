// What a save leaves out of a document whose settings ask for personal
// information (`remove_personal_info`) or dates and times
// (`remove_date_time`) to be removed: the rule every writer of the
// document follows, here for those that store the model itself rather than
// writing WordprocessingML.
//
// With names removed every comment and revision author is "Author" (a
// comment's initials "A"), the core properties name no creator and no last
// editor, the kept extended properties no Manager and no Company, the kept
// people part (each reviewer's name with an account) is gone, and markup
// kept as read names every reviewer "Author". With dates removed no comment
// or revision is dated, nor any review in kept markup. Nothing else
// changes: text, custom properties, the attached template, the file's own
// created and modified dates and the two settings themselves stay.
#pragma once

#include <string_view>

#include "word/doc/document.h"

namespace tavix {

inline constexpr std::string_view kRemovedAuthor = "Author";
inline constexpr std::string_view kRemovedInitials = "A";

// The core properties as a save stores them: without creator and last
// editor when personal information is to be removed.
word::CoreProps core_as_saved(const word::CoreProps& core, bool remove_personal_info);

// True when a save of the document leaves something out.
bool removes_personal_information(const word::Document& document);

// The document as a save stores it. The document given is only read; the
// copy shares every block it does not change.
word::Document document_as_saved(const word::Document& document);

}  // namespace tavix
