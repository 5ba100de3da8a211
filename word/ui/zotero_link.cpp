// The `ui.zotero.*` commands and the worker thread of one Zotero operation.
#include "word/ui/detail/zotero_link.h"

#include "word/proof/log.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace tavix::word::ui {

namespace {

constexpr std::string_view kZoteroPrefix = "ui.zotero.";
constexpr std::string_view kDocumentClosed = "Pennavelo closed the document";
// Serves both the lookup by name and the list in the unknown-command message; an operation missing
// here can't be started by a command.
constexpr std::array<ZoteroOperation, 6> kZoteroOperations = {
    ZoteroOperation::addEditCitation, ZoteroOperation::addEditBibliography, ZoteroOperation::addNote,
    ZoteroOperation::refresh,         ZoteroOperation::removeCodes,         ZoteroOperation::setDocPrefs};

// Everything the worker thread owns. It holds the sending ends and its own copy of the settings,
// while ZoteroLink keeps the receiving ends, so the thread never touches the link itself.
struct ZoteroJob {
  ZoteroChannel<ZoteroLinkCall>::Sender calls;
  ZoteroChannel<ZoteroResult>::Sender results;
  ZoteroSettings settings;
  ZoteroRepaint repaint;
  ZoteroOperation operation = ZoteroOperation::refresh;
};

// Runs on its own thread for one whole operation. Each call the session makes goes over the calls
// channel to zotero_poll, and the end of the session goes over the results channel as JSON on
// success or as text on failure.
void zotero_worker(ZoteroJob job) {
  const ZoteroHandler handler = [&job](ZoteroCall& call) -> ZoteroReply {
    // Every call gets a reply channel of its own, so an answer can only reach the call it belongs
    // to.
    auto [reply_to, reply] = ZoteroChannel<ZoteroReply>::make();
    if (!job.calls.send(ZoteroLinkCall{std::move(reply_to), call.method, call.args}))
      return std::unexpected(std::string(kDocumentClosed));
    // Asked for after the send, so that a poll made on that repaint finds the call waiting.
    if (job.repaint) job.repaint();
    // Blocks the worker until the document side replies. When the call raised a question, that
    // lasts until zotero_answer is called. No value means no reply will come, and the session gets
    // the closed-document error.
    std::optional<ZoteroReply> answer = reply.receive();
    if (!answer) return std::unexpected(std::string(kDocumentClosed));
    return std::move(*answer);
  };
  auto outcome = zotero_session(job.settings, job.operation, handler);
  ZoteroResult result = std::string();
  if (outcome) {
    JsonValue errors = JsonValue::array();
    for (const std::string& e : outcome->errors) errors.push_back(e);
    // Errors listed here come from a session that did return an outcome; a session that failed
    // outright takes the other branch and yields only text.
    result = JsonValue{{"calls", outcome->calls}, {"completed", outcome->completed}, {"errors", std::move(errors)}};
  } else {
    result = outcome.error().display();
  }
  (void)job.results.send(std::move(result));
  if (job.repaint) job.repaint();
}

std::optional<ZoteroOperation> zotero_link_operation(std::string_view name) {
  for (ZoteroOperation op : kZoteroOperations)
    if (zotero_command_name(op) == name) return op;
  return std::nullopt;
}

ZoteroCommandOutcome zotero_link_error(std::string text) {
  return {ZoteroCommandKind::Error, JsonValue(), std::move(text)};
}

// Starts one operation and returns at once; its outcome arrives later through zotero_poll and is
// then shown by the status command. The link is changed only after the thread has started, so a
// failed start leaves it idle and ready for another try.
ZoteroCommandOutcome zotero_link_start(ZoteroLink& link, ZoteroOperation op, std::uint64_t change_counter,
                                       const ZoteroRepaint& repaint) {
  if (link.operation)
    return zotero_link_error("Zotero is still working on " + std::string(zotero_command_name(*link.operation)) +
                             "; finish in Zotero's window first");
  auto [call_sender, call_receiver] = ZoteroChannel<ZoteroLinkCall>::make();
  auto [result_sender, result_receiver] = ZoteroChannel<ZoteroResult>::make();
  ZoteroJob job{std::move(call_sender), std::move(result_sender), link.settings, repaint, op};
  try {
    std::thread worker([job = std::move(job)]() mutable {
      pthread_setname_np(pthread_self(), "zotero");
      zotero_worker(std::move(job));
    });
    // Nothing joins the thread; its end is seen through the results channel. Destroying the
    // std::thread while still joinable would terminate the program.
    worker.detach();
  } catch (const std::system_error& e) {
    return zotero_link_error(std::string("could not start the Zotero connection: ") + e.what());
  }
  link.calls = std::move(call_receiver);
  link.results = std::move(result_receiver);
  link.operation = op;
  // Each operation begins with a fresh document state, so nothing carries over from the one
  // before.
  link.document = ZoteroDocument();
  link.generation = change_counter;
  link.status_line = "Waiting for Zotero\xE2\x80\xA6";
  proof::log(proof::LogLevel::Info, "pennavelo_ui::zotero", "Zotero: " + std::string(zotero_command_name(op)) + " started");
  return {ZoteroCommandKind::Result, JsonValue{{"started", std::string(zotero_command_name(op))}}, {}};
}

}  // namespace

