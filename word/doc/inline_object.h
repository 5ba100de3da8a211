// Inline objects: everything in a paragraph that is not plain text. Each
// object stands in the paragraph's text as one U+FFFC marker and sits in the
// paragraph's `objects` in marker order. Drawn objects (images, graphics,
// shapes, groups) carry a Float, their anchor.
//
// Records of the drawing, equation and content-control model are held here
// behind holders (see boxed.h): drawings, embedded objects, free-form
// outlines and wrap polygons shared by reference; content controls, shape
// effects and equation node lists owned. Equality is field by field over
// every field of the kind; floats compare as numbers.
#pragma once

#include "word/doc/boxed.h"
#include "word/doc/char_props.h"
#include "word/doc/math.h"
#include "word/doc/para_props.h"
#include "word/geom/length.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

namespace tavix::word {

// Records of the drawing, equation and content-control model.
struct Graphic;
struct Embedded;
struct Freeform;
struct ShapeEffects;
struct ShapeExtra;
struct ContentControl;
struct WrapPolygon;
struct LegacyFormField;

inline constexpr std::size_t ALT_TEXT_MAX_CHARS = 10000;
inline constexpr std::size_t GROUP_CHILDREN_MAX = 1000;

enum class WrapKind : std::uint8_t {
  Inline, Square, Tight, Through, TopAndBottom, BehindText, InFrontOfText
};
TAVIX_WORD_ENUM_NAMES(WrapKind, "inline", "square", "tight", "through", "topAndBottom",
                      "behindText", "inFrontOfText");
enum class WrapText : std::uint8_t { BothSides, Left, Right, Largest };
TAVIX_WORD_ENUM_NAMES(WrapText, "bothSides", "left", "right", "largest");
enum class RelativeFrom : std::uint8_t {
  Column, Margin, Page, Paragraph, LeftMargin, RightMargin, TopMargin, BottomMargin,
  InsideMargin, OutsideMargin, Character, Line
};
TAVIX_WORD_ENUM_NAMES(RelativeFrom, "column", "margin", "page", "paragraph", "leftMargin",
                      "rightMargin", "topMargin", "bottomMargin", "insideMargin", "outsideMargin",
                      "character", "line");
enum class FloatAlign : std::uint8_t { Start, Center, End, Inside, Outside };
TAVIX_WORD_ENUM_NAMES(FloatAlign, "start", "center", "end", "inside", "outside");
enum class ShapeKind : std::uint8_t {
  Rectangle, RoundedRectangle, Ellipse, FlowchartOr, Triangle, RightTriangle, Diamond, Line,
  Arrow, Star, Heart, TextBox, Freeform, StraightConnector, ElbowConnector, CurvedConnector
};
TAVIX_WORD_ENUM_NAMES(ShapeKind, "rectangle", "roundedRectangle", "ellipse", "flowchartOr",
                      "triangle", "rightTriangle", "diamond", "line", "arrow", "star", "heart",
                      "textBox", "freeform", "straightConnector", "elbowConnector",
                      "curvedConnector");
enum class NoteKind : std::uint8_t { Footnote, Endnote };
TAVIX_WORD_ENUM_NAMES(NoteKind, "footnote", "endnote");
enum class PositionalTabAlign : std::uint8_t { Left, Center, Right };
TAVIX_WORD_ENUM_NAMES(PositionalTabAlign, "left", "center", "right");
enum class PositionalTabRelative : std::uint8_t { Margin, Indent };
TAVIX_WORD_ENUM_NAMES(PositionalTabRelative, "margin", "indent");
enum class RubyAlign : std::uint8_t {
  Center, DistributeLetter, DistributeSpace, Left, Right, RightVertical
};
TAVIX_WORD_ENUM_NAMES(RubyAlign, "center", "distributeLetter", "distributeSpace", "left", "right",
                      "rightVertical");

struct AltText {
  std::string text;
  std::string title;
  bool decorative = false;
  friend bool operator==(const AltText&, const AltText&) = default;
};

struct Float {
  WrapKind wrap = WrapKind::Inline;
  WrapText wrap_text = WrapText::BothSides;
  RelativeFrom h_rel = RelativeFrom::Column;
  RelativeFrom v_rel = RelativeFrom::Paragraph;
  float x = 0;
  float y = 0;
  std::optional<FloatAlign> h_align;
  std::optional<FloatAlign> v_align;
  float dist = 0;
  float dist_top = 0;
  float dist_bottom = 0;
  std::array<float, 4> effect{};
  bool flip_h = false;
  bool flip_v = false;
  SharedBox<WrapPolygon> wrap_polygon;  // empty: unset
  AltText alt;
  float rot = 0;  // degrees, [0, 360)
  bool hidden = false;
  bool outside_cell = false;
  friend bool operator==(const Float&, const Float&) = default;

