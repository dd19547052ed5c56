// The runner among other processes on the layer: the setup program's whole code
// becomes the runner's, logged and handed whole to a parent on the layer; a
// crash of the setup program reads as the status code Windows gives it; a
// runner started from a share knows it; a closed pipe ends no program, and the
// setup program starts with the signals at their defaults.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "layer_run.h"
#include "package_fixture.h"
#include "process_machine.h"

extern char** environ;

namespace {
using launcher_test::Package;
using Lines = std::vector<std::string>;

// This process's machine, for its starts: \\fileserver\deploy lies at "share",
// which a test links to its package folder.
const ombrix_test::ProcessMachine machine("exit-codes", [](const std::string& root) {
  return "[share:\\\\fileserver\\deploy]\npath = " + root + "/share\n";
});

bool has_line(const Lines& lines, const std::string& wanted) {
  for (const auto& line : lines) {
    if (line == wanted) return true;
  }
  return false;
}

// The runner on a package whose setup program lies in kit/.
class ExitCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    p_.describe({"kit"});
    p_.place_setup(p_.box().package() + "/kit");
  }
  // Runs the runner from this test binary, a parent on the layer, by its path
  // or by the one given.
  DWORD run_from_layer(const std::string& setup_end, const std::u16string& runner = u"") {
    const std::u16string path = runner.empty() ? ombrix_test::WindowsPath(p_.runner()) : runner;
    const auto run = layer_test::run_on_layer(u"\"" + path + u"\"", p_.box().root(), "",
                                              {{"TMP", p_.box().temp()},
                                               {"WINLAYER_MACHINE", p_.box().profile_path()},
                                               {"TEST_CHILD_RECORD", p_.record_path()},
                                               {"TEST_CHILD_END", setup_end}});
    EXPECT_TRUE(run.ended);
    return run.code;
  }
  // The runner's own lines for a result: its verdict and "Exit Code:".
  void expect_logged(int result) {
    const Lines lines = p_.box().log_lines();
    EXPECT_TRUE(has_line(lines, "main - Exit Code: " + std::to_string(result)));
    EXPECT_TRUE(has_line(lines, result == 0 ? "Install - Installation successfull" : "Error - Installation failed"));
    EXPECT_FALSE(result != 0 && has_line(lines, "Install - Installation successfull"));
  }
  Package p_;
};

struct CodeCase {
  const char* setup_end;
  int result;
};

