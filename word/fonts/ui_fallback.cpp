/*
 * Finds fonts for characters the interface's own fonts don't draw. One way needs no database:
 * find_ui_fallback_font_in tries fixed lists of CJK font files in the given folders and returns
 * the bytes of the file covering most of a sample, while uncovered_cjk_chars tells which CJK
 * characters of some texts a set of fonts lacks. The other way, fallback_faces_for_text, walks
 * through a text and asks a FontDb for a face for each character still undrawn. Nothing is cached
 * here, so each file search reads from disk again.
 */
#include "word/fonts/ui_fallback.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <tuple>

#include <hb-ot.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "word/fonts/detail/platform.h"

namespace tavix::word::fonts {

namespace {

// Paths are relative to a font folder. Order matters in these lists: the first file that covers
// the whole sample ends the search, and between equal partial coverage the earlier file stays.
constexpr std::string_view KOREAN_FONT_FILES[] = {
    "noto-cjk/NotoSansCJKkr-Regular.otf",
    "opentype/noto/NotoSansCJKkr-Regular.otf",
    "google-noto-sans-cjk-fonts/NotoSansCJKkr-Regular.otf",
    "adobe-source-han-sans/SourceHanSansK-Regular.otf",
    "opentype/adobe-source-han-sans/SourceHanSansK-Regular.otf",
    "truetype/nanum/NanumGothic.ttf",
};
constexpr std::string_view JAPANESE_FONT_FILES[] = {
    "noto-cjk/NotoSansCJKjp-Regular.otf",
    "opentype/noto/NotoSansCJKjp-Regular.otf",
};
constexpr std::string_view CJK_FONT_FILES[] = {
    "noto-cjk/NotoSansCJK-Regular.ttc",
    "opentype/noto/NotoSansCJK-Regular.ttc",
    "google-noto-sans-cjk-fonts/NotoSansCJK-Regular.ttc",
    "google-noto-cjk/NotoSansCJK-Regular.ttc",
    "noto-cjk/NotoSansCJKsc-Regular.otf",
    "opentype/noto/NotoSansCJKsc-Regular.otf",
    "adobe-source-han-sans/SourceHanSansCN-Regular.otf",
    "wenquanyi/wqy-microhei/wqy-microhei.ttc",
    "truetype/wqy/wqy-microhei.ttc",
    "wenquanyi/wqy-zenhei/wqy-zenhei.ttc",
    "truetype/wqy/wqy-zenhei.ttc",
    "truetype/droid/DroidSansFallbackFull.ttf",
};

// A face without any of these tables, such as one with only bitmaps, is passed over by the file
// search.
bool has_outlines(hb_face_t* face) {
  for (Tag t : {make_tag('g', 'l', 'y', 'f'), make_tag('C', 'F', 'F', ' '), make_tag('C', 'F', 'F', '2'),
                make_tag('V', 'A', 'R', 'C')})
    if (detail::table_length(face, t) > 0) return true;
  return false;
}

bool has_unicode_cmap(hb_face_t* face) {
  hb_set_t* set = hb_set_create();
  hb_face_collect_unicodes(face, set);
  bool any = !hb_set_is_empty(set);
  hb_set_destroy(set);
  return any;
}

// Returns 0 both for an unmapped character and for one mapped to glyph 0, the missing-glyph shape,
// so callers can treat 0 as not covered.
std::uint32_t mapped(hb_font_t* font, std::uint32_t c) {
  hb_codepoint_t g = 0;
  return hb_font_get_nominal_glyph(font, c, &g) ? g : 0;
}

}  // namespace

// The gaps are deliberate limits: U+4DC0 to U+4DFF lies between two ranges and is out, and so is
// U+1100, while the Hangul letter U+3131 falls inside the 0x3000 range.
bool is_cjk_char(std::uint32_t c) {
  return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

std::vector<std::span<const std::uint8_t>> ui_cjk_faces(bool, bool) { return {}; }

std::vector<std::uint32_t> uncovered_cjk_chars(const std::vector<std::string_view>& texts,
                                               const std::vector<std::span<const std::uint8_t>>& faces) {
  std::vector<std::uint32_t> chars;
  for (auto t : texts) {
    std::int32_t i = 0;
    const auto n = std::int32_t(t.size());
    while (i < n) {
      UChar32 c;
      U8_NEXT(t.data(), i, n, c);
      // U8_NEXT gives a negative value for a broken sequence and moves past it, so damaged text is
      // skipped rather than reported.
      if (c >= 0 && is_cjk_char(std::uint32_t(c))) chars.push_back(std::uint32_t(c));
    }
  }
  // Sorting and removing repeats means each character is looked up once, and the result comes out
  // in ascending order.
  std::sort(chars.begin(), chars.end());
  chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
  std::vector<std::uint32_t> out;
  for (auto c : chars) {
    bool covered = false;
    for (auto bytes : faces) {
      // Bytes that don't open as a font cover nothing. Only face 0 of each entry is tried.
      if (!detail::open_ft(bytes, 0)) continue;
      detail::HbBlob blob(bytes);
      detail::HbFace face(blob.p, 0);
      hb_font_t* font = hb_font_create(face.p);
      covered = mapped(font, c) != 0;
      hb_font_destroy(font);
      if (covered) break;
    }
    if (!covered) out.push_back(c);
  }
  return out;
}

std::optional<UiFallbackFont> find_ui_fallback_font(bool simplified_chinese, bool korean,
                                                    const std::vector<std::uint32_t>& sample) {
  return find_ui_fallback_font_in(system_font_folders(), simplified_chinese, korean, sample);
}

std::optional<UiFallbackFont> find_ui_fallback_font_in(const std::vector<std::filesystem::path>& folders,
                                                       bool simplified_chinese, bool korean,
                                                       const std::vector<std::uint32_t>& sample_in) {
  std::vector<std::uint32_t> sample;
  // Without a sample one typical character stands for the language: U+D55C for Korean, U+9875 for
  // Simplified Chinese, otherwise U+306E. Korean wins if both flags are set. A longer sample is
  // cut to its first MAX_SAMPLE_CHARS.
  if (sample_in.empty())
    sample.push_back(korean ? 0xD55C : simplified_chinese ? 0x9875 : 0x306E);
  else
    sample.assign(sample_in.begin(), sample_in.begin() + std::ptrdiff_t(std::min(sample_in.size(), MAX_SAMPLE_CHARS)));
  const std::size_t S = sample.size();

  std::vector<std::string_view> files;
  if (korean) {
    files.insert(files.end(), std::begin(KOREAN_FONT_FILES), std::end(KOREAN_FONT_FILES));
    files.insert(files.end(), std::begin(JAPANESE_FONT_FILES), std::end(JAPANESE_FONT_FILES));
    files.insert(files.end(), std::begin(CJK_FONT_FILES), std::end(CJK_FONT_FILES));
  } else if (simplified_chinese) {
    files.insert(files.end(), std::begin(CJK_FONT_FILES), std::end(CJK_FONT_FILES));
  } else {
    files.insert(files.end(), std::begin(JAPANESE_FONT_FILES), std::end(JAPANESE_FONT_FILES));
    files.insert(files.end(), std::begin(CJK_FONT_FILES), std::end(CJK_FONT_FILES));
  }

  std::optional<UiFallbackFont> best;
  std::size_t best_covered = 0;
  std::set<std::filesystem::path> seen;
  // Files are the outer loop, so a preferred file in the last folder is tried before a less
  // preferred one in the first.
  for (auto rel : files) {
    for (const auto& folder : folders) {
      auto path = folder / rel;
      // The same folder may be given twice; its files are read once.
      if (!seen.insert(path).second) continue;
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      // Checked before reading, so an oversized file costs no memory.
      if (std::uint64_t(st.st_size) > MAX_UI_FONT_FILE_BYTES) continue;
      std::optional<std::vector<std::uint8_t>> bytes;
      {
        // Read whole, within the interface limit (larger than the database's).
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) continue;
        std::vector<std::uint8_t> buf(std::size_t(st.st_size));
        std::size_t got = buf.empty() ? 0 : std::fread(buf.data(), 1, buf.size(), f);
        // A file that shrank since stat gives fewer bytes than expected and is skipped instead of
        // being used with a tail of zeros.
        bool ok = got == buf.size() && std::ferror(f) == 0;
        std::fclose(f);
        if (!ok) continue;
        bytes = std::move(buf);
      }
      if (bytes->size() < 4) continue;
      auto kind = detect_font_kind(*bytes);
      // Plain TrueType must start with the bytes 0, 1, 0, 0. A file tagged "true" is passed over,
      // as the tests expect.
      bool sig = kind == FontFileKind::OpenType || kind == FontFileKind::Collection ||
                 ((*bytes)[0] == 0 && (*bytes)[1] == 1 && (*bytes)[2] == 0 && (*bytes)[3] == 0);
      if (!sig) continue;
      detail::HbBlob blob(*bytes);
      unsigned faces = hb_face_count(blob.p);
      // Outside collections the count is only 1 or 0, depending on whether the file opens.
      if (kind != FontFileKind::Collection) faces = detail::open_ft(*bytes, 0) ? 1 : 0;
      if (faces == 0) continue;
      faces = std::min(faces, MAX_UI_COLLECTION_FACES);
      struct Cand {
        std::size_t covered;
        bool regular, preferred;
        std::string family;
        std::uint32_t index;
      };
      std::optional<Cand> file_best;
      for (std::uint32_t i = 0; i < faces; ++i) {
        if (!detail::open_ft(*bytes, i)) continue;
        detail::HbFace face(blob.p, i);
        if (!has_outlines(face.p) || !has_unicode_cmap(face.p)) continue;
        hb_font_t* font = hb_font_create(face.p);
        std::size_t covered = 0;
        for (auto c : sample)
          if (mapped(font, c) != 0) ++covered;
        hb_font_destroy(font);
        if (covered == 0) continue;
        auto desc = describe_face(*bytes, i);
        if (desc.empty()) continue;
        const auto& family = desc.front().family;
        // describe_face reports the named style; the face's own style is the
        // descriptor's unless it is a variable face.
        bool regular = equal_ignoring_ascii_case(desc.front().style, "regular");
        // Only Simplified Chinese prefers certain family names. Otherwise this is true for every
        // face and decides nothing.
        bool preferred = !simplified_chinese || family.ends_with(" SC") || family.ends_with(" GB") ||
                         family.find("YaHei") != std::string::npos;
        Cand c{covered, regular, preferred, family, i};
        // Coverage is compared first, then the regular style, then the name: a bold face with two
        // sample characters beats a regular one with a single character. Only a strictly better
        // face replaces the choice, so a full tie keeps the lower index.
        if (!file_best || std::tie(c.covered, c.regular, c.preferred) >
                              std::tie(file_best->covered, file_best->regular, file_best->preferred))
          file_best = std::move(c);
      }
      if (!file_best) continue;
      // Between files coverage alone counts; style and name have only chosen the face within each
      // file.
      if (!best || file_best->covered > best_covered) {
        // The buffer moves into the result, so bytes must not be read after this.
        best = UiFallbackFont{file_best->family, std::move(*bytes), file_best->index};
        best_covered = file_best->covered;
        if (best_covered == S) return best;
      }
    }
  }
  // Holds a file with partial coverage, or nothing if no usable face had any sample character.
  return best;
}

std::vector<FacePtr> fallback_faces_for_text(FontDb& db, std::string_view text, std::span<const FacePtr> current,
                                             const std::function<bool(char32_t)>& drawn) {
  std::vector<FacePtr> out;
  const auto has = [](std::span<const FacePtr> faces, const FacePtr& face) {
    // Two pointers with the same id count as one face; a null entry in the list is tolerated.
    return std::any_of(faces.begin(), faces.end(), [&](const FacePtr& f) { return f == face || (f && f->id == face->id); });
  };
  const auto draws = [](std::span<const FacePtr> faces, char32_t c) {
    return std::any_of(faces.begin(), faces.end(), [&](const FacePtr& f) { return f && f->has_glyph(c); });
  };
  // U8_NEXT works with 32-bit signed positions, so text beyond INT32_MAX bytes is left out.
  const auto n = std::int32_t(std::min<std::size_t>(text.size(), INT32_MAX));
  for (std::int32_t i = 0; i < n;) {
    UChar32 c = 0;
    U8_NEXT(text.data(), i, n, c);
    // The first test also drops broken sequences, for which c is negative.
    if (c < 0x250 || u_isUWhiteSpace(c)) continue;
    // Looking in out as well keeps the result short: in Devanagari text the first letter adds a
    // face, and the next letter finds it there.
    if ((drawn && drawn(c)) || draws(current, c) || draws(out, c)) continue;
    // The size limit is part of the lookup, so a face that is too large gives way to a smaller one
    // covering the character instead of leaving it without a face.
    std::optional<FacePtr> face = db.fallback_face_for_char_within(std::uint32_t(c), MAX_UI_FALLBACK_FACE_BYTES);
    if (!face || !*face) continue;
    // The database may answer with a face already listed; adding it again would break the rule of
    // one entry per face.
    if (has(current, *face) || has(out, *face)) continue;
    out.push_back(std::move(*face));
  }
  return out;
}

}  // namespace tavix::word::fonts
