#include "src/shell/password_field.h"

#include <imgui_internal.h>

#include <algorithm>
#include <vector>

#include "common/crypto/crypto.h"

namespace tavix {
namespace {

// The toolkit identifiers of every password field drawn; there are a few,
// so the list only grows to their number.
std::vector<ImGuiID>& password_field_ids() {
  static std::vector<ImGuiID> ids;
  return ids;
}

bool is_password_field(ImGuiID id) {
  const std::vector<ImGuiID>& ids = password_field_ids();
  return id != 0 && std::find(ids.begin(), ids.end(), id) != ids.end();
}

template <class T>
void wipe_vector(ImVector<T>& v) {
  if (v.Data != nullptr) wipe_bytes(v.Data, static_cast<std::size_t>(v.Capacity) * sizeof(T));
}

// The bytes of `v` from item `from` to the end of its capacity.
template <class T>
void wipe_past(ImVector<T>& v, int from) {
  if (v.Data != nullptr && from < v.Capacity)
    wipe_bytes(v.Data + from, static_cast<std::size_t>(v.Capacity - from) * sizeof(T));
}

void wipe_undo_record(ImGuiInputTextState& state) {
  ImStb::StbUndoState& undo = state.Stb.undostate;
  wipe_bytes(&undo, sizeof undo);
  undo.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
  undo.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
}

// A text that must grow is copied into a larger buffer and its old one
// wiped (a plain resize would free the old bytes as they were).
int grow_wiping(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag != ImGuiInputTextFlags_CallbackResize) return 0;
  auto* text = static_cast<std::string*>(data->UserData);
  const auto needed = static_cast<std::size_t>(data->BufTextLen);
  if (needed > text->capacity()) {
    std::string grown;
    grown.reserve(std::max(needed, 2 * text->capacity()));
    grown.assign(*text);
    wipe_text(*text);
    text->swap(grown);
  }
  text->resize(needed);
  data->Buf = text->data();
  return 0;
}

// Room for a long password from the start, so that neither the text nor
// the toolkit's copies (sized from it when the field takes the keys) grow
// while it is typed.
constexpr std::size_t kPasswordRoom = 255;

// The identifiers of the secret text fields among them: Escape gives such
// a field back the text it had, which holds no password.
std::vector<ImGuiID>& visible_field_ids() {
  static std::vector<ImGuiID> ids;
  return ids;
}

bool is_visible_field(ImGuiID id) {
  const std::vector<ImGuiID>& ids = visible_field_ids();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool guarded_field(const char* label, const char* hint, std::string& text, ImGuiInputTextFlags flags, bool masked);

}  // namespace

bool password_field(const char* label, const char* hint, std::string& text, ImGuiInputTextFlags flags) {
  return guarded_field(label, hint, text, flags, true);
}

bool secret_text_field(const char* label, const char* hint, std::string& text, ImGuiInputTextFlags flags) {
  return guarded_field(label, hint, text, flags, false);
}

namespace {

bool guarded_field(const char* label, const char* hint, std::string& text, ImGuiInputTextFlags flags, bool masked) {
  if (text.capacity() < kPasswordRoom) {
    std::string roomy;
    roomy.reserve(kPasswordRoom);
    roomy.assign(text);
    wipe_text(text);
    text.swap(roomy);
  }
  flags |= ImGuiInputTextFlags_NoUndoRedo | ImGuiInputTextFlags_CallbackResize;
  if (masked) flags |= ImGuiInputTextFlags_Password;
  const bool answer = ImGui::InputTextWithHint(label, hint != nullptr ? hint : "", text.data(), text.capacity() + 1,
                                               flags, grow_wiping, &text);
  std::vector<ImGuiID>& ids = password_field_ids();
  const ImGuiID id = ImGui::GetItemID();
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
    ids.push_back(id);
    if (!masked) visible_field_ids().push_back(id);
  }
  return answer;
}

}  // namespace

bool password_field_active() { return is_password_field(ImGui::GetCurrentContext()->ActiveId); }

void forget_password_field_traces() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ImGuiInputTextState& state = g.InputTextState;
  // A password field had the keys since the last wipe: its text may still
  // lie past the end of what the field now in the state holds.
  static bool password_in_state = false;
  if (password_field_active()) {
    // While it is typed, the toolkit keeps the text once: not in the
    // undo record (the toolkit records even where undo is off), nor past
    // its end, nor as the text to go back to, nor in the typed queue.
    wipe_undo_record(state);
    wipe_past(state.TextW, state.CurLenW + 1);
    wipe_past(state.TextA, state.TextAIsValid ? state.CurLenA + 1 : 0);
    if (!is_visible_field(state.ID)) {
      wipe_vector(state.InitialTextA);
      state.InitialTextA.resize(1);  // Escape goes back to an empty field
    }
    wipe_vector(g.IO.InputQueueCharacters);
    g.IO.InputQueueCharacters.resize(0);
    password_in_state = true;
    return;
  }
  if (is_password_field(state.ID)) {
    wipe_vector(state.TextW);
    wipe_vector(state.TextA);
    wipe_vector(state.InitialTextA);
    wipe_bytes(&state.Stb, sizeof state.Stb);
    state.CurLenW = state.CurLenA = 0;
    state.TextAIsValid = false;
    state.ID = 0;  // the next field to take the keys starts afresh
  } else if (password_in_state) {
    // Another field took the keys straight from a password field and wrote
    // its own text over the start of the buffers: what lies past it goes.
    wipe_past(state.TextW, state.CurLenW + 1);
    wipe_past(state.TextA, state.TextAIsValid ? state.CurLenA + 1 : 0);
    wipe_past(state.InitialTextA, state.InitialTextA.Size);
  }
  password_in_state = false;
}

}  // namespace tavix
