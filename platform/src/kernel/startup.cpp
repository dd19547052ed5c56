// The run-time start-up of a program on the layer: the command line kept and the
// arguments cleared where other users can read them, SIGPIPE ignored, standard
// output and standard error in text mode, then, after the static initialisers,
// the entry body with the text after the program name; its result ends the
// process through ExitProcess.
#include <signal.h>

#include <cstring>
#include <string>

#include "cmdline.h"
#include "crt_text_mode.h"
#include "winlayer/kernel.h"

namespace {

// The command line after the program name and the blanks that follow it, as the
// C run-time hands it to wWinMain.
LPWSTR arguments_after_program_name(LPWSTR line) {
  std::u16string name;
  std::size_t i = winlayer::read_program_name(line, winlayer::Splitter::kRunTime, name);
  while (line[i] == u' ' || line[i] == u'\t') ++i;
  return line + i;
}

// Every user may read a process's argument area (ps, /proc/<pid>/cmdline), where
// Windows shows a command line to its user alone: a password given as an option
// must not stay there. The program name stays, for ps.
void clear_arguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::memset(argv[i], 0, std::strlen(argv[i]));
}

}  // namespace

int main(int argc, char** argv) {
  GetCommandLineW();  // kept before its arguments are cleared
  clear_arguments(argc, argv);
  // A write to a closed pipe fails with an error, as on Windows, instead of
  // ending the program.
  ::signal(SIGPIPE, SIG_IGN);
  winlayer::make_standard_streams_text_mode();
  const int result = wWinMain(GetModuleHandleW(nullptr), nullptr, arguments_after_program_name(GetCommandLineW()),
                              SW_SHOWDEFAULT);
  ExitProcess(static_cast<UINT>(result));
}
