// Runs one command beside the tests' TDS responder, so that a program (the
// tavix-bench import) can be tried against it: the responder listens on
// 127.0.0.1 with a certificate of the tests' own authority (SSL_CERT_FILE
// names it for the command), takes the password "segreto" and answers every
// batch with two columns and two rows, n int and s nvarchar: (1, "uno") and
// (NULL, "due"). Each "{port}" in the arguments becomes its port and
// TAVIX_SOURCE_PASSWORD is set to "segreto" unless it is set already.
//
//   tds_responder_run COMMAND [ARGUMENT...]
//
// The exit status is the command's (1 when it cannot be run or ends by a
// signal).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "src/fonti/tests/tds_responder.h"

using namespace tavix::fonti::testing;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tds_responder_run COMMAND [ARGUMENT...]\n");
    return 1;
  }
  test_certificates();
  TdsResponder::Options options;
  options.answer = [](const std::string&) {
    return concat({tok::metadata({{"n", tok::int_type()}, {"s", tok::nvarchar_type()}}),
                   tok::row({tok::int_value(1), tok::us_text("uno")}), tok::row({tok::null_int(), tok::us_text("due")}),
                   tok::done(0x10, 2)});
  };
  TdsResponder server(options);
  setenv("TAVIX_SOURCE_PASSWORD", "segreto", 0);

  const std::string port = std::to_string(server.port());
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    for (size_t at = arg.find("{port}"); at != std::string::npos; at = arg.find("{port}", at + port.size()))
      arg.replace(at, 6, port);
    args.push_back(std::move(arg));
  }
  std::vector<char*> pointers;
  for (auto& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);

  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    execv(pointers[0], pointers.data());
    std::perror(pointers[0]);
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