class WholeExitCode : public ExitCodes, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(WholeExitCode, IsLoggedAndReachesAParentOnTheLayer) {
  EXPECT_EQ(run_from_layer(GetParam().setup_end), static_cast<DWORD>(GetParam().result));
  expect_logged(GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Codes, WholeExitCode,
                         ::testing::Values(CodeCase{"0", 0}, CodeCase{"3", 3}, CodeCase{"255", 255},
                                           CodeCase{"3010", 3010}, CodeCase{"1641", 1641}, CodeCase{"1618", 1618},
                                           CodeCase{"0x80070005", static_cast<int>(0x80070005u)},
                                           CodeCase{"-2", -2}),
                         [](const auto& info) { return "Code" + std::to_string(info.index); });

TEST_F(ExitCodes, AShellSeesOnlyTheLowEightBits) {
  EXPECT_EQ(p_.run({}, "3010").exit_status, 3010 & 0xFF);
  expect_logged(3010);
}

struct CrashCase {
  const char* setup_end;
  DWORD code;
};

class SetupCrash : public ExitCodes, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(SetupCrash, IsAFailureWithTheMappedCode) {
  EXPECT_EQ(run_from_layer(GetParam().setup_end), GetParam().code);
  expect_logged(static_cast<int>(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(Crashes, SetupCrash,
                         ::testing::Values(CrashCase{"segv", 0xC0000005u}, CrashCase{"abort", 3}),
                         [](const auto& info) { return std::string(info.param.setup_end); });

TEST_F(ExitCodes, ASetupProgramKilledWhileTheRunnerWaitsIsAFailure) {
  auto run = std::async(std::launch::async, [this] { return p_.run({}, "wait"); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!p_.record().ran && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(p_.record().ran);
  ::kill(std::stoi(p_.record().pid), SIGKILL);
  EXPECT_EQ(run.get().exit_status, 1);
  expect_logged(1);
}

TEST_F(ExitCodes, ASetupProgramNotOnTheLayerGivesItsStatus) {
  ombrix_test::write_file(p_.box().package() + "/kit/Setup.exe", "#!/bin/sh\nexit 7\n");
  EXPECT_EQ(run_from_layer("0"), 7u);
  expect_logged(7);
}

TEST_F(ExitCodes, CleanUpCommandsHandTheirWholeCodes) {
  p_.describe({"kit", false, true});
  ombrix_test::write_file(p_.box().package() + "/kit/payloads", "a file where rd wants a folder");
  EXPECT_EQ(run_from_layer("0"), 0u);
  const Lines lines = p_.box().log_lines();
  EXPECT_TRUE(has_line(lines, "SetupLauncher - Delete process exit code :  267"));  // the directory name is invalid
  EXPECT_TRUE(has_line(lines, "SetupLauncher - Delete process exit code :  2"));
}

// The runner started by its share's path, with the clean-up asked for: its
// folder is on the network, so the image stays, as on Windows.
TEST_F(ExitCodes, ARunnerStartedFromAShareKeepsTheImage) {
  p_.describe({"kit", false, true});
  const std::string kit = p_.box().package() + "/kit";
  ombrix_test::make_folder(kit + "/payloads");
  ombrix_test::write_file(kit + "/payloads/data.bin", "x");
  ombrix_test::write_file(kit + "/WinBootstrapper1.cab", "x");
  p_.box().write_profile("[share:\\\\fileserver\\deploy]\npath = " + p_.box().package() + "\n");
  std::filesystem::remove(machine.root + "/share");
  std::filesystem::create_directory_symlink(p_.box().package(), machine.root + "/share");
  EXPECT_EQ(run_from_layer("0", u"\\\\fileserver\\deploy\\ZoltInstaller"), 0u);
  EXPECT_EQ(p_.launcher_lines(),
            (Lines{"Invoking installer from the path specified in the input xml file", "Invoking installer setup.exe",
                   "Installation successful. Proceeding to delete the installer",
                   "Installer path seems to be on network, not proceeding to delete the installer"}));
  EXPECT_EQ(p_.record().module, "\\\\fileserver\\deploy\\kit\\Setup.exe");
  EXPECT_TRUE(ombrix_test::file_exists(kit + "/payloads/data.bin"));
  EXPECT_TRUE(ombrix_test::file_exists(kit + "/WinBootstrapper1.cab"));
}

// The runner ignores SIGPIPE; the setup program it starts, not built on the
// layer, begins with no ignored signal all the same.
TEST_F(ExitCodes, TheSetupProgramStartsWithTheSignalsAtTheirDefaults) {
  const std::string ignored = p_.box().root() + "/ignored-signals";
  ombrix_test::write_file(p_.box().package() + "/kit/Setup.exe",
                          "#!/bin/sh\nwhile read -r key value; do\n  [ \"$key\" = SigIgn: ] && echo \"$value\" > '" +
                              ignored + "'\ndone < /proc/$$/status\nexit 0\n");
  EXPECT_EQ(run_from_layer("0"), 0u);
  const unsigned long long mask = std::stoull(ombrix_test::read_file(ignored), nullptr, 16);
  EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << std::hex << mask;
}

// The exit status of the program, run with its standard output a pipe whose
// reading end is closed and the entries in front of this process's environment;
// -1 when it did not end within twenty seconds.
int status_into_a_closed_pipe(const std::string& program, const std::string& arg, std::vector<std::string> entries) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  ::close(fds[0]);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(arg.c_str()), nullptr};
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());  // found before the inherited ones
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(ExitCodes, VersionIntoAClosedPipeEndsWithZero) {
  EXPECT_EQ(status_into_a_closed_pipe(p_.runner(), "-version",
                                      {"WINLAYER_MACHINE=" + p_.box().profile_path(), "TMP=" + p_.box().temp()}),
            0);
}

}  // namespace
