// The clipboard with other programs on a private X server: the editor's
// copies read by another X client in the test, and that client's offers
// pasted into the editor, the limits and a peer that never answers.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/crypto/crypto.h"
#include "src/shell/detail/x11_selection.h"
#include "word/engine/picture_png.h"
#include "word/ui/editor.h"

// Xlib's macros (None, Bool, Status) last: they clash with names above.
#include "src/shell/tests/xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tavix {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Waits for an event that `wanted` takes, at most `bound`.
std::optional<XEvent> next_event(Display* d, std::chrono::milliseconds bound,
                                 const std::function<bool(const XEvent&)>& wanted,
                                 const std::function<void(const XEvent&)>& other = {}) {
  // The deadline is fixed once, so a stream of unwanted events can't keep extending the wait.
  const auto end = Clock::now() + bound;
  for (;;) {
    // Xlib may already have read events off the socket into its own queue, where poll can't see
    // them, so the queue is emptied before sleeping. An event that `wanted` turns down is gone
    // afterwards: it goes to `other` or is dropped.
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (wanted(e)) return e;
      if (other) other(e);
    }
    // Checked only after the queue is drained, so an event that has already arrived is still found
    // when the time is up.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    // Sleeps at most 50 ms at a time: with 5000 ms left it wakes after 50, looks at the queue
    // again and works out the rest anew.
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    ::poll(&fd, 1, int(std::min<long long>(left, 50)));
  }
}

// Another program asking for the clipboard, as a plain Xlib client does.
struct Requestor {
  Display* d = nullptr;
  Window w = 0;
  explicit Requestor(const std::string& display) {
    d = XOpenDisplay(display.c_str());
    w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    // Without this mask the window gets no PropertyNotify, and read() could not follow a transfer
    // in pieces.
    XSelectInput(d, w, PropertyChangeMask);
  }
  ~Requestor() {
    XDestroyWindow(d, w);
    XCloseDisplay(d);
  }
  Atom atom(const char* name) const { return XInternAtom(d, name, False); }

  // The property's value, deleting it; its type in `type`.
  std::string take_property(Atom prop, Atom& type) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so this asks for the whole value at once. Deleting it on
    // reading is part of the protocol: during an INCR transfer the deletion tells the owner to
    // send the next piece.
    XGetWindowProperty(d, w, prop, 0, 0x7FFFFFFF, True, AnyPropertyType, &type, &format, &count, &after, &data);
    std::string bytes;
    if (data) {
      // Xlib hands 32-bit items back as longs, so three atoms take 24 bytes where a long has 8,
      // not 12.
      const std::size_t unit = format == 32 ? sizeof(long) : std::size_t(format / 8);
      bytes.assign(reinterpret_cast<const char*>(data), count * unit);
      XFree(data);
    }
    return bytes;
  }

  // One form of the clipboard, in pieces when the owner sends it so;
  // `pieces` counts them.
  std::optional<std::string> read(const char* target, int* pieces = nullptr) {
    // Asks for one form and waits for the owner's answer. A refusal or a timeout gives nullopt,
    // while a form that was sent empty gives an empty string, so callers can tell the two apart.
    const Atom prop = atom("PEER_PROPERTY"), incr = atom("INCR");
    XConvertSelection(d, atom("CLIPBOARD"), atom(target), prop, w, CurrentTime);
    XFlush(d);
    auto notified = next_event(d, 5000ms, [&](const XEvent& e) { return e.type == SelectionNotify; });
    if (!notified || notified->xselection.property == None) return std::nullopt;
    Atom type = None;
    std::string bytes = take_property(prop, type);
    // For INCR the property held only the announced size. Having taken it, which deleted it, has
    // already asked the owner for the first piece.
    if (type != incr) return bytes;
    bytes.clear();
    for (int n = 0;; ++n) {
      // take_property's own deletions raise PropertyNotify too. Only a new value counts, since
      // taking the property on a deletion could read it empty and end the transfer early.
      auto more = next_event(d, 5000ms, [&](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.atom == prop && e.xproperty.state == PropertyNewValue;
      });
      if (!more) return std::nullopt;
      std::string piece = take_property(prop, type);
      // An empty piece closes the transfer and isn't counted: three pieces and the empty one give
      // 3. `pieces` is left untouched when the form came in a single property.
      if (piece.empty()) {
        if (pieces) *pieces = n;
        return bytes;
      }
      bytes += piece;
    }
  }

  std::vector<std::string> targets() {
    std::vector<std::string> names;
    auto list = read("TARGETS");
    if (!list) return names;
    // Read as longs, matching the unit take_property uses for 32-bit items.
    const auto* atoms = reinterpret_cast<const long*>(list->data());
    for (std::size_t i = 0; i < list->size() / sizeof(long); ++i) {
      char* name = XGetAtomName(d, Atom(atoms[i]));
      names.emplace_back(name);
      XFree(name);
    }
    return names;
  }
};

