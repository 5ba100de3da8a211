#include "src/app/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <utility>

#include "common/json/json_write.h"
#include "common/text/utf8.h"

namespace tavix {

namespace {

using Json = nlohmann::json;

// ---- Reading ----

const char* json_type_name(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "boolean";
    case Json::value_t::string: return "string";
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer";
    case Json::value_t::number_float: return "floating point";
    default: return "value";
  }
}

std::string invalid_type(const Json& v, std::string_view expected) {
  return std::string("invalid type: ") + json_type_name(v) + ", expected " + std::string(expected);
}

// An integer field of the file: a JSON integer (never a fraction or an
// exponent form) within the type's range.
template <class T>
std::expected<T, std::string> read_unsigned(const Json& v, std::string_view type_name) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u <= std::numeric_limits<T>::max()) return static_cast<T>(u);
    return std::unexpected("invalid value: integer `" + std::to_string(u) + "`, expected " + std::string(type_name));
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (i >= 0 && static_cast<std::uint64_t>(i) <= std::numeric_limits<T>::max()) return static_cast<T>(i);
    return std::unexpected("invalid value: integer `" + std::to_string(i) + "`, expected " + std::string(type_name));
  }
  return std::unexpected(invalid_type(v, type_name));
}

// Any JSON number, rounded to the nearest float32; one that rounds past
// float32's range becomes an infinity of its sign, without the undefined
// behaviour of an out-of-range cast. The limit is the midpoint between the
// largest float32 and 2^128: the shortest text of the largest float32 reads
// as a double just above that float, and must still give it.
std::expected<float, std::string> read_float(const Json& v) {
  if (!v.is_number()) return std::unexpected(invalid_type(v, "f32"));
  const double d = v.get<double>();
  constexpr double kFirstOverflow = 0x1.ffffffp+127;
  if (std::fabs(d) >= kFirstOverflow)
    return d < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

std::expected<std::string, std::string> read_string(const Json& v) {
  if (!v.is_string()) return std::unexpected(invalid_type(v, "a string"));
  return v.get<std::string>();
}

// The member `key` of the object `v`, read by `read` into `out` when it is
// there; the reader's error when it does not read.
template <class T, class Read>
std::expected<void, std::string> read_member(const Json& v, const char* key, T& out, Read&& read) {
  if (auto it = v.find(key); it != v.end()) {
    auto value = read(*it);
    if (!value) return std::unexpected(value.error());
    out = std::move(*value);
  }
  return {};
}

std::expected<PecConfig, std::string> read_pec(const Json& v) {
  if (!v.is_object()) return std::unexpected(invalid_type(v, "struct PecConfig"));
  PecConfig pec;
  if (auto read = read_member(v, "host", pec.host, read_string); !read) return std::unexpected(read.error());
  if (auto read = read_member(v, "port", pec.port, [](const Json& j) { return read_unsigned<std::uint16_t>(j, "u16"); });
      !read)
    return std::unexpected(read.error());
  if (auto read = read_member(v, "user", pec.user, read_string); !read) return std::unexpected(read.error());
  if (auto read = read_member(v, "days", pec.days, [](const Json& j) { return read_unsigned<std::uint32_t>(j, "u32"); });
      !read)
    return std::unexpected(read.error());
  return pec;
}

std::expected<std::optional<WindowState>, std::string> read_window(const Json& v) {
  if (v.is_null()) return std::optional<WindowState>();
  if (!v.is_object()) return std::unexpected(invalid_type(v, "struct WindowState"));
  WindowState window;
  // All five keys are required: a record without one of them is refused.
  const std::pair<const char*, float*> coordinates[] = {
      {"x", &window.x}, {"y", &window.y}, {"width", &window.width}, {"height", &window.height}};
  for (const auto& [key, field] : coordinates) {
    auto it = v.find(key);
    if (it == v.end()) return std::unexpected(std::string("missing field `") + key + "`");
    auto value = read_float(*it);
    if (!value) return std::unexpected(value.error());
    *field = *value;
  }
  auto it = v.find("maximized");
  if (it == v.end()) return std::unexpected(std::string("missing field `maximized`"));
  if (!it->is_boolean()) return std::unexpected(invalid_type(*it, "a boolean"));
  window.maximized = it->get<bool>();
  return window;
}

std::expected<AppSettings, std::string> read_settings(const Json& root) {
  if (!root.is_object()) return std::unexpected(invalid_type(root, "struct AppSettings"));
  AppSettings settings;
  if (auto it = root.find("recent"); it != root.end()) {
    if (!it->is_array()) return std::unexpected(invalid_type(*it, "a sequence"));
    for (const Json& entry : *it) {
      auto path = read_string(entry);
      if (!path) return std::unexpected(path.error());
      settings.recent.push_back(std::move(*path));
    }
  }
  if (auto it = root.find("formula_lang"); it != root.end()) {
    auto lang = read_string(*it);
    if (!lang) return std::unexpected(lang.error());
    if (*lang == "It")
      settings.formula_lang = FormulaLang::It;
    else if (*lang == "En")
      settings.formula_lang = FormulaLang::En;
    else
      return std::unexpected("unknown variant `" + *lang + "`, expected `It` or `En`");
  }
  if (auto read = read_member(root, "pec", settings.pec, read_pec); !read) return std::unexpected(read.error());
  if (auto read = read_member(root, "window", settings.window, read_window); !read) return std::unexpected(read.error());
  if (auto it = root.find("interface_zoom"); it != root.end()) {
    auto zoom = read_float(*it);
    if (!zoom) return std::unexpected(zoom.error());
    settings.interface_zoom = *zoom >= 1.0f && *zoom <= 1.5f ? *zoom : 1.0f;
  }
  if (auto read = read_member(root, "user_name", settings.user_name, read_string); !read)
    return std::unexpected(read.error());
  return settings;
}

// ---- Writing ----

// A JSON string; bytes that are not UTF-8 become U+FFFD so that the file
// always reads back.
void append_text(std::string& out, std::string_view text) { append_json_string(out, utf8::replace_invalid(text)); }

// The shortest text that reads back as the same float32; a whole number
// keeps a ".0" so that it reads as a number with a fraction.
void append_float(std::string& out, float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  out += text;
  if (text.find_first_not_of("-0123456789") == std::string_view::npos) out += ".0";
}

void append_unsigned(std::string& out, std::uint64_t value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

bool is_finite(const WindowState& w) {
  return std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.width) && std::isfinite(w.height);
}

// ---- Files ----

// Writes all of `text` to `fd`, going on after short writes and interruptions.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string errno_text(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

// The environment variable's value as a base folder. An empty or relative
// value counts as unset: it would put the settings in whatever folder the
// program was started from.
std::optional<std::string> env_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

}  // namespace

