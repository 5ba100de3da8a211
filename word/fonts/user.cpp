// Fonts the user adds to the running program and takes away again.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include <woff2/decode.h>
#include <woff2/output.h>

#include "word/fonts/detail/platform.h"
#include "word/fonts/fontdb.h"
#include "word/proof/log.h"

namespace tavix::word::fonts {

namespace {

constexpr std::string_view kUserFontLog = "pennavelo_fonts::fontdb::user";

// Font numbers are big-endian. Putting the bytes together by hand works at an unaligned address
// and on a host of either byte order. The caller has to make sure that four bytes are there.
std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }
void put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(std::uint8_t(x >> 8));
  v.push_back(std::uint8_t(x));
}
void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  put16(v, x >> 16);
  put16(v, x & 0xFFFF);
}

UserFontError web_font(std::string text) { return {UserFontError::WebFont, 0, std::move(text), {}}; }

// WOFF 1.0: zlib-compressed tables around an sfnt.
std::expected<std::vector<std::uint8_t>, UserFontError> decode_woff(std::span<const std::uint8_t> in) {
  // The WOFF header takes 44 bytes, and every fixed-offset read below relies on this check.
  if (in.size() < 44) return std::unexpected(web_font("GenericError"));
  const std::uint32_t flavor = be32(in.data() + 4);
  const std::uint16_t n = be16(in.data() + 12);
  // This is the decoded size the header claims. It is tested before anything is allocated, but it
  // is only a claim, so the table loop adds up the real sizes in `at` and tests them again.
  const std::uint64_t total = be32(in.data() + 16);
  if (total > MAX_DECODED_FONT_BYTES) return std::unexpected(UserFontError{UserFontError::TooLarge, total, {}, {}});
  // Each table entry takes 20 bytes after the header, so 10 tables need at least 244 bytes. A font
  // with no tables is refused as well.
  if (n == 0 || 44 + 20ull * n > in.size()) return std::unexpected(web_font("GenericError"));
  std::vector<std::uint8_t> out;
  put32(out, flavor);
  put16(out, n);
  // The three search fields of the sfnt header are written as zero. They still have to be there,
  // because the table directory starts at byte 12.
  put16(out, 0);
  put16(out, 0);
  put16(out, 0);
  // `at` is the offset of the next table in the decoded font, starting behind the 12-byte header
  // and 16 bytes for each table. With 10 tables the first one lies at 172.
  std::uint64_t at = 12 + 16ull * n;
  struct Entry {
    std::uint32_t tag, offset, comp, orig, checksum;
  };
  std::vector<Entry> entries;
  for (std::uint16_t i = 0; i < n; ++i) {
    const auto* e = in.data() + 44 + 20 * i;
    Entry x{be32(e), be32(e + 4), be32(e + 8), be32(e + 12), be32(e + 16)};
    // The sum is made in 64 bits so that a large offset can't wrap around and pass. A table whose
    // compressed form is longer than its original is refused too, which leaves equal lengths to
    // mean "stored as is".
    if (std::uint64_t(x.offset) + x.comp > in.size() || x.comp > x.orig) return std::unexpected(web_font("GenericError"));
    put32(out, x.tag);
    put32(out, x.checksum);
    put32(out, std::uint32_t(at));
    put32(out, x.orig);
    // Offsets advance by the length rounded up to a multiple of 4: a table of 5 bytes moves `at`
    // by 8. The copying loop pads its output in the same way, and the directory would point at
    // wrong places if the two differed.
    at += (std::uint64_t(x.orig) + 3) & ~3ull;
    if (at > MAX_DECODED_FONT_BYTES) return std::unexpected(UserFontError{UserFontError::TooLarge, at, {}, {}});
    entries.push_back(x);
  }
  out.reserve(std::size_t(at));
  // The tables are written in directory order, since the offsets already written assume it, even
  // where the input keeps its data in another order.
  for (const auto& x : entries) {
    const std::size_t start = out.size();
    out.resize(start + x.orig);
    if (x.comp == x.orig) {
      std::memcpy(out.data() + start, in.data() + x.offset, x.orig);
    } else {
      // `len` goes in as the room available and comes out as the bytes produced. A table that
      // inflates to fewer bytes than declared is refused, as its tail would be nothing but zeros.
      uLongf len = x.orig;
      if (uncompress(out.data() + start, &len, in.data() + x.offset, x.comp) != Z_OK || len != x.orig)
        return std::unexpected(web_font("damaged file"));
    }
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

std::expected<std::vector<std::uint8_t>, UserFontError> decode_woff2(std::span<const std::uint8_t> in) {
  // The size comes from the file's own header and is checked before decoding. Zero means that no
  // size could be read from it.
  const std::size_t final_size = woff2::ComputeWOFF2FinalSize(in.data(), in.size());
  if (final_size > MAX_DECODED_FONT_BYTES)
    return std::unexpected(UserFontError{UserFontError::TooLarge, final_size, {}, {}});
  if (final_size == 0) return std::unexpected(web_font("GenericError"));
  std::string buf;
  woff2::WOFF2StringOut out(&buf);
  // The output is capped as well, so the limit holds even when the data unpacks to more than the
  // header announced.
  out.SetMaxSize(std::size_t(MAX_DECODED_FONT_BYTES));
  if (!woff2::ConvertWOFF2ToTTF(in.data(), in.size(), &out)) return std::unexpected(web_font("damaged file"));
  // Cuts the buffer to what the decoder wrote.
  buf.resize(out.Size());
  return std::vector<std::uint8_t>(buf.begin(), buf.end());
}

// Rounds up to whole megabytes, so that a file just over the limit isn't reported as being at the
// limit: 52428801 bytes give 51, not 50.
std::string mb(std::uint64_t bytes) { return std::to_string((bytes + 1048575) / 1048576); }

}  // namespace

std::string UserFontError::message() const {
  switch (kind) {
    case Empty: return "the font file is empty";
    case TooLarge: return "the font file is too large (" + mb(size) + " MB; at most 50 MB)";
    case NotAFont: return "not a font file (TrueType, OpenType, TTC, WOFF or WOFF2)";
    case WebFont: return "the web font couldn't be read: " + text;
    case Unreadable: return "the font couldn't be read: " + text;
    case AlreadyAvailable: {
      std::string s = "already available: ";
      for (std::size_t i = 0; i < families.size(); ++i) s += (i ? ", " : "") + families[i];
      return s;
    }
    case TooMany: return "too many added fonts (at most 1000); remove some first";
    case NotAdded: return text + " isn't a font you added";
  }
  return {};
}

// The first spelling of a family is kept, and later ones that differ only in ASCII case are
// dropped: faces of "Foo", "FOO" and "Bar" give "Foo" and "Bar".
std::vector<std::string> UserFont::family_names() const {
  std::vector<std::string> out;
  for (const auto& [family, style] : added_faces)
    if (std::none_of(out.begin(), out.end(), [&](const std::string& f) { return equal_ignoring_ascii_case(f, family); }))
      out.push_back(family);
  return out;
}

// Turns an added file into plain sfnt bytes: TrueType, OpenType and collections are copied
// unchanged, web fonts are unpacked. The size is limited before the kind is looked at and again
// after unpacking, because a small compressed file can grow far beyond its own size.
std::expected<std::vector<std::uint8_t>, UserFontError> prepare_font_bytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::unexpected(UserFontError{UserFontError::Empty, 0, {}, {}});
  if (bytes.size() > MAX_FONT_FILE_BYTES)
    return std::unexpected(UserFontError{UserFontError::TooLarge, bytes.size(), {}, {}});
  auto kind = detect_font_kind(bytes);
  if (!kind) return std::unexpected(UserFontError{UserFontError::NotAFont, 0, {}, {}});
  if (*kind == FontFileKind::TrueType || *kind == FontFileKind::OpenType || *kind == FontFileKind::Collection)
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  auto decoded = *kind == FontFileKind::Woff ? decode_woff(bytes) : decode_woff2(bytes);
  if (!decoded) return decoded;
  if (decoded->size() > MAX_DECODED_FONT_BYTES)
    return std::unexpected(UserFontError{UserFontError::TooLarge, decoded->size(), {}, {}});
  // The unpacked bytes are examined afresh, since the wrapper says nothing reliable about its
  // contents. An unrecognised kind is an empty optional, which differs from all three values and
  // so is refused, as is a web font inside a web font.
  auto inner = detect_font_kind(*decoded);
  if (inner != FontFileKind::TrueType && inner != FontFileKind::OpenType && inner != FontFileKind::Collection)
    return std::unexpected(web_font("it doesn't hold a TrueType or OpenType font"));
  return decoded;
}

