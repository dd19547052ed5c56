// scripts/test-all.sh refuses to run without every stage it expects, and
// scripts/build.sh keeps the configure output in the build folder, showing it
// when configuring fails, hands its options to the configure and the build, and
// refuses a number of jobs that is not one. Each case runs copies of the scripts
// in a scratch tree.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "case_name.h"
#include "run_checks.h"
#include "sandbox.h"

namespace {
namespace fs = std::filesystem;
using ::operator<<;

// A tree with a copy of scripts/<name>, as it lies in the repository, and of
// scripts/jobs.sh, which the scripts read.
class ScriptTree : public ::testing::Test {
 protected:
  // Each script runs inside box_.root()/tree, and run() uses this folder as the working folder, so
  // a relative build folder such as "out" ends up at tree/out.
  std::string root() const { return box_.root() + "/tree"; }
  void copy_script(const std::string& name) const {
    ombrix_test::make_folder(root() + "/scripts");
    // Both scripts copied use skip_existing, so a second call for another script does not fail on
    // the jobs.sh that is already there.
    for (const std::string& file : {name, std::string("jobs.sh")}) {
      fs::copy_file(std::string(OMBRIX_SOURCE_DIR) + "/scripts/" + file, root() + "/scripts/" + file,
                    fs::copy_options::skip_existing);
    }
  }
  // A stage script that succeeds, executable or not.
  void write_stage(const std::string& name, bool executable) const {
    // The stage script only exits with 0, so anything test-all.sh refuses comes from its own
    // checks and not from the stage itself.
    const std::string path = root() + "/scripts/" + name;
    ombrix_test::write_file(path, "#!/bin/sh\nexit 0\n");
    ::chmod(path.c_str(), executable ? 0755 : 0644);
  }
  // The script is passed to /bin/bash as an argument, so the copied script needs no executable
  // bit; args follow the script path, and env is passed through to the run.
  ombrix_test::RunResult run(const std::string& script, const std::vector<std::string>& args = {},
                             const std::map<std::string, std::string>& env = {}) const {
    std::vector<std::string> all{root() + "/scripts/" + script};
    all.insert(all.end(), args.begin(), args.end());
    return box_.run("/bin/bash", all, env, 120, root());
  }
  ombrix_test::Sandbox box_;
};

// Describes whether each of the two stage scripts exists and is executable; refused is the path
// the expected error message must name.
struct StageCase {
  const char* label;
  bool m32_present;
  bool m32_executable;
  bool windows_present;
  bool windows_executable;
  const char* refused;  // the stage named in the refusal
};

class MissingStage : public ScriptTree, public ::testing::WithParamInterface<StageCase> {};

// An exact stderr line, empty stdout, exit status 1 and no build folder together show that the
// refusal happens before any stage or build runs.
TEST_P(MissingStage, FailsTheRunBeforeAnythingIsBuilt) {
  const StageCase& c = GetParam();
  copy_script("test-all.sh");
  if (c.m32_present) write_stage("test-m32.sh", c.m32_executable);
  if (c.windows_present) write_stage("test-windows.sh", c.windows_executable);
  const ombrix_test::RunResult r = run("test-all.sh");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "test-all: the stage " + std::string(c.refused) + " is missing or not executable\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(ombrix_test::file_exists(root() + "/build"));
}

// Each case leaves exactly one stage missing or without its executable bit while the other stage
// is present and executable.
INSTANTIATE_TEST_SUITE_P(
    Stages, MissingStage,
    ::testing::Values(StageCase{"M32Missing", false, false, true, true, "scripts/test-m32.sh"},
                      StageCase{"WindowsMissing", true, true, false, false, "scripts/test-windows.sh"},
                      StageCase{"M32NotExecutable", true, false, true, true, "scripts/test-m32.sh"},
                      StageCase{"WindowsNotExecutable", true, true, true, false, "scripts/test-windows.sh"}),
    ombrix_test::case_name<StageCase>);

class Build : public ScriptTree {
 protected:
  // BadJobs derives from Build, so every jobs case also starts from a tree with build.sh and
  // jobs.sh copied in.
  void SetUp() override { copy_script("build.sh"); }
  // The log path is relative to the tree, because each test passes "out" as the build folder.
  std::string configure_log() const { return ombrix_test::read_file(root() + "/out/configure.log"); }
};

TEST_F(Build, AFailedConfigureShowsItsOutputAndKeepsItInTheFolder) {
  // FATAL_ERROR makes the configure step fail, so its text must appear in the kept log and on
  // stderr, and stderr must also name the log.
  ombrix_test::write_file(root() + "/CMakeLists.txt",
                          "cmake_minimum_required(VERSION 3.20)\nproject(t NONE)\nmessage(FATAL_ERROR \"no such part\")\n");
  const ombrix_test::RunResult r = run("build.sh", {"out"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(configure_log().find("no such part"), std::string::npos);
  EXPECT_NE(r.err.find("no such part"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("out/configure.log"), std::string::npos) << r.err;
}

TEST_F(Build, ASuccessfulConfigureIsKeptInTheFolderAndNotShown) {
  // A STATUS message is printed while configuring, so finding it in the log but not on stdout
  // shows the output was kept and not shown.
  ombrix_test::write_file(root() + "/CMakeLists.txt",
                          "cmake_minimum_required(VERSION 3.20)\nproject(t NONE)\nmessage(STATUS \"configured t\")\n");
  const ombrix_test::RunResult r = run("build.sh", {"out"});
  EXPECT_TRUE(ombrix_test::ended_with(r, 0));
  EXPECT_NE(configure_log().find("configured t"), std::string::npos);
  EXPECT_EQ(r.out.find("configured t"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

// Options before "--" go to the configure, those after it to the build.
TEST_F(Build, HandsItsOptionsToTheConfigureAndTheBuild) {
  // Target two is part of ALL and one is not, so only one existing under out shows that "--target
  // one" replaced the default build.
  ombrix_test::write_file(root() + "/CMakeLists.txt",
                          "cmake_minimum_required(VERSION 3.20)\nproject(t NONE)\nmessage(STATUS \"mark ${MARK}\")\n"
                          "add_custom_target(one COMMAND ${CMAKE_COMMAND} -E touch one)\n"
                          "add_custom_target(two ALL COMMAND ${CMAKE_COMMAND} -E touch two)\n");
  // "-DMARK=given" comes before "--" and must reach the configure step, which the "mark given" log
  // line confirms; "--target one" comes after "--" and goes to the build.
  const ombrix_test::RunResult r = run("build.sh", {"out", "-DMARK=given", "--", "--target", "one"});
  EXPECT_TRUE(ombrix_test::ended_with(r, 0)) << r.err;
  EXPECT_NE(configure_log().find("mark given"), std::string::npos);
  EXPECT_TRUE(ombrix_test::file_exists(root() + "/out/one"));
  EXPECT_FALSE(ombrix_test::file_exists(root() + "/out/two"));
}

struct JobsCase {
  const char* label;
  const char* jobs;
};

class BadJobs : public Build, public ::testing::WithParamInterface<JobsCase> {};

TEST_P(BadJobs, AreRefusedBeforeConfiguring) {
  ombrix_test::write_file(root() + "/CMakeLists.txt", "cmake_minimum_required(VERSION 3.20)\nproject(t NONE)\n");
  // OMBRIX_JOBS is the only variable given, so the refusal depends only on its value.
  const ombrix_test::RunResult r = run("build.sh", {"out"}, {{"OMBRIX_JOBS", GetParam().jobs}});
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(r.err, "OMBRIX_JOBS='" + std::string(GetParam().jobs) + "' is not a number of jobs\n");
  // No out folder shows the value was refused before configuring created the build folder.
  EXPECT_FALSE(ombrix_test::file_exists(root() + "/out"));
}

// The cases cover zero, a word that is not a number, and a negative number.
INSTANTIATE_TEST_SUITE_P(Jobs, BadJobs,
                         ::testing::Values(JobsCase{"Zero", "0"}, JobsCase{"Word", "all"}, JobsCase{"Negative", "-2"}),
                         ombrix_test::case_name<JobsCase>);

}  // namespace
