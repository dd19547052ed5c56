// The install runner where other users can reach its temporary folder, run as
// one user while another plants: under the name of a generated file or of the
// log, a link or a file of the other user is neither followed nor written, and
// the run takes its road for a file it cannot create or a log it cannot open.
// Without TMP, TEMP and TMPDIR its files lie in a folder of the user's own.
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "case_name.h"
#include "kernel_link_guards.h"
#include "package_fixture.h"
#include "run_checks.h"

namespace {

using ::operator<<;  // cases print by their label
using launcher_test::Package;
using Lines = std::vector<std::string>;

constexpr uid_t kUser = 64201;      // runs the runner
constexpr uid_t kIntruder = 64202;  // plants in the shared folder
const std::string kNotes = "the user's notes\n";
const std::string kPlanted = "planted\n";

bool is_root() { return ::geteuid() == 0; }

// Does action in a child process of the user alone; true when it succeeded
// within ten seconds.
bool as_user(uid_t user, const std::function<bool()>& action) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const bool dropped =
        ::setgroups(0, nullptr) == 0 && ::setresgid(user, user, user) == 0 && ::setresuid(user, user, user) == 0;
    ::_exit(dropped && action() ? 0 : 1);
  }
  int status = 0;
  for (int tries = 0; tries < 1000; ++tries) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return false;
}

struct stat status_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

// What the intruder plants; notes is a file of the user's elsewhere.
struct Plant {
  const char* label;
  bool (*plant)(const std::string& path, const std::string& notes);
  // Checks that what was planted is there as it was put.
  void (*expect_unchanged)(const std::string& path, const std::string& notes);
};

const Plant kPlants[] = {
    {"ALinkToTheUsersFile",
     [](const std::string& path, const std::string& notes) { return ::symlink(notes.c_str(), path.c_str()) == 0; },
     [](const std::string& path, const std::string& notes) {
       EXPECT_TRUE(S_ISLNK(status_of(path).st_mode));
       EXPECT_EQ(std::filesystem::read_symlink(path), notes);
     }},
    {"AFileOfTheIntruderThatAnyoneMayWrite",
     [](const std::string& path, const std::string&) {
       ombrix_test::write_file(path, kPlanted);
       return ::chmod(path.c_str(), 0666) == 0;
     },
     [](const std::string& path, const std::string&) {
       EXPECT_EQ(status_of(path).st_uid, kIntruder);
       EXPECT_EQ(ombrix_test::read_file(path), kPlanted);
     }},
};

Lines run_lines(const Lines& reading, const Lines& clean_up) {
  Lines lines{"main - START SESSION: OmbrixZoltInstaller", "main - Looking for OmbrixZoltInstaller.xml file",
              "main - Found OmbrixZoltInstaller.xml file",  "XML - Processing xml file",
              "XML - Correct target OS detected",           "XML - 64 bit machine found"};
  lines.insert(lines.end(), reading.begin(), reading.end());
  lines.push_back("Error - XML parsing failed");
  lines.insert(lines.end(), clean_up.begin(), clean_up.end());
  lines.insert(lines.end(), {"main - Exit Code: -1", "main - Terminating application ", "", ""});
  return lines;
}

// A name in the temporary folder and the road of a run that finds it planted.
struct Target {
  const char* label;
  const char* name;
  int status;
  bool setup_runs;
  Lines log;  // the run's log; none when the log is what was planted
};

const Target kTargets[] = {
    {"DeploymentFile", "deployment.xml", 255, false,
     run_lines({"Error - Failed to create file", "XML - Unable to create deployment.xml file"},
               {"Error - Unable to deleted deployment file", "Error - Unable to deleted override file"})},
    {"OverrideFile", "application.xml.override", 255, false,
     run_lines({"XML - Created deployment.xml file", "Error - Failed to create file",
                "Error - Unable to create application.xml.override file"},
               {"CleanUp - Deleted deployment file", "Error - Unable to deleted override file"})},
    {"Log", "ombrixxelq.log", 0, true, {}},
};