// Another program owning the clipboard with some forms, serving requests
// on a thread of its own; INCR for forms over `piece` bytes. `declared`
// replaces the size announced for INCR (a peer that under-announces);
// `silent` answers nothing at all.
struct Owner {
  // Set the forms and the options below before start(): the thread reads them without a lock.
  std::map<std::string, std::string> forms;
  std::size_t piece = 65536;
  std::optional<std::uint32_t> declared;
  bool silent = false;

  Display* d = nullptr;
  Window w = 0;
  // The two flags are what the threads signal each other with: `ready` from the owner's thread,
  // `stop` from the test's.
  std::atomic<bool> stop{false}, ready{false};
  std::thread thread;

  void start(const std::string& display) {
    // The name is copied into the thread, which goes on after start() has returned and its
    // argument may be gone.
    thread = std::thread([this, display] { run(display); });
    while (!ready) std::this_thread::sleep_for(5ms);
  }
  // The thread uses the other members, so it is joined before they are destroyed. It notices
  // `stop` when its current 50 ms wait ends.
  ~Owner() {
    stop = true;
    if (thread.joinable()) thread.join();
  }

  // One INCR transfer under way, with its own copy of the bytes; `at` is the offset of the next
  // piece.
  struct Send {
    Window requestor;
    Atom property, type;
    std::string bytes;
    std::size_t at = 0;
    bool done = false;
  };

  void run(const std::string& display) {
    d = XOpenDisplay(display.c_str());
    w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False), w, CurrentTime);
    // Makes the server process the ownership change before `ready` is set, so a test that goes on
    // after start() already finds this program owning the clipboard.
    XSync(d, False);
    ready = true;
    std::vector<Send> sends;
    const Atom targets = XInternAtom(d, "TARGETS", False), incr = XInternAtom(d, "INCR", False);
    while (!stop) {
      // The predicate turns down every event, so all of them reach the handler and the call lasts
      // its full 50 ms before `stop` is looked at again.
      next_event(d, 50ms, [](const XEvent&) { return false; }, [&](const XEvent& e) {
        if (e.type == SelectionRequest && !silent) {
          const XSelectionRequestEvent& r = e.xselectionrequest;
          XEvent reply{};
          // The property starts as None, which means refusal. It is filled in only for TARGETS or
          // a form held here, and Requestor::read turns a None into nullopt.
          reply.xselection = {SelectionNotify, 0, True, d, r.requestor, r.selection, r.target, None, r.time};
          char* name = XGetAtomName(d, r.target);
          std::string target = name;
          XFree(name);
          if (r.target == targets) {
            std::vector<long> list = {long(targets)};
            for (const auto& [form, bytes] : forms) list.push_back(long(XInternAtom(d, form.c_str(), False)));
            XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(list.data()), int(list.size()));
            reply.xselection.property = r.property;
          } else if (auto found = forms.find(target); found != forms.end()) {
            // A form of exactly `piece` bytes still goes in one property; one byte more starts
            // INCR.
            if (found->second.size() > piece) {
              // Selected before the INCR property is written, so the requestor's deletion of it
              // can't happen unnoticed and stall the transfer.
              XSelectInput(d, r.requestor, PropertyChangeMask);
              // A long because Xlib takes 32-bit items as longs, whatever a long's size.
              long size = long(declared.value_or(std::uint32_t(found->second.size())));
              XChangeProperty(d, r.requestor, r.property, incr, 32, PropModeReplace,
                              reinterpret_cast<unsigned char*>(&size), 1);
              sends.push_back({r.requestor, r.property, r.target, found->second});
            } else {
              XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                              reinterpret_cast<const unsigned char*>(found->second.data()),
                              int(found->second.size()));
            }
            reply.xselection.property = r.property;
          }
          XSendEvent(d, r.requestor, False, 0, &reply);
          XFlush(d);
        } else if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) {
          // Each deletion by the requestor asks for one more piece. Finished transfers stay in the
          // list, and `done` keeps them from answering a later request on the same window and
          // property.
          for (Send& s : sends) {
            if (s.requestor != e.xproperty.window || s.property != e.xproperty.atom || s.done) continue;
            // With 10000 bytes and a piece of 4096 the sizes are 4096, 4096, 1808 and then 0. The
            // empty piece is the end mark and sets `done`.
            const std::size_t n = std::min(piece, s.bytes.size() - s.at);
            XChangeProperty(d, s.requestor, s.property, s.type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(s.bytes.data() + s.at), int(n));
            s.at += n;
            s.done = n == 0;
            XFlush(d);
          }
        }
      });
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
  }
};