// Builds every face before touching the shared lists, so a file with one bad face is refused whole
// and leaves nothing behind. A `path` given here becomes the font's `stored_path`, which
// remove_user_font deletes from disk.
std::expected<UserFont, UserFontError> FontDb::register_user_font(std::string_view name, std::vector<std::uint8_t> bytes,
                                                                  std::optional<std::filesystem::path> path) {
  {
    // The lock covers the count alone. It must be released here, because the same mutex is locked
    // again further down and can't be taken twice by one thread.
    std::shared_lock lock(user_fonts_mutex_);
    if (user_fonts_.size() >= MAX_USER_FONTS) return std::unexpected(UserFontError{UserFontError::TooMany, 0, {}, {}});
  }
  if (!detail::open_ft(bytes, 0))
    return std::unexpected(UserFontError{UserFontError::Unreadable, 0, "not a valid OpenType file", {}});
  auto descriptors = describe_font_file(bytes);
  if (descriptors.empty())
    return std::unexpected(UserFontError{UserFontError::Unreadable, 0, "no face with a family name", {}});
  if (descriptors.size() > MAX_FACES_PER_FILE)
    return std::unexpected(UserFontError{UserFontError::Unreadable, 0, "more than 256 faces", {}});
  // The file name is worked out from the bytes, so this has to come before they are moved into the
  // shared data that all faces of the file use.
  auto file = user_font_file_name(name, bytes);
  auto data = FontData::shared(std::move(bytes));
  std::vector<FacePtr> built;
  for (const auto& d : descriptors) {
    const auto display = d.family + " " + d.style;
    auto face = make_font_face(data, d.index, d.family, d.style, d.legacy_family, d.variations);
    if (!face) return std::unexpected(UserFontError{UserFontError::Unreadable, 0, display + " doesn't parse", {}});
    if ((*face)->char_map().empty())
      return std::unexpected(UserFontError{UserFontError::Unreadable, 0, display + " maps no characters", {}});
    built.push_back(*face);
  }
  UserFont font;
  {
    // The user font mutex is taken before the faces mutex, and remove_user_font nests them in the
    // same order. Nesting them the other way round could deadlock. The unique name is chosen under
    // the lock too, so that two fonts added at once can't get the same one.
    std::unique_lock users(user_fonts_mutex_);
    std::vector<std::string> taken;
    for (const auto& u : user_fonts_) taken.push_back(u.file);
    font.file = unique_user_font_name(file, taken);
    std::vector<FacePtr> fresh;
    {
      std::unique_lock lock(faces_mutex_);
      // Filtering and inserting happen under one exclusive lock. Otherwise another thread could
      // add the same faces in between and they would be listed twice.
      fresh = keep_new_faces(built, faces_);
      faces_.insert(faces_.end(), fresh.begin(), fresh.end());
    }
    if (fresh.empty()) {
      UserFontError e{UserFontError::AlreadyAvailable, 0, {}, {}};
      // Neighbouring faces of one family are named once: faces of A, A and B give "A, B".
      for (const auto& f : built)
        if (e.families.empty() || e.families.back() != f->family) e.families.push_back(f->family);
      return std::unexpected(std::move(e));
    }
    // Only the faces that were really inserted are recorded. Removing this font later therefore
    // leaves alone the equal faces that were there before it.
    for (const auto& f : fresh) {
      font.added_faces.emplace_back(f->family, f->style);
      font.face_ids.push_back(f->id);
    }
    font.stored_path = std::move(path);
    user_fonts_.push_back(font);
  }
  bump_generation();
  return font;
}

