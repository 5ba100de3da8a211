// The bytes a save writes for a target file name, as the engine's own save
// and export commands make them: a PDF of every page and a picture of the
// first page laid out by the engine, every other format by the format door
// (a Word package encrypted when a password goes with it). The window's
// save roads call it so that a file saved from the window is the file the
// engine would save.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "word/doc/document.h"
#include "word/formats/document_writing.h"

namespace tavix::word {

// The file `target` names by its extension, or the English reason it
// cannot be written ("no page 1" for a picture of a document without pages).
std::expected<std::string, std::string> encode_file_for_save(const std::string& target, const Document& document,
                                                             std::optional<std::string_view> password,
                                                             const tavix::SaveOptions& options);

}  // namespace tavix::word