bool operator==(const AppSettings& a, const AppSettings& b) {
  const auto same_window = [](const std::optional<WindowState>& x, const std::optional<WindowState>& y) {
    if (x.has_value() != y.has_value()) return false;
    if (!x) return true;
    return x->x == y->x && x->y == y->y && x->width == y->width && x->height == y->height &&
           x->maximized == y->maximized;
  };
  return a.recent == b.recent && a.formula_lang == b.formula_lang && a.pec == b.pec &&
         same_window(a.window, b.window) && a.interface_zoom == b.interface_zoom &&
         a.user_name == b.user_name;
}

std::optional<std::filesystem::path> settings_path(std::string_view folder) {
  std::filesystem::path base;
  if (auto appdata = env_value("APPDATA")) {
    base = *appdata;
  } else if (auto xdg = env_value("XDG_CONFIG_HOME")) {
    base = *xdg;
  } else if (auto home = env_value("HOME")) {
    base = std::filesystem::path(*home) / ".config";
  } else {
    return std::nullopt;
  }
  return base / folder / kSettingsFileName;
}

std::expected<AppSettings, std::string> parse_settings(std::string_view text) {
  // The library skips a leading byte-order mark, which is not JSON white space.
  if (text.starts_with("\xEF\xBB\xBF")) return std::unexpected(std::string("expected value at line 1 column 1"));
  try {
    // The library keeps the last of two equal keys; the file refuses both, in
    // any object at any depth. Each open object keeps the keys seen so far.
    std::vector<std::unordered_set<std::string>> open_objects;
    std::optional<std::string> duplicate;
    const Json::parser_callback_t watch_keys = [&](int, Json::parse_event_t event, Json& parsed) {
      switch (event) {
        case Json::parse_event_t::object_start: open_objects.emplace_back(); break;
        case Json::parse_event_t::object_end:
          if (!open_objects.empty()) open_objects.pop_back();
          break;
        case Json::parse_event_t::key:
          if (!open_objects.empty() && parsed.is_string() &&
              !open_objects.back().insert(parsed.get<std::string>()).second && !duplicate)
            duplicate = parsed.get<std::string>();
          break;
        default: break;
      }
      return true;
    };
    const Json root = Json::parse(text.begin(), text.end(), watch_keys, /*allow_exceptions=*/false);
    if (root.is_discarded()) return std::unexpected(std::string("not one JSON value"));
    if (duplicate) return std::unexpected("duplicate field `" + *duplicate + "`");
    return read_settings(root);
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

std::string format_settings(const AppSettings& settings) {
  std::string out = "{\n  \"recent\": ";
  if (settings.recent.empty()) {
    out += "[]";
  } else {
    out += "[\n";
    for (std::size_t i = 0; i < settings.recent.size(); ++i) {
      out += "    ";
      append_text(out, settings.recent[i]);
      out += i + 1 < settings.recent.size() ? ",\n" : "\n";
    }
    out += "  ]";
  }
  out += ",\n  \"formula_lang\": ";
  out += settings.formula_lang == FormulaLang::En ? "\"En\"" : "\"It\"";
  out += ",\n  \"pec\": {\n    \"host\": ";
  append_text(out, settings.pec.host);
  out += ",\n    \"port\": ";
  append_unsigned(out, settings.pec.port);
  out += ",\n    \"user\": ";
  append_text(out, settings.pec.user);
  out += ",\n    \"days\": ";
  append_unsigned(out, settings.pec.days);
  out += "\n  },\n  \"window\": ";
  // A record with a non-finite value is written as no record: a null in a
  // coordinate would make the reader refuse the whole file, recent files and
  // language included.
  if (settings.window && is_finite(*settings.window)) {
    const WindowState& w = *settings.window;
    const std::pair<const char*, float> place[] = {{"x", w.x}, {"y", w.y}, {"width", w.width}, {"height", w.height}};
    out += "{\n";
    for (const auto& [key, value] : place) {
      out += "    \"";
      out += key;
      out += "\": ";
      append_float(out, value);
      out += ",\n";
    }
    out += "    \"maximized\": ";
    out += w.maximized ? "true" : "false";
    out += "\n  }";
  } else {
    out += "null";
  }
  out += ",\n  \"interface_zoom\": ";
  append_float(out, settings.interface_zoom);
  // Written only once given, so that files without it stay as they were.
  if (!settings.user_name.empty()) {
    out += ",\n  \"user_name\": ";
    append_text(out, settings.user_name);
  }
  out += "\n}";
  return out;
}

void add_recent_file(AppSettings& settings, std::string_view path) {
  if (!utf8::is_well_formed(path)) return;
  std::erase(settings.recent, path);
  settings.recent.insert(settings.recent.begin(), std::string(path));
  if (settings.recent.size() > kMaxRecentFiles) settings.recent.resize(kMaxRecentFiles);
}

std::optional<std::string> read_settings_text(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;  // a folder of that name, an I/O error
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!utf8::is_well_formed(text)) return std::nullopt;
  return text;
}

std::expected<void, std::string> write_settings_file(const std::filesystem::path& path,
                                                     const AppSettings& settings) {
  return write_file_replacing(path, format_settings(settings), FileAccess::Private);
}

mode_t current_umask() {
  // Linux reports it in the process's status; elsewhere it can only be read
  // by setting it, which is put back at once.
  if (std::optional<std::string> status = read_settings_text("/proc/self/status")) {
    const std::size_t at = status->find("\nUmask:");
    if (at != std::string::npos) {
      std::size_t i = at + 7;
      while (i < status->size() && ((*status)[i] == '\t' || (*status)[i] == ' ')) ++i;
      unsigned value = 0;
      const char* first = status->data() + i;
      const char* last = status->data() + status->size();
      if (const auto [end, ec] = std::from_chars(first, last, value, 8); ec == std::errc() && end != first)
        return static_cast<mode_t>(value & 0777);
    }
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

std::expected<void, std::string> write_file_replacing(const std::filesystem::path& path, std::string_view text,
                                                      FileAccess access) {
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);

  // A freshly created file beside the old one: the rename below then
  // replaces the old file in one step, and a write that fails half-way
  // leaves the old file as it was. It is made private and opened up once
  // it is ours, so nobody else can open it in between.
  std::string temp = (folder / (path.filename().string() + ".tmp-XXXXXX")).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno_text("create " + temp));
  const auto give_up = [&](std::string message) {
    ::unlink(temp.c_str());
    return std::unexpected(std::move(message));
  };
  if (access == FileAccess::AsUserFiles) {
    struct stat old {};
    const bool had_old = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t mode = had_old ? (old.st_mode & 07777) : (0666 & ~current_umask());
    if (::fchmod(fd, mode) != 0) {
      std::string message = errno_text("set permissions of " + temp);
      ::close(fd);
      return give_up(std::move(message));
    }
  }
  if (!write_all(fd, text)) {
    std::string message = errno_text("write " + temp);
    ::close(fd);
    return give_up(std::move(message));
  }
  if (::fsync(fd) != 0) {
    std::string message = errno_text("flush " + temp);
    ::close(fd);
    return give_up(std::move(message));
  }
  if (::close(fd) != 0) return give_up(errno_text("close " + temp));
  if (::rename(temp.c_str(), path.c_str()) != 0) return give_up(errno_text("rename " + temp));
  // Make the rename itself durable; the new file is complete either way.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

AppSettings load_settings() {
  for (std::string_view folder : {kSettingsFolder, kOlderSettingsFolder}) {
    const auto path = settings_path(folder);
    if (!path) continue;
    const auto text = read_settings_text(*path);
    if (!text) continue;
    // A file that was read decides, whether or not it parses: a damaged
    // "Tavix" file never brings back the older folder's values.
    return parse_settings(*text).value_or(AppSettings{});
  }
  return AppSettings{};
}

void save_settings(const AppSettings& settings) {
  const auto path = settings_path(kSettingsFolder);
  if (!path) return;
  (void)write_settings_file(*path, settings);
}

void remember_recent_file(AppSettings& settings, std::string_view path,
                          const std::function<void(const AppSettings&)>& save) {
  add_recent_file(settings, path);
  if (save) save(settings);
}

}  // namespace tavix