// Handles "status" and "answer" first, then takes the rest of the id as an operation name. An id
// without the prefix gets a default outcome instead of an error.
ZoteroCommandOutcome zotero_command(ZoteroLink& link, std::string_view id, const JsonValue& args,
                                    std::uint64_t change_counter, const ZoteroRepaint& repaint) {
  if (!id.starts_with(kZoteroPrefix)) return {};
  const std::string_view name = id.substr(kZoteroPrefix.size());
  if (name == "status") {
    JsonValue out = JsonValue::object();
    out["busy"] = link.operation ? JsonValue(std::string(zotero_command_name(*link.operation))) : JsonValue();
    out["waitingForAnswer"] = link.question ? JsonValue(link.question->text) : JsonValue();
    out["last"] = link.last ? *link.last : JsonValue();
    return {ZoteroCommandKind::Result, std::move(out), {}};
  }
  if (name == "answer") {
    // A missing button becomes null, which passes neither number test and ends in the error below.
    const JsonValue& b = args.is_object() && args.contains("button") ? args["button"] : JsonValue();
    std::optional<std::int64_t> button;
    if (b.is_number_integer()) {
      // Unsigned values also count as integers, so they are checked first: one above INT64_MAX is
      // refused instead of wrapping to a negative button.
      if (b.is_number_unsigned()) {
        if (b.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) button = static_cast<std::int64_t>(b.get<std::uint64_t>());
      } else {
        button = b.get<std::int64_t>();
      }
    } else if (b.is_number_float()) {
      const double d = b.get<double>();
      // Accepts 1.0 but not 1.5. The bound lies just under 2^63, about 9.22e18, since casting a
      // double beyond the int64 range is undefined.
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) button = static_cast<std::int64_t>(d);
    }
    if (!button)
      return zotero_link_error(
          "give `button`: Zotero's number for it (OK/Yes 1, No/Cancel 0; with Yes/No/Cancel: Yes 2, No 1, Cancel 0)");
    auto answered = zotero_answer(link, *button, repaint);
    if (auto* text = std::get_if<std::string>(&answered)) return zotero_link_error(std::move(*text));
    return {ZoteroCommandKind::Result, std::get<JsonValue>(std::move(answered)), {}};
  }
  if (const auto op = zotero_link_operation(name)) return zotero_link_start(link, *op, change_counter, repaint);
  std::string names;
  for (ZoteroOperation op : kZoteroOperations) {
    if (!names.empty()) names += ", ";
    names += zotero_command_name(op);
  }
  return zotero_link_error("unknown Zotero command `" + std::string(name) + "`; use one of " + names);
}

// Passes the user's choice to the worker blocked on the question. With three buttons 0 to 2 are
// valid, otherwise 0 and 1; a number out of range leaves the question open for another answer.
std::variant<JsonValue, std::string> zotero_answer(ZoteroLink& link, std::int64_t button, const ZoteroRepaint& repaint) {
  if (!link.question) return std::string("Zotero isn't asking anything");
  const std::int64_t max = link.question->buttons == 3 ? 2 : 1;
  if (button < 0 || button > max)
    return "button must be 0\xE2\x80\x93" + std::to_string(max) + " for this question: " + link.question->text;
  // The question leaves the link before the reply is sent, so a second answer is refused and
  // zotero_poll can take calls again.
  ZoteroQuestion question = std::move(*link.question);
  link.question.reset();
  (void)question.reply.send(ZoteroReply(JsonValue(button)));
  if (repaint) repaint();
  return JsonValue{{"answered", button}};
}

// Takes what the worker has sent without blocking, and returns true if a call or a result arrived.
// The link is changed here without a lock, as in zotero_command and zotero_answer, so keep all
// three on one thread.
bool zotero_poll(ZoteroLink& link, const ZoteroCallAnswerer& answerer) {
  bool changed = false;
  // Stops at an open question; later calls stay in the channel until it is answered.
  while (link.calls && !link.question) {
    std::optional<ZoteroLinkCall> call = link.calls->try_receive();
    if (!call) break;
    changed = true;
    // With no answerer the call still gets a null reply, so the worker isn't left waiting.
    ZoteroCallAnswer answer = answerer ? answerer(call->method, call->args) : ZoteroCallAnswer(ZoteroReply(JsonValue()));
    if (auto* ask = std::get_if<ZoteroAsk>(&answer)) {
      // Keeps the reply sender with the question, which is what holds the worker until
      // zotero_answer uses it.
      link.question = ZoteroQuestion{std::move(call->reply), std::move(ask->text), ask->buttons};
    } else {
      (void)call->reply.send(std::get<ZoteroReply>(std::move(answer)));
    }
  }
  // Checked even while a question is open: once the session has ended, that question has no one to
  // answer and is dropped. Clearing the operation is what lets zotero_link_start accept the next
  // one.
  if (link.results) {
    if (std::optional<ZoteroResult> result = link.results->try_receive()) {
      changed = true;
      if (auto* value = std::get_if<JsonValue>(&*result)) link.last = std::move(*value);
      else link.last = JsonValue{{"error", std::get<std::string>(*result)}};
      link.operation.reset();
      link.question.reset();
      link.status_line.clear();
    }
  }
  return changed;
}

// Turns the document's alerts into questions for the user and passes other replies through. The
// returned function holds references, so both the link and the session must outlive it.
ZoteroCallAnswerer zotero_document_answerer(ZoteroLink& link, Session& session) {
  return [&link, &session](const std::string& method, const std::vector<JsonValue>& args) -> ZoteroCallAnswer {
    ZoteroDocumentAnswer answer = link.document.answer(session, method, args);
    if (auto* alert = std::get_if<ZoteroAlert>(&answer)) return ZoteroAsk{std::move(alert->text), alert->buttons};
    return std::get<ZoteroReply>(std::move(answer));
  };
}

}  // namespace tavix::word::ui
