// The package parts of a SmartArt diagram of the model, besides its
// drawing: the data model (one point per item, connections making the
// items a tree), the layout definition of the built-in layout, the colour
// definition and the quick style; the five parts registered with a write
// through `SmartArtPartSink`; and the recognition of a data model part of
// this system's own making, by writing the candidate again and comparing
// the trees.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "word/doc/smart_art.h"
#include "word/docx/xml_tree.h"

namespace tavix {

inline constexpr std::size_t kDataModelMaxNodes = 100;
inline constexpr std::size_t kDataModelMaxConnections = 100;

std::string write_smartart_data_model(const word::SmartArtSpec& spec, std::string_view drawing_rel_id);
std::optional<word::SmartArtSpec> read_smartart_data_model(const XmlElement& root);
// The comparison of the write-back recognition (that of chart parts).
bool xml_tree_equal(const XmlElement& a, const XmlElement& b, std::size_t depth = 0);

std::string write_smartart_layout_def(word::SmartArtLayout layout);
std::string write_smartart_colors_def(word::SmartArtColors colors);
std::string write_smartart_style_def();

// What the diagram embedding needs of the DOCX write it is part of.
class SmartArtPartSink {
 public:
  virtual ~SmartArtPartSink() = default;
  // The five names stem + n + extension for the smallest n from 1 none of
  // which is reserved or taken, entered as taken; none when there is none.
  virtual std::optional<std::array<std::string, 5>> choose_part_names(const std::array<std::string_view, 5>& stems,
                                                                      std::string_view extension) = 0;
  // A relationship of the part being written (an equal one keeps its id).
  virtual std::string add_relationship(std::string_view type, std::string_view target) = 0;
  // A generated part the package will hold, with its content-type override.
  virtual void add_part(std::string name, std::string bytes, std::string_view content_type) = 0;
};

struct SmartArtPartKind {
  std::string_view stem, content_type, relationship_type, id_attribute;
};
// Data model, layout, quick style, colours, drawing, in this order.
extern const std::array<SmartArtPartKind, 5> SMARTART_PARTS;

// The five parts added to the sink and the graphic (a:graphic holding
// dgm:relIds) returned; "" when no names were free, and nothing added.
std::string write_smartart_parts(SmartArtPartSink& sink, const word::SmartArtSpec& spec, float width, float height);

}  // namespace tavix