std::expected<std::filesystem::path, std::string> store_user_font_file(const std::filesystem::path& folder,
                                                                       const std::string& file,
                                                                       std::span<const std::uint8_t> bytes) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected(ec.message());
  // The link itself is examined, not its target, so a dangling symbolic link also counts as a name
  // in use.
  auto exists = [&](const std::string& n) {
    std::error_code e;
    auto st = std::filesystem::symlink_status(folder / n, e);
    return !e && st.type() != std::filesystem::file_type::not_found;
  };
  std::string chosen = file;
  if (exists(chosen)) {
    // The number goes before the last dot: when "A.B.ttf" is taken, "A.B-2.ttf" is tried next,
    // then "A.B-3.ttf".
    auto dot = file.rfind('.');
    std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    std::string ending = dot == std::string::npos ? std::string() : file.substr(dot + 1);
    chosen = stem + "-x." + ending;
    for (int n = 2; n <= 9999; ++n) {
      auto cand = stem + "-" + std::to_string(n) + "." + ending;
      if (!exists(cand)) {
        chosen = cand;
        break;
      }
    }
  }
  // The bytes go to a hidden temporary file in the same folder and are then renamed, so the final
  // name doesn't appear with half its contents. The inner block closes the stream before the
  // rename.
  const auto tmp = folder / ("." + chosen + ".part");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return std::unexpected(std::string(std::strerror(errno)));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.flush();
    if (!out) return std::unexpected(std::string("write failed"));
  }
  std::filesystem::rename(tmp, folder / chosen, ec);
  if (ec) {
    std::error_code ignore;
    std::filesystem::remove(tmp, ignore);
    return std::unexpected(ec.message());
  }
  return folder / chosen;
}

