// Small accessors over inline objects and paragraphs that the document core
// uses everywhere, kept in one place so the walks read as plain steps.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "word/doc/para.h"

namespace tavix::word::detail {

using Image = InlineObject::Image;
using Shape = InlineObject::Shape;
using Group = InlineObject::Group;
using Field = InlineObject::Field;
using FieldStart = InlineObject::FieldStart;
using FieldEnd = InlineObject::FieldEnd;
using ControlStart = InlineObject::ControlStart;
using ControlEnd = InlineObject::ControlEnd;
using NoteRef = InlineObject::NoteRef;
using BookmarkStart = InlineObject::BookmarkStart;
using PermStart = InlineObject::PermStart;
using PermEnd = InlineObject::PermEnd;
using Equation = InlineObject::Equation;
using Ruby = InlineObject::Ruby;
using PositionalTab = InlineObject::PositionalTab;
using Opaque = InlineObject::Opaque;

template <class K> const K* as(const InlineObject& o) { return o.as<K>(); }
template <class K> K* as(InlineObject& o) { return o.as<K>(); }
template <class K> bool is(const InlineObject& o) { return o.is<K>(); }

// Byte offsets of the U+FFFC markers of a text, ascending.
std::vector<std::uint64_t> marker_offsets(std::string_view text);

// The object whose marker starts at `off`, or null.
const InlineObject* object_at(const Paragraph& p, std::uint64_t off);
InlineObject* object_at(Paragraph& p, std::uint64_t off);

// True when `off` lies on a character boundary of the text and not past it.
bool is_boundary(std::string_view text, std::uint64_t off);

bool has_control_markers(const Paragraph& p);
bool has_control_start(const Paragraph& p);

}  // namespace tavix::word::detail