  // Each effect value clamped into [0, 1584]; NaN or infinite gives 0.
  std::array<float, 4> clamped_effect_extent() const;
  // (dx, dy) by which the rotated w x h box sticks out on each side.
  std::pair<float, float> rotated_extent(float w, float h) const;
  Rotation rotation() const;
  void set_rotation(const Rotation& r);
};

struct CanvasStyle {
  std::optional<Rgb> fill;
  std::optional<Rgb> stroke;
  float stroke_width = 0;
  friend bool operator==(const CanvasStyle&, const CanvasStyle&) = default;
};

struct GroupChild;

struct InlineObject {
  struct Image {
    std::string media;
    float w = 0, h = 0;
    std::string alt;
    Float float_;
    std::array<float, 4> crop{};
    SharedBox<Embedded> ole;  // empty: unset
    friend bool operator==(const Image&, const Image&) = default;
  };
  struct Graphic {
    float w = 0, h = 0;
    std::string alt;
    Float float_;
    SharedBox<::tavix::word::Graphic> graphic;
    friend bool operator==(const Graphic&, const Graphic&) = default;
  };
  struct Shape {
    ShapeKind kind = ShapeKind::Rectangle;
    float w = 0, h = 0;
    std::optional<Rgb> fill;
    std::optional<Rgb> stroke;
    float stroke_width = 0;
    Float float_;
    std::optional<std::uint32_t> story;
    SharedBox<::tavix::word::Freeform> freeform;  // empty: unset
    Boxed<ShapeEffects> effects;  // empty: the default effects
    Boxed<ShapeExtra> extra;      // empty: the default extra data
    friend bool operator==(const Shape&, const Shape&) = default;
  };
  struct Group {
    float w = 0, h = 0;
    Float float_;
    float ch_w = 0, ch_h = 0;
    std::vector<GroupChild> children;
    std::optional<CanvasStyle> canvas;
    friend bool operator==(const Group&, const Group&);
  };
  struct Field {
    std::string instr;
    std::string result;
    bool locked = false;
    bool dirty = false;
    bool code = false;
    std::string form;
    friend bool operator==(const Field&, const Field&) = default;
  };
  struct FieldStart {
    std::string instr;
    bool locked = false;
    bool dirty = false;
    friend bool operator==(const FieldStart&, const FieldStart&) = default;
  };
  struct FieldEnd {
    friend bool operator==(const FieldEnd&, const FieldEnd&) = default;
  };
  struct ControlStart {
    Boxed<ContentControl> control;
    friend bool operator==(const ControlStart&, const ControlStart&) = default;
  };
  struct ControlEnd {
    friend bool operator==(const ControlEnd&, const ControlEnd&) = default;
  };
  struct NoteRef {
    NoteKind kind = NoteKind::Footnote;
    std::uint32_t id = 0;
    std::string custom;
    friend bool operator==(const NoteRef&, const NoteRef&) = default;
  };
  struct BookmarkStart {
    std::string name;
    friend bool operator==(const BookmarkStart&, const BookmarkStart&) = default;
  };
  struct BookmarkEnd {
    std::string name;
    friend bool operator==(const BookmarkEnd&, const BookmarkEnd&) = default;
  };
  struct CommentStart {
    std::uint32_t id = 0;
    friend bool operator==(const CommentStart&, const CommentStart&) = default;
  };
  struct CommentEnd {
    std::uint32_t id = 0;
    friend bool operator==(const CommentEnd&, const CommentEnd&) = default;
  };
  struct PermStart {
    std::uint32_t id = 0;
    std::optional<std::string> group;
    std::optional<std::string> editor;
    friend bool operator==(const PermStart&, const PermStart&) = default;
  };
  struct PermEnd {
    std::uint32_t id = 0;
    friend bool operator==(const PermEnd&, const PermEnd&) = default;
  };
  struct Equation {
    std::string linear;
    bool display = false;
    MList math;
    MathJc jc = MathJc::centerGroup;  // a display equation's justification
    bool linear_form = false;         // shown as its linear text: `math` is one literal run
    // The file's own markup of the equation (an `m:oMath` element), written
    // back as it stands while the equation is not edited; every editing
    // command empties it, so that a save writes the edited nodes.
    std::string omml;
    friend bool operator==(const Equation&, const Equation&) = default;
  };
  struct Ruby {
    std::string base;
    std::string ruby;
    RubyAlign align = RubyAlign::Center;
    float size = 0;
    float raise = 0;
    float base_size = 0;
    std::optional<std::string> lang;
    Boxed<CharProps> props;  // empty: unset
    friend bool operator==(const Ruby&, const Ruby&) = default;
  };
  struct PositionalTab {
    PositionalTabAlign align = PositionalTabAlign::Left;
    PositionalTabRelative relative_to = PositionalTabRelative::Margin;
    TabLeader leader = TabLeader::None;
    friend bool operator==(const PositionalTab&, const PositionalTab&) = default;
  };
  struct Opaque {
    std::string format;
    std::string xml;
    std::string text;
    friend bool operator==(const Opaque&, const Opaque&) = default;
  };

