// The install runner's entry body, run as a user runs it: options, the log, the
// description lookup beside the program, and exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <tuple>
#include <set>
#include <string>
#include <vector>

#include "sandbox.h"

namespace {

using ombrix_test::RunResult;
using ombrix_test::Sandbox;
using Lines = std::vector<std::string>;

// The two builds of the runner share the entry body; their texts differ.
struct Build {
  const char* program;
  const char* session;      // OmbrixZoltInstaller or OmbrixZoltUninstaller
  // True for the build whose failed reading also logs an override-file deletion failure;
  // AFailedReadingStillTriesTheDeletions adds that line only when this is set.
  bool has_override_file;
};

// Every suite parametrised over this array runs once per entry, so each expectation must hold for
// both builds; build_name turns the program name into the case name.
const Build kBuilds[] = {{"ZoltInstaller", "OmbrixZoltInstaller", true},
                         {"ZoltUnInstaller", "OmbrixZoltUninstaller", false}};

std::string build_name(const ::testing::TestParamInfo<Build>& info) { return info.param.program; }

// The exact log of a run that finds no description beside the program: the session name is spliced
// into the lines, the log records exit code -1 while the tests read back status 255, and the two
// empty strings are the trailing lines log_lines returns.
Lines missing_description_lines(const Build& b) {
  const std::string s = b.session;
  return {"main - START SESSION: " + s,
          "main - Looking for " + s + ".xml file",
          "Error - Unable to found " + s + ".xml file",
          "main - Exit Code: -1",
          "main - Terminating application ",
          "",
          ""};
}

class Entry : public ::testing::TestWithParam<Build> {
 protected:
  // Each test gets its own sandbox and a copy of the program in the sandbox's package folder, the
  // folder where the description is looked for.
  void SetUp() override { program_ = box_.copy_program(GetParam().program, box_.package()); }
  RunResult run(const std::vector<std::string>& args) { return box_.run(program_, args); }
  std::string description_path() const { return box_.package() + "/" + GetParam().session + ".xml"; }
  Sandbox box_;
  std::string program_;
  // Built from GetParam() when the fixture is constructed, so it always matches the build of the
  // running case.
  const Lines kMissingDescription = missing_description_lines(GetParam());
};

INSTANTIATE_TEST_SUITE_P(Builds, Entry, ::testing::ValuesIn(kBuilds), build_name);

struct OptionCase {
  std::vector<std::string> args;
  int status;
  // Whether stdout must hold exactly the version line; when false it must be empty.
  bool version_line;
};

class EntryOptions : public ::testing::TestWithParam<std::tuple<Build, OptionCase>> {};

TEST_P(EntryOptions, EndBeforeTheLogIsOpened) {
  // A local sandbox, since this fixture derives from TestWithParam directly and not from Entry.
  Sandbox box_;
  const auto& [build, option] = GetParam();
  const RunResult r = box_.run(box_.copy_program(build.program, box_.package()), option.args);
  EXPECT_EQ(r.exit_status, option.status);
  EXPECT_EQ(r.out, option.version_line ? "Version: 1.0.0.38\r\n" : "");
  EXPECT_EQ(r.err, "");
  // Whatever the status, every option case ends before the log is opened, so no log file may
  // exist.
  EXPECT_FALSE(ombrix_test::file_exists(box_.log_path()));
}

// Each build is paired with each of the eight cases. The cases show options taken in order:
// -version ends with 0 when it is reached, but a -server value not starting with two backslashes
// ends with 255 first, even after a good one.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryOptions,
    ::testing::Combine(::testing::ValuesIn(kBuilds), ::testing::Values(OptionCase{{"-version"}, 0, true},
                      OptionCase{{"-server=\\\\fileserver\\deploy", "-version"}, 0, true},
                      OptionCase{{"-server=/x", "-version"}, 255, false},
                      OptionCase{{"-version", "-server=bad"}, 0, true},
                      OptionCase{{"-server="}, 255, false}, OptionCase{{"-server=\\one"}, 255, false},
                      OptionCase{{"-server=//fileserver/deploy"}, 255, false},
                      OptionCase{{"-nodelete", "-server=\\\\ok", "-server=x"}, 255, false})));

TEST_P(Entry, MissingDescriptionWritesExactlyItsLines) {
  const RunResult r = run({});
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(box_.log_lines(), kMissingDescription);
}

// The log is appended to: the first run's bytes must remain an exact prefix, and the lines must be
// the missing-description lines twice over.
TEST_P(Entry, ASecondRunAppendsAfterTheFirst) {
  run({});
  const std::string first = ombrix_test::read_file(box_.log_path());
  run({});
  const std::string both = ombrix_test::read_file(box_.log_path());
  ASSERT_GT(both.size(), first.size());
  EXPECT_EQ(both.substr(0, first.size()), first);
  Lines twice = kMissingDescription;
  twice.insert(twice.end(), kMissingDescription.begin(), kMissingDescription.end());
  EXPECT_EQ(box_.log_lines(), twice);
}

// Option names match case-sensitively and -user counts only with '=', so none of these takes
// effect and the run goes on to the lookup.
TEST_P(Entry, OptionsInCapitalsAndUserWithoutEqualsAreIgnored) {
  const RunResult r = run({"-VERSION", "-NODELETE", "-user", "-Server=x"});
  EXPECT_EQ(r.exit_status, 255);  // a full run: the description is missing
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(box_.log_lines(), kMissingDescription);
}