// The package in a sandbox of the user's, whose temporary folder everyone may
// write to as /tmp, with the user's notes beside it.
class SharedTemp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!is_root()) GTEST_SKIP() << "only root can run the runner as one user and plant as another";
    const auto& box = p_.box();
    ASSERT_EQ(::chown(box.root().c_str(), kUser, kUser), 0);
    ASSERT_EQ(::chmod(box.root().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(box.temp().c_str(), 01777), 0);
    ombrix_test::write_file(notes_, kNotes);
    ASSERT_EQ(::chown(notes_.c_str(), kUser, kUser), 0);
    ASSERT_EQ(::chmod(notes_.c_str(), 0600), 0);
    p_.describe({"kit"});
    p_.place_setup(box.package() + "/kit");
  }

  // The runner run by the user, the setup program told to end with 0.
  ombrix_test::RunResult run_as_user(const std::map<std::string, std::string>& env = {},
                                     const std::string& working_folder = "") const {
    std::map<std::string, std::string> all{{"TEST_CHILD_RECORD", p_.record_path()}, {"TEST_CHILD_END", "0"}};
    all.insert(env.begin(), env.end());
    const std::string id = std::to_string(kUser);
    return p_.box().run("/usr/bin/setpriv", {"--reuid=" + id, "--regid=" + id, "--clear-groups", "--", p_.runner()},
                        all, 60, working_folder);
  }

  void expect_notes_unchanged() const {
    EXPECT_EQ(ombrix_test::read_file(notes_), kNotes);
    EXPECT_EQ(status_of(notes_).st_uid, kUser);
  }

  const ombrix_test::KernelLinkGuardsOff guards_off_;
  Package p_;
  const std::string notes_ = p_.box().root() + "/notes";
};

class PlantedName : public SharedTemp, public ::testing::WithParamInterface<std::tuple<Target, Plant>> {};

TEST_P(PlantedName, IsLeftAsItWasAndTheRunTakesItsRoad) {
  const auto& [target, plant] = GetParam();
  const std::string planted = p_.box().temp() + "/" + target.name;
  ASSERT_TRUE(as_user(kIntruder, [&] { return plant.plant(planted, notes_); }));

  EXPECT_TRUE(ombrix_test::ended_with(run_as_user(), target.status));
  plant.expect_unchanged(planted, notes_);
  expect_notes_unchanged();
  EXPECT_EQ(p_.record().ran, target.setup_runs);
  if (!target.log.empty()) {
    EXPECT_EQ(p_.box().log_lines(), target.log);
  }
}

std::string target_and_plant(const ::testing::TestParamInfo<std::tuple<Target, Plant>>& info) {
  return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label;
}

INSTANTIATE_TEST_SUITE_P(InTheTemporaryFolder, PlantedName,
                         ::testing::Combine(::testing::ValuesIn(kTargets), ::testing::ValuesIn(kPlants)),
                         target_and_plant);

// Without a variable that names a folder, nor a home or cache folder, the user's
// own temporary folder is /tmp/winlayer-temp-<uid>, which another user can make
// first.
class PlantedOwnTempFolder : public SharedTemp {
 protected:
  void TearDown() override { std::filesystem::remove_all(own_); }
  const std::string own_ = "/tmp/winlayer-temp-" + std::to_string(kUser);
};

TEST_F(PlantedOwnTempFolder, IsNotUsedAndTheRunCreatesNothingAnywhere) {
  const std::string intruders = p_.box().temp() + "/intruders";
  std::filesystem::remove_all(own_);  // left by an earlier run that was cut short
  ASSERT_TRUE(as_user(kIntruder, [&] {
    return ::mkdir(intruders.c_str(), 0777) == 0 && ::chmod(intruders.c_str(), 0777) == 0 &&
           ::symlink(intruders.c_str(), own_.c_str()) == 0;
  }));
  // The run starts in a folder on drive Z:, whose root the user may not write to.
  const auto run = run_as_user({{"TMP", ""}, {"HOME", ""}, {"XDG_CACHE_HOME", ""}}, p_.box().root());
  EXPECT_TRUE(ombrix_test::ended_with(run, 255));
  EXPECT_TRUE(std::filesystem::is_empty(intruders));
  EXPECT_FALSE(p_.record().ran);
  EXPECT_TRUE(S_ISLNK(status_of(own_).st_mode));
}

TEST(OwnTempFolder, HoldsTheRunnersLogAndGeneratedFiles) {
  Package p;
  p.describe({"kit"});
  p.place_setup(p.box().package() + "/kit");
  const std::string cache = p.box().root() + "/cache";
  const auto run = p.box().run(p.runner(), {"-nodelete"},
                               {{"TMP", ""}, {"XDG_CACHE_HOME", cache}, {"TEST_CHILD_RECORD", p.record_path()},
                                {"TEST_CHILD_END", "0"}});
  EXPECT_TRUE(ombrix_test::ended_with(run, 0));
  const std::string own = cache + "/winlayer/temp";
  EXPECT_EQ(status_of(own).st_mode & 07777, 0700u);
  for (const char* name : {"ombrixxelq.log", "deployment.xml", "application.xml.override"}) {
    EXPECT_TRUE(ombrix_test::file_exists(own + "/" + name)) << name;
  }
  EXPECT_NE(p.record().command_line.find(ombrix_test::WindowsPathUtf8(own) + "\\\\deployment.xml"), std::string::npos);
}

}  // namespace