  enum class Kind : std::uint8_t {
    Image, Graphic, Shape, Group, Field, FieldStart, FieldEnd, ControlStart, ControlEnd, NoteRef,
    BookmarkStart, BookmarkEnd, CommentStart, CommentEnd, PermStart, PermEnd, Equation, Ruby,
    PositionalTab, Opaque
  };

  using Value = std::variant<Image, Graphic, Shape, Group, Field, FieldStart, FieldEnd,
                             ControlStart, ControlEnd, NoteRef, BookmarkStart, BookmarkEnd,
                             CommentStart, CommentEnd, PermStart, PermEnd, Equation, Ruby,
                             PositionalTab, Opaque>;
  Value v;

  InlineObject() : v(FieldEnd{}) {}
  template <class T>
  InlineObject(T kind_value) : v(std::move(kind_value)) {}

  Kind kind() const { return static_cast<Kind>(v.index()); }
  template <class T> T* as() { return std::get_if<T>(&v); }
  template <class T> const T* as() const { return std::get_if<T>(&v); }
  template <class T> bool is() const { return std::holds_alternative<T>(v); }

  friend bool operator==(const InlineObject&, const InlineObject&);

  // The anchor of a drawn object (image, graphic, shape, group), else none.
  Float* float_anchor();
  const Float* float_anchor() const;

  // The box of one drawable child of a group, in the group's placement.
  struct ChildBox {
    float x = 0, y = 0, w = 0, h = 0;
    const InlineObject* child = nullptr;
  };
  // The boxes of the drawable children of a group, first 1000.
  std::vector<ChildBox> group_child_boxes(float x, float y, float w, float h) const;
  // First 10000 characters; true for the kinds that have an alternative text.
  bool set_alt_text(std::string_view text);
  bool is_decorative() const;
  // The legacy form field of a Field with a non-empty `form`, else none.
  std::optional<LegacyFormField> form_field() const;
  // The ids of the text-box parts of a shape or of a group's shape children.
  std::vector<std::uint32_t> text_box_parts() const;
  static InlineObject note_separator(bool continuation);
};

TAVIX_WORD_ENUM_NAMES(InlineObject::Kind, "image", "graphic", "shape", "group", "field",
                      "fieldStart", "fieldEnd", "controlStart", "controlEnd", "noteRef",
                      "bookmarkStart", "bookmarkEnd", "commentStart", "commentEnd", "permStart",
                      "permEnd", "equation", "ruby", "positionalTab", "opaque");

struct GroupChild {
  float x = 0, y = 0;
  InlineObject obj;
  friend bool operator==(const GroupChild&, const GroupChild&) = default;
};

inline std::optional<PositionalTabAlign> positional_tab_align_from_name(std::string_view s) {
  return enum_from_name<PositionalTabAlign>(s);
}
inline std::optional<PositionalTabRelative> positional_tab_relative_from_name(std::string_view s) {
  return enum_from_name<PositionalTabRelative>(s);
}
inline std::optional<RubyAlign> ruby_align_from_name(std::string_view s) {
  return enum_from_name<RubyAlign>(s);
}

}  // namespace tavix::word