std::expected<AddedUserFont, UserFontError> FontDb::add_user_font(std::string_view name,
                                                                  std::span<const std::uint8_t> bytes) {
  auto prepared = prepare_font_bytes(bytes);
  if (!prepared) return std::unexpected(prepared.error());
  // A copy is handed over because the prepared bytes are needed again for the file. Registering
  // comes first, so a failure to store costs only persistence: the font stays usable and the
  // caller gets a warning.
  auto registered = register_user_font(name, *prepared, std::nullopt);
  if (!registered) return std::unexpected(registered.error());
  AddedUserFont result{*registered, std::nullopt};
  auto dir = user_font_dir();
  if (!dir) return result;
  auto stored = store_user_font_file(*dir, result.font.file, *prepared);
  if (stored) {
    // The stored name can differ from the registered one when the folder already held a file of
    // that name.
    result.font.file = stored->filename().string();
    result.font.stored_path = *stored;
  } else {
    proof::log(proof::LogLevel::Warning, kUserFontLog,
               "couldn't store the font " + std::string(name) + " in " + dir->string() + ": " + stored.error());
    result.warning = "added for this session only: couldn't store it in " + dir->string() + ": " + stored.error();
  }
  // The registered entry still has the earlier name and no path. It is found by its face ids,
  // which don't change when the file is renamed, and updated so that a later removal can delete
  // the file.
  std::unique_lock lock(user_fonts_mutex_);
  for (auto& u : user_fonts_)
    if (u.face_ids == result.font.face_ids) {
      u.file = result.font.file;
      u.stored_path = result.font.stored_path;
      break;
    }
  return result;
}

std::vector<UserFont> FontDb::list_user_fonts() const {
  std::shared_lock lock(user_fonts_mutex_);
  return user_fonts_;
}

void FontDb::set_user_font_dir(std::optional<std::filesystem::path> dir) {
  std::unique_lock lock(user_fonts_mutex_);
  user_font_dir_ = std::move(dir);
}

// Removes every added font that has a face of the family, and does so whole: if a collection
// brought families A and B, removing A takes B away too.
std::expected<std::vector<UserFont>, UserFontError> FontDb::remove_user_font(std::string_view family) {
  std::vector<UserFont> removed;
  {
    std::unique_lock users(user_fonts_mutex_);
    std::vector<std::uint32_t> ids;
    {
      std::shared_lock lock(faces_mutex_);
      // The ids also catch a font whose face answers to the requested name through matches_family
      // although `added_faces` records it under another.
      for (const auto& f : faces_)
        if (f->matches_family(family)) ids.push_back(f->id);
    }
    std::vector<UserFont> kept;
    for (auto& u : user_fonts_) {
      bool match = std::any_of(u.added_faces.begin(), u.added_faces.end(),
                               [&](const auto& p) { return equal_ignoring_ascii_case(p.first, family); }) ||
                   std::any_of(u.face_ids.begin(), u.face_ids.end(), [&](std::uint32_t id) {
                     return std::find(ids.begin(), ids.end(), id) != ids.end();
                   });
      (match ? removed : kept).push_back(std::move(u));
    }
    user_fonts_ = std::move(kept);
  }
  if (removed.empty()) return std::unexpected(UserFontError{UserFontError::NotAdded, 0, std::string(family), {}});
  {
    std::unique_lock lock(faces_mutex_);
    // Faces are erased by id and not by family name, so a face of the same family that no removed
    // font brought stays available.
    std::erase_if(faces_, [&](const FacePtr& f) {
      return std::any_of(removed.begin(), removed.end(), [&](const UserFont& u) {
        return std::find(u.face_ids.begin(), u.face_ids.end(), f->id) != u.face_ids.end();
      });
    });
  }
  // Files are deleted after the locks are released, so slow disk work doesn't hold up other
  // threads. Fonts kept for the session only have no path and are skipped.
  for (const auto& u : removed)
    if (u.stored_path) {
      std::error_code ec;
      // A copy already gone is fine; any other failure is only told.
      if (!std::filesystem::remove(*u.stored_path, ec) && ec && ec != std::errc::no_such_file_or_directory)
        proof::log(proof::LogLevel::Warning, kUserFontLog,
                   "couldn't delete the font file " + u.stored_path->string() + ": " + ec.message());
    }
  bump_generation();
  return removed;
}

}  // namespace tavix::word::fonts