// The description is written to the sandbox root, which is also this run's working folder (the
// last argument), yet the run still reports it missing because only the package folder is
// searched.
TEST_P(Entry, TheDescriptionIsLookedForBesideTheProgramNotInTheCurrentFolder) {
  ombrix_test::write_file(box_.root() + "/" + GetParam().session + ".xml", "<x/>");
  const RunResult r = box_.run(program_, {}, {}, 60, box_.root());
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(box_.log_lines(), kMissingDescription);
}

// Places a description that the lookup finds but the reader rejects, so runs get past the lookup
// and fail in the reading.
class EntryWithDescription : public Entry {
 protected:
  void SetUp() override {
    Entry::SetUp();
    // Not a description the reader accepts: the reading fails.
    ombrix_test::write_file(description_path(), "<Deployment/>");
  }
};

INSTANTIATE_TEST_SUITE_P(Builds, EntryWithDescription, ::testing::ValuesIn(kBuilds), build_name);

TEST_P(EntryWithDescription, AFailedReadingStillTriesTheDeletions) {
  const RunResult r = run({"-user=admin", "-password=s3cr3t-Pa55"});
  EXPECT_EQ(r.exit_status, 255);
  const std::string s = GetParam().session;
  // Only the opening and closing lines are fixed; whatever the reader logs between them is not
  // checked.
  const Lines head{"main - START SESSION: " + s, "main - Looking for " + s + ".xml file",
                   "main - Found " + s + ".xml file", "XML - Processing xml file"};
  Lines tail{"Error - XML parsing failed", "Error - Unable to deleted deployment file"};
  // The deletions are still tried after the failed reading, and only the build with an override
  // file logs this third failure.
  if (GetParam().has_override_file) tail.push_back("Error - Unable to deleted override file");
  tail.insert(tail.end(), {"main - Exit Code: -1", "main - Terminating application ", "", ""});
  const Lines lines = box_.log_lines();
  ASSERT_GE(lines.size(), head.size() + tail.size());
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + head.size()), head);
  EXPECT_EQ(Lines(lines.end() - tail.size(), lines.end()), tail);
}

TEST_P(EntryWithDescription, NoDeleteLeavesOutTheDeletionLines) {
  run({"-nodelete"});
  // With -nodelete the parsing error is followed directly by the exit lines, so no deletion line
  // can sit between them.
  const Lines tail{"Error - XML parsing failed", "main - Exit Code: -1", "main - Terminating application ", "", ""};
  const Lines lines = box_.log_lines();
  ASSERT_GE(lines.size(), tail.size());
  EXPECT_EQ(Lines(lines.end() - tail.size(), lines.end()), tail);
}

// Only the whole argument keeps the generated files: after any other the
// deletions are tried and logged.
TEST_P(EntryWithDescription, NoDeleteCountsOnlyAsTheWholeArgument) {
  for (const char* arg : {"-nodelete=1", "-nodelete ", "--nodelete", "-NoDelete", "x-nodelete"}) {
    // The log is removed before each argument so that the check sees only that run's lines.
    std::remove(box_.log_path().c_str());
    run({arg});
    const Lines lines = box_.log_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Error - Unable to deleted deployment file"), lines.end()) << arg;
  }
}

TEST_P(EntryWithDescription, ThePasswordReachesNoFileAndNoOutput) {
  const std::string password = "s3cr3t-Pa55";
  const RunResult r = run({"-user=admin", "-password=" + password, "-nodelete"});
  // The value is searched as a substring of each output, so any text containing it whole fails the
  // test.
  EXPECT_EQ(r.out.find(password), std::string::npos);
  EXPECT_EQ(r.err.find(password), std::string::npos);
  EXPECT_EQ(ombrix_test::read_file(box_.log_path()).find(password), std::string::npos);
  EXPECT_EQ(ombrix_test::read_file(box_.trace_path()).find(password), std::string::npos);
}

TEST_P(Entry, ATemporaryFolderThatCannotHoldTheLogChangesNothingElse) {
  // A missing folder, and a "folder" that is a file: the log cannot be opened
  // in either, whoever runs the test.
  ombrix_test::write_file(box_.root() + "/plain-file", "");
  // The log cannot open in either path; the run must still end with 255 and no signal, print
  // nothing, create no missing folder and leave the file empty.
  for (const std::string& tmp : {box_.root() + "/no-such-folder", box_.root() + "/plain-file"}) {
    const RunResult r = box_.run(program_, {}, {{"TMP", tmp}});
    EXPECT_EQ(r.exit_status, 255) << tmp;
    EXPECT_EQ(r.signal, 0) << tmp;
    EXPECT_EQ(r.out + r.err, "") << tmp;
  }
  EXPECT_FALSE(ombrix_test::file_exists(box_.root() + "/no-such-folder"));
  EXPECT_EQ(ombrix_test::read_file(box_.root() + "/plain-file"), "");
}

TEST_P(Entry, ConcurrentRunsKeepEveryLineWhole) {
  constexpr int kRuns = 20;
  std::vector<std::future<RunResult>> runs;
  // Twenty runs write to the one sandbox log at the same time, each through run() on its own
  // thread.
  for (int i = 0; i < kRuns; ++i) runs.push_back(std::async(std::launch::async, [this] { return run({}); }));
  for (auto& f : runs) EXPECT_EQ(f.get().exit_status, 255);
  const Lines lines = box_.log_lines();  // throws on a torn line or a missing prefix
  // No line may be lost: 20 runs of 7 lines each give 140 lines.
  ASSERT_EQ(lines.size(), kMissingDescription.size() * kRuns);
  const std::set<std::string> known(kMissingDescription.begin(), kMissingDescription.end());
  // Each line must be one of the known lines, so a line spliced from two runs fails here.
  for (const auto& line : lines) EXPECT_EQ(known.count(line), 1u) << line;
}

}  // namespace