std::string png_of(std::uint32_t width, std::uint32_t height) {
  word::PictureImage image;
  image.width = width;
  image.height = height;
  image.rgba.assign(std::size_t(width) * height * 4, 0);
  // Fills colour and alpha with a repeatable pattern of values from 0 to 250: the first bytes are
  // 0, 138, 25.
  for (std::size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = std::uint8_t(i * 7919 % 251);
  auto png = word::encode_picture_png(image);
  return png ? std::string(png->begin(), png->end()) : std::string();
}

std::string base64_of(const std::string& bytes) {
  return base64_encode(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::size_t media_count(const word::ui::Editor& editor) { return editor.session->document().media.size(); }
std::string body(const word::ui::Editor& editor) {
  return editor.session->document().story_text(word::StoryRef::body());
}

// Hands each text back unchanged, so the tests can compare messages as the code wrote them.
struct EnglishTexts : word::ui::Texts {
  std::string_view language() const override { return "en"; }
  std::string_view translate(std::string_view italian) const override { return italian; }
};

// Members are destroyed from the last to the first: the editor goes before the clipboard and texts
// its host points to, and the X server goes last. Keep this order when adding members.
struct X11ClipboardTest : ::testing::Test {
  test::Xvfb x;
  EnglishTexts texts;
  std::unique_ptr<X11Selection> clipboard;
  std::unique_ptr<word::ui::Editor> editor;

  void SetUp() override { ASSERT_NE(x.display(), nullptr) << "Xvfb did not start"; }
  // Builds a new session with an empty document each time. The host gets plain pointers, so the
  // fixture has to keep the clipboard and the texts alive.
  void open(X11Selection::Limits limits = {}, X11Selection::Timing timing = {}) {
    clipboard = X11Selection::open(x.name().c_str(), 0, limits, timing);
    ASSERT_TRUE(clipboard);
    word::ui::Host host;
    host.clipboard = clipboard.get();
    host.texts = &texts;
    editor = std::make_unique<word::ui::Editor>(std::make_unique<word::Session>(), host);
  }
  void type(std::string_view text) {
    auto typed = editor->session->execute("text.insert", JsonValue{{"text", std::string(text)}});
    ASSERT_TRUE(typed);
  }
};

TEST_F(X11ClipboardTest, ACopyFromTheEditorIsReadByAnotherProgramInEveryForm) {
  open();
  type("Caro Mario, à presto");
  ASSERT_TRUE(editor->run_command("select.all", JsonValue::object()));
  ASSERT_TRUE(editor->run_command("edit.copy", JsonValue::object()));
  // From here the test's thread waits inside the peer's reads, so the editor's clipboard has to
  // answer without any help from this thread.
  Requestor peer(x.name());
  const auto targets = peer.targets();
  for (const char* form : {"TARGETS", "UTF8_STRING", "text/plain;charset=utf-8", "STRING", "text/html", "text/rtf"})
    EXPECT_NE(std::find(targets.begin(), targets.end(), form), targets.end()) << form;
  EXPECT_EQ(std::find(targets.begin(), targets.end(), "image/png"), targets.end()) << "no picture was copied";
  EXPECT_EQ(peer.read("UTF8_STRING"), "Caro Mario, à presto");
  // Compares UTF-8 byte lengths: 21 for these 20 characters, as "à" takes two bytes.
  EXPECT_EQ(peer.read("STRING").value_or("").size(), std::string("Caro Mario, à presto").size());
  // value_or turns a refused form into an empty string, so the check fails instead of throwing.
  EXPECT_NE(peer.read("text/html").value_or("").find("Caro Mario, à presto"), std::string::npos);
  EXPECT_TRUE(peer.read("text/rtf").value_or("").starts_with("{\\rtf"));
  EXPECT_FALSE(peer.read("image/png")) << "a form not offered is refused";

  // A copied picture alone travels as itself.
  const std::string png = png_of(40, 30);
  // Starts from an empty document, so that selecting everything takes in the picture without the
  // text typed above.
  open();
  ASSERT_TRUE(editor->run_command("insert.picture",
                                  JsonValue{{"data", base64_of(png)}}));
  ASSERT_TRUE(editor->run_command("select.all", JsonValue::object()));
  ASSERT_TRUE(editor->run_command("edit.copy", JsonValue::object()));
  // Compares whole files, so a picture encoded again into different bytes would fail even if it
  // looked the same.
  EXPECT_EQ(peer.read("image/png"), png);
}

TEST_F(X11ClipboardTest, ALargeCopyTravelsInPiecesBothWays) {
  open();
  std::string text;
  // Stops at the first line that brings the text to 1 MiB or more.
  for (int i = 0; text.size() < 1024 * 1024; ++i) text += "riga " + std::to_string(i) + " del testo lungo\n";
  ASSERT_TRUE(editor->run_command("edit.paste", JsonValue{{"text", text}}));
  ASSERT_TRUE(editor->run_command("select.all", JsonValue::object()));
  ASSERT_TRUE(editor->run_command("edit.copy", JsonValue::object()));
  Requestor peer(x.name());
  int pieces = 0;
  auto read = peer.read("UTF8_STRING", &pieces);
  ASSERT_TRUE(read);
  // The count stays 0 when a form comes in a single property, so this also proves that INCR was
  // used.
  EXPECT_GT(pieces, 1);
  EXPECT_EQ(read->size(), body(*editor).size());

  // And a large offer from another program arrives whole.
  Owner owner;
  // Over the owner's default piece of 65536 bytes, so it goes out in at least 16 pieces.
  owner.forms["UTF8_STRING"] = text;
  owner.start(x.name());
  EXPECT_EQ(clipboard->read().text, text);
}

TEST_F(X11ClipboardTest, AnotherProgramsHtmlAndPictureArePastedIntoTheEditor) {
  open();
  {
    // The block ends this owner, and with it its hold on the clipboard, before the next one offers
    // a picture alone.
    Owner owner;
    owner.forms["UTF8_STRING"] = "da un browser";
    owner.forms["text/html"] = "<p>da un <b>browser</b></p>";
    owner.start(x.name());
    auto pasted = editor->run_command("edit.paste", JsonValue::object());
    ASSERT_TRUE(pasted) << pasted.error();
    EXPECT_EQ(body(*editor), "da un browser");
    // The HTML form was the one pasted: its bold survives.
    bool bold = false;
    const word::Paragraph* para = editor->session->document().paragraph_at(editor->session->selection().ordered().first);
    ASSERT_NE(para, nullptr);
    // An unset bold counts as not bold, and one bold run is enough.
    for (const auto& run : para->runs) bold = bold || run.props->bold.value_or(false);
    EXPECT_TRUE(bold);
  }
  {
    Owner owner;
    owner.forms["image/png"] = png_of(64, 48);
    owner.piece = 4096;  // the picture comes in pieces
    owner.start(x.name());
    // The document still holds the first paste, so the picture is checked as an increase.
    const std::size_t before = media_count(*editor);
    auto pasted = editor->run_command("edit.paste", JsonValue::object());
    ASSERT_TRUE(pasted) << pasted.error();
    EXPECT_EQ(media_count(*editor), before + 1) << pasted->dump().substr(0, 300);
  }
}

// A picture offered and then sent empty is told, and nothing is pasted.
TEST_F(X11ClipboardTest, AnOfferedPictureThatNeverComesIsToldInsteadOfIgnored) {
  open();
  type("resta");
  Owner owner;
  // The form is still listed in TARGETS and its request is accepted, but the property arrives with
  // no bytes.
  owner.forms["image/png"] = "";
  owner.start(x.name());
  const word::ui::ClipboardData data = clipboard->read();
  EXPECT_FALSE(data.picture);
  EXPECT_EQ(data.picture_failure, "the program that holds the clipboard sent no picture data");
  auto pasted = editor->run_command("edit.paste", JsonValue::object());
  ASSERT_FALSE(pasted);
  EXPECT_EQ(pasted.error(),
            "the picture on the clipboard couldn't be read: the program that holds the clipboard sent no picture data");
  EXPECT_EQ(body(*editor), "resta");
  EXPECT_EQ(media_count(*editor), 0u);
}

TEST_F(X11ClipboardTest, APictureOverTheLimitIsRefusedBeforeOrWhileItArrives) {
  X11Selection::Limits limits;
  limits.picture = 64 * 1024;
  open(limits);
  type("resta com'è");
  struct Case {
    const char* what;
    std::optional<std::uint32_t> declared;  // the size the peer announces
  };
  // The first case announces its real 204800 bytes, over the limit of 65536 before any piece
  // comes. The second announces 1000, so only counting what arrives can stop it: four pieces of
  // 16384 reach the limit exactly and the fifth passes it.
  for (const Case& c : {Case{"announced too large", std::nullopt}, Case{"larger than announced", 1000u}}) {
    SCOPED_TRACE(c.what);
    Owner owner;
    owner.forms["image/png"] = std::string(200 * 1024, 'p');
    owner.piece = 16 * 1024;
    owner.declared = c.declared;
    owner.start(x.name());
    clipboard->forget_last_read();
    const word::ui::ClipboardData data = clipboard->read();
    EXPECT_FALSE(data.picture);
    EXPECT_EQ(data.too_large, std::vector<std::string>{"picture"});
    auto pasted = editor->run_command("edit.paste", JsonValue::object());
    ASSERT_FALSE(pasted);
    EXPECT_EQ(pasted.error(), "`picture` is larger than 96 MB");
    EXPECT_EQ(body(*editor), "resta com'è");
    EXPECT_EQ(media_count(*editor), 0u);
  }
}

TEST_F(X11ClipboardTest, AProgramThatNeverAnswersTimesOutAndNothingChanges) {
  X11Selection::Timing timing;
  // Both values are far below the 5 s allowed further down, which leaves room for a slow machine.
  timing.step = 300ms;
  timing.whole = 2000ms;
  open({}, timing);
  type("intatto");
  Owner owner;
  // The owner still takes the clipboard, but drops each request without even a refusal, so only a
  // time limit can end the wait.
  owner.silent = true;
  owner.start(x.name());
  const auto started = Clock::now();
  auto pasted = editor->run_command("edit.paste", JsonValue::object());
  EXPECT_LT(Clock::now() - started, 5s);
  ASSERT_FALSE(pasted);
  EXPECT_EQ(pasted.error(), "the program that holds the clipboard did not answer");
  EXPECT_EQ(body(*editor), "intatto");
}

TEST_F(X11ClipboardTest, ClipboardLosesItsOfferWhenAnotherProgramTakesIt) {
  open();
  type("nostro");
  ASSERT_TRUE(editor->run_command("select.all", JsonValue::object()));
  ASSERT_TRUE(editor->run_command("edit.copy", JsonValue::object()));
  EXPECT_TRUE(clipboard->owns());
  EXPECT_EQ(clipboard->read().text, "nostro");
  Owner owner;
  owner.forms["UTF8_STRING"] = "loro";
  owner.start(x.name());
  // Asked with no pause after start(), so the loss must show as soon as the server has the new
  // owner.
  EXPECT_FALSE(clipboard->owns());
  EXPECT_EQ(clipboard->read().text, "loro");
}

}  // namespace
}  // namespace tavix
