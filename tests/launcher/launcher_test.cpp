// The setup launcher end to end: the built runner on a package, with the test
// setup program, per-test profiles and shares mapped to local folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "case_name.h"
#include "package_fixture.h"
#include "run_checks.h"

namespace {
namespace fs = std::filesystem;
using ::operator<<;  // cases print by their label
using launcher_test::Description;
using launcher_test::Package;
using ombrix_test::WindowsPathUtf8;
using Lines = std::vector<std::string>;

// The launcher's lines as launcher_lines returns them, with the "SetupLauncher - " tag already
// taken off; tests compare whole sequences of these, so each text must match the runner's wording
// exactly.
const std::string kFromDescription = "Invoking installer from the path specified in the input xml file";
const std::string kInvoking = "Invoking installer setup.exe";
const std::string kServerGiven = "Server Location given on command line. Trying to access the server location";
const std::string kNotAccessed = "Server Location could not be accessed.";
const std::string kConnecting = "Trying to connect the server using username and password";
const std::string kCleanUp = "Installation successful. Proceeding to delete the installer";
const std::string kDeleting = "Invoking delete command";

// Matches whole lines only, so a line that merely contains the wanted text does not count.
bool has_line(const Lines& lines, const std::string& wanted) {
  for (const auto& line : lines) {
    if (line == wanted) return true;
  }
  return false;
}

// What the runner hands a setup program at the given path.
std::string setup_command_line(const Package& p, const std::string& setup, bool override_file, bool skip) {
  // The setup path is quoted and the deployment file always sits in the package's Windows temp
  // folder; with override_file false and skip true the line ends with the deployment file's
  // closing quote followed by " --skipProcessCheck=1".
  std::string line = "\"" + setup + "\" --mode=Silent --deploymentFile=\"" + p.windows_temp() + "\\deployment.xml\"";
  // Only the installer's run gets the override file, as SetupCommandLine checks by passing install
  // here.
  if (override_file) line += " --overrideFile=\"" + p.windows_temp() + "\\application.xml.override\"";
  return skip ? line + " --skipProcessCheck=1" : line;
}

// Each test gets its own Package, and with it its own box, runner copy, profile and log.
class Launcher : public ::testing::Test {
 protected:
  // A local run whose setup program lies at setup and is found: the launcher's
  // lines, the command line it received, success.
  void expect_local_setup_ran(const ombrix_test::RunResult& run, const std::string& setup_windows) {
    EXPECT_TRUE(ombrix_test::ended_with(run, 0));
    // The launcher lines must be exactly these two, so any extra line, such as a clean-up or a
    // server message, fails the check.
    EXPECT_EQ(p_.launcher_lines(), (Lines{kFromDescription, kInvoking}));
    EXPECT_TRUE(has_line(p_.box().log_lines(), "Install - Installation successfull"));
    // Expects the override switch and no skip switch, which fits a description whose
    // ignoreProcesses is false.
    EXPECT_EQ(p_.record().command_line, setup_command_line(p_, setup_windows, true, false));
  }
  // The package folder in Windows form, the prefix of every expected local setup path.
  std::string package_windows() const { return WindowsPathUtf8(p_.box().package()); }

  Package p_;
};

// --- the local branch ---------------------------------------------------------------

TEST_F(Launcher, FindsTheInstallerLocationBelowTheProgramFolder) {
  // A relative location is resolved against the runner's own folder.
  p_.describe({"kit"});
  p_.place_setup(p_.box().package() + "/kit");
  expect_local_setup_ran(p_.run({}), package_windows() + "\\kit\\Setup.exe");
}

TEST_F(Launcher, TakesAnAbsoluteInstallerLocationAsItStands) {
  // The kit lies outside the package and is described by its absolute Windows path.
  const std::string kit = p_.box().root() + "/kit";
  p_.describe({WindowsPathUtf8(kit)});
  p_.place_setup(kit);
  expect_local_setup_ran(p_.run({}), WindowsPathUtf8(kit) + "\\Setup.exe");
}

// The setup path is quoted: a program planted at a shorter prefix of a folder
// with blanks is never started in its place.
TEST_F(Launcher, StartsTheSetupProgramOfAFolderWithBlanksAndNoPlantedOne) {
  const std::string kit = p_.box().root() + "/Program Files/Ombrix kit";
  p_.describe({WindowsPathUtf8(kit)});
  p_.place_setup(kit);
  // A second setup program is planted at the root and renamed to Program.exe, the program an
  // unquoted "...\Program Files\..." line would start at its first blank.
  p_.place_setup(p_.box().root());
  fs::rename(p_.box().root() + "/Setup.exe", p_.box().root() + "/Program.exe");
  expect_local_setup_ran(p_.run({}), WindowsPathUtf8(kit) + "\\Setup.exe");
  // Both the module that ran and its argv[0] must be the kit's program, not the planted one.
  EXPECT_EQ(p_.record().module, WindowsPathUtf8(kit) + "\\Setup.exe");
  EXPECT_EQ(p_.record().argv.front(), WindowsPathUtf8(kit) + "\\Setup.exe");
}

TEST_F(Launcher, AnEmptyInstallerLocationIsTheProgramFolder) {
  p_.describe({""});
  p_.place_setup(p_.box().package());
  // The expected path holds a doubled backslash: the folder, the runner's separator, the empty
  // location, then "\Setup.exe".
  expect_local_setup_ran(p_.run({}), package_windows() + "\\\\Setup.exe");
}

TEST_F(Launcher, AMissingSetupProgramEndsTheRunWithMinusOne) {
  p_.describe({"kit"});
  const auto run = p_.run({});
  // The runner ends with -1, which the shell sees as 255 through its low eight bits.
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_EQ(p_.launcher_lines(), (Lines{kFromDescription, "Installer does not exist in the specified path."}));
  EXPECT_TRUE(has_line(p_.box().log_lines(), "Error - Installation failed"));
  // record().ran is false because no setup program wrote its record file.
  EXPECT_FALSE(p_.record().ran);
}

TEST_F(Launcher, AKitBesideTheProgramIsTakenBeforeOneBelowTheCurrentFolder) {
  const std::string current = p_.box().root() + "/current";
  p_.describe({"kit"});
  p_.place_setup(p_.box().package() + "/kit");
  p_.place_setup(current + "/kit");
  // The third argument of run is the working folder; the kit beside the program wins over
  // current/kit.
  expect_local_setup_ran(p_.run({}, "0", current), package_windows() + "\\kit\\Setup.exe");
}

// --- locations that name no file ---------------------------------------------------

const std::string kNoInstaller = "Installer does not exist in the specified path.";

// The run's verdict on the installation.
void expect_failed_installation(const Package& p) {
  const Lines lines = p.box().log_lines();
  // Both verdicts are checked, so a run that logs success as well as failure does not pass.
  EXPECT_TRUE(has_line(lines, "Error - Installation failed"));
  EXPECT_FALSE(has_line(lines, "Install - Installation successfull"));
}

// Each location, as the description's XML holds it, resolves to the package's
// kit once ".." takes away the component with the character that Windows
// forbids in names; "{package}" stands for the package folder's Windows path.
struct ForbiddenCase {
  const char* label;
  // Written into the XML as it stands, which is why the LessThan case holds "&lt;" and the XML
  // parser turns it into '<'.
  std::string location;
};

class ForbiddenCharacter : public Launcher, public ::testing::WithParamInterface<ForbiddenCase> {};

TEST_P(ForbiddenCharacter, MakesTheLocationNameNoInstaller) {
  std::string location = GetParam().location;
  const std::string placeholder = "{package}";
  // rfind from position 0 is a starts-with test, so only a leading "{package}" is replaced.
  if (location.rfind(placeholder, 0) == 0) location.replace(0, placeholder.size(), package_windows());
  p_.describe({location});
  p_.place_setup(p_.box().package() + "/kit");
  // A setup program does exist at the resolved kit, so the 255 comes from refusing the text and
  // not from a missing file.
  EXPECT_EQ(p_.run({}).exit_status, 255);
  EXPECT_EQ(p_.launcher_lines(), (Lines{kFromDescription, kNoInstaller}));
  expect_failed_installation(p_);
  EXPECT_FALSE(p_.record().ran);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, ForbiddenCharacter,
    ::testing::Values(ForbiddenCase{"Quote", "kit\\a\"b\\.."}, ForbiddenCase{"LessThan", "kit\\a&lt;b\\.."},
                      ForbiddenCase{"GreaterThan", "kit\\a>b\\.."}, ForbiddenCase{"Bar", "kit\\a|b\\.."},
                      ForbiddenCase{"QuestionMark", "kit\\a?b\\.."}, ForbiddenCase{"Star", "kit\\a*b\\.."},
                      ForbiddenCase{"Tab", "kit\\a\tb\\.."}, ForbiddenCase{"LineFeed", "kit\\a\nb\\.."},
                      ForbiddenCase{"ColonBeyondTheDrive", "kit\\a:b\\.."},
                      ForbiddenCase{"QuoteInAnAbsoluteLocation", "{package}\\kit\\a\"b\\.."}),
    ombrix_test::case_name<ForbiddenCase>);

// --- a program path longer than its buffer ------------------------------------------

// The runner in a folder below "parent" whose Windows path, the program's name
// included, is the given length. Another user has put a description and a
// setup program in the parent folder; the runner's own folder holds both too.
struct LongPathCase {
  const char* label;
  std::size_t program_path_length;
  // 259 characters plus the NUL just fill the 260; the longer case overflows it.
  bool fits;  // within GetModuleFileNameW's buffer of 260 characters, its NUL included
};

class LongProgramPath : public Launcher, public ::testing::WithParamInterface<LongPathCase> {};

TEST_P(LongProgramPath, RunsOnlyFromTheProgramsOwnFolder) {
  const std::string parent = p_.box().root() + "/parent";
  // The parent, a backslash, the runner's folder, a backslash and the name.
  const std::size_t fixed = WindowsPathUtf8(parent).size() + 1 + std::string("\\ZoltInstaller").size();
  const std::size_t name_length = GetParam().program_path_length - fixed;
  // The first condition also catches a subtraction that wrapped around; 255 is the usual limit on
  // one path component.
  ASSERT_TRUE(GetParam().program_path_length > fixed && name_length <= 255) << "the sandbox's path does not allow it";
  const std::string folder = parent + "/" + std::string(name_length, 'q');
  // move_to renames the whole package folder, so the runner keeps its description and lands at the
  // new path.
  p_.move_to(folder);
  ASSERT_EQ(WindowsPathUtf8(p_.runner()).size(), GetParam().program_path_length);
  // The parent and the runner's folder both hold a description and a kit, so the log shows which
  // folder the runner searched.
  for (const std::string& f : {parent, folder}) {
    p_.describe({"kit"}, f);
    p_.place_setup(f + "/kit");
  }
  const auto run = p_.run({});
  if (GetParam().fits) {
    EXPECT_TRUE(ombrix_test::ended_with(run, 0));
    // The module must be the one in the runner's own folder, never the parent's.
    EXPECT_EQ(p_.record().module, WindowsPathUtf8(folder) + "\\kit\\Setup.exe");
    return;
  }
  // For 284 characters the folder name alone runs past 260, so the cut path's last backslash is
  // the parent's; the runner must refuse rather than use the parent's description.
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_FALSE(p_.record().ran);
  // The whole log is compared, including the two empty lines at its end.
  EXPECT_EQ(p_.box().log_lines(), (Lines{"main - START SESSION: OmbrixZoltInstaller",
                                         "main - Looking for OmbrixZoltInstaller.xml file",
                                         "Error - Unable to found OmbrixZoltInstaller.xml file", "main - Exit Code: -1",
                                         "main - Terminating application ", "", ""}));
}

// The longest path that fits; and a folder itself too long, so that the cut
// text's last backslash is the parent's.
INSTANTIATE_TEST_SUITE_P(Lengths, LongProgramPath,
                         ::testing::Values(LongPathCase{"LongestThatFits", 259, true},
                                           LongPathCase{"FolderLongerThanTheBuffer", 284, false}),
                         ombrix_test::case_name<LongPathCase>);

// --- the command line -------------------------------------------------------------

struct CommandLineCase {
  const char* program;
  bool ignore_processes;
};

// Not a Launcher fixture: each case builds its own Package for the program it names.
class SetupCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(SetupCommandLine, HoldsTheGeneratedFilesAndTheProcessSwitch) {
  Package p(GetParam().program);
  p.describe({"kit", GetParam().ignore_processes});
  p.place_setup(p.box().package() + "/kit");
  EXPECT_TRUE(ombrix_test::ended_with(p.run({}), 0));
  const bool install = std::string(GetParam().program) == "ZoltInstaller";
  EXPECT_EQ(p.record().command_line, setup_command_line(p, WindowsPathUtf8(p.box().package()) + "\\kit\\Setup.exe",
                                                        install, GetParam().ignore_processes));
  // Three arguments always (program, mode, deployment file), one more for the installer's override
  // file and one for the skip switch; ZoltInstaller with skip gives 5.
  EXPECT_EQ(p.record().argv.size(), (install ? 4u : 3u) + (GetParam().ignore_processes ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupCommandLine,
                         ::testing::Values(CommandLineCase{"ZoltInstaller", false},
                                           CommandLineCase{"ZoltInstaller", true},
                                           CommandLineCase{"ZoltUnInstaller", false},
                                           CommandLineCase{"ZoltUnInstaller", true}),
                         [](const auto& info) {
                           // Names such as "ZoltUnInstallerSkip", unique across the four cases.
                           return std::string(info.param.program) + (info.param.ignore_processes ? "Skip" : "");
                         });

// --- the server branch ------------------------------------------------------------

// Three shares: one open to all, one that needs admin/secret, one whose password
// is empty; the setup program lies in pkg/ on each of them.
const char kShares[] =
    "[share:\\\\fileserver\\deploy]\npath = {root}/open\n"
    "[share:\\\\secure\\deploy]\npath = {root}/secure\nuser = admin\npassword = secret\n"
    "[share:\\\\blank\\deploy]\npath = {root}/blank\nuser = admin\npassword =\n";

class ServerLauncher : public Launcher {
 protected:
  void SetUp() override {
    std::string shares = kShares;
    // Every "{root}" (6 characters) is replaced, searching again from the start after each
    // replacement.
    for (std::size_t at; (at = shares.find("{root}")) != std::string::npos;) shares.replace(at, 6, p_.box().root());
    // Maps the three shares to folders below the box root, with the user and password each one
    // requires.
    p_.box().write_profile(shares);
    p_.describe({"kit"});
    // The setup program lies in pkg on each share; the description's "kit" is not where server
    // runs find it.
    for (const char* share : {"open", "secure", "blank"}) p_.place_setup(p_.box().root() + "/" + share + "/pkg");
    // An existing folder with no Setup.exe, for the case where the connection works but no
    // installer is found.
    fs::create_directories(p_.box().root() + "/secure/empty");
  }
};

struct ServerCase {
  const char* label;
  std::string server;
  std::vector<std::string> args;
  // The expected status is 0 on success and 255, that is -1, on any failure.
  Lines lines;  // the launcher's, after kServerGiven
  int status;
};

class ServerBranch : public ServerLauncher, public ::testing::WithParamInterface<ServerCase> {};

TEST_P(ServerBranch, ReachesOrConnectsTheShare) {
  const ServerCase& c = GetParam();
  // The server option comes first, then the case's own options in their order, which matters when
  // an option repeats.
  std::vector<std::string> args{"-server=" + c.server};
  args.insert(args.end(), c.args.begin(), c.args.end());
  EXPECT_EQ(p_.run(args).exit_status, c.status);
  Lines expected{kServerGiven};
  expected.insert(expected.end(), c.lines.begin(), c.lines.end());
  EXPECT_EQ(p_.launcher_lines(), expected);
  // The setup program ran exactly when the run succeeded.
  EXPECT_EQ(p_.record().ran, c.status == 0);
  if (c.status == 0) {
    // The setup path is the server value as typed plus "\Setup.exe".
    EXPECT_EQ(p_.record().command_line, setup_command_line(p_, c.server + "\\Setup.exe", true, false));
  }
  // No line carries the server value, the user name, the password or a path.
  for (const auto& line : p_.box().log_lines()) {
    // "\\\\" is two backslashes, the start of any UNC path; "Setup.exe" and "--mode" exclude the
    // setup command line; both cases of the user name are checked.
    for (const char* secret : {"\\\\", "admin", "ADMIN", "secret", "wrong", "Setup.exe", "--mode"}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
}

const std::string kConnectionFailed = "Connection to server unsuccessful. Exiting...";

// The open share succeeds despite a wrong password, ADMIN connects where the share's user is
// admin, the last repeated option wins, and the blank share connects with no password option given
// at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerBranch,
    ::testing::Values(
        ServerCase{"OpenShareIgnoresUserAndPassword", "\\\\fileserver\\deploy\\pkg", {"-user=admin", "-password=wrong"},
                   {kInvoking}, 0},
        ServerCase{"RightUserAndPassword", "\\\\secure\\deploy\\pkg", {"-user=ADMIN", "-password=secret"},
                   {kNotAccessed, kConnecting, "Connection return code :  0", kInvoking}, 0},
        ServerCase{"RepeatedOptionsKeepTheLastValue", "\\\\secure\\deploy\\pkg",
                   {"-user=nobody", "-password=wrong", "-user=admin", "-password=secret"},
                   {kNotAccessed, kConnecting, "Connection return code :  0", kInvoking}, 0},
        ServerCase{"WrongPassword", "\\\\secure\\deploy\\pkg", {"-user=admin", "-password=wrong"},
                   {kNotAccessed, kConnecting, "Connection return code :  1326", kConnectionFailed}, 255},
        ServerCase{"NoUserName", "\\\\secure\\deploy\\pkg", {"-password=secret"},
                   {kNotAccessed, "Server Location could not be connected. No username specified. Exiting..."}, 255},
        ServerCase{"EmptyPasswordPassedAsSuch", "\\\\blank\\deploy\\pkg", {"-user=admin"},
                   {kNotAccessed, kConnecting, "Connection return code :  0", kInvoking}, 0},
        ServerCase{"UnknownServer", "\\\\nowhere\\deploy\\pkg", {"-user=admin", "-password=secret"},
                   {kNotAccessed, kConnecting, "Connection return code :  53", kConnectionFailed}, 255},
        ServerCase{"UnknownShare", "\\\\secure\\other\\pkg", {"-user=admin", "-password=secret"},
                   {kNotAccessed, kConnecting, "Connection return code :  67", kConnectionFailed}, 255},
        ServerCase{"NoSetupProgramOnTheShare", "\\\\secure\\deploy\\empty", {"-user=admin", "-password=secret"},
                   {kNotAccessed, kConnecting, "Connection return code :  0",
                    "Installer not found on specified server path."},
                   255},
        // ".." takes away the component with a character that Windows forbids
        // in names; the value is refused before the share is tried.
        ServerCase{"QuoteHiddenByDotDot", "\\\\fileserver\\deploy\\pkg\\a\" \"b\\..", {},
                   {"Installer not found on specified server path."}, 255},
        ServerCase{"ColonBeyondTheServerMakesNoConnection", "\\\\secure\\deploy\\pkg\\a:b\\..",
                   {"-user=admin", "-password=secret"}, {"Installer not found on specified server path."}, 255}),
    ombrix_test::case_name<ServerCase>);

// Connects with credentials once, then runs again with none.
TEST_F(ServerLauncher, TheConnectionLastsForALaterRun) {
  EXPECT_TRUE(
      ombrix_test::ended_with(p_.run({"-server=\\\\secure\\deploy\\pkg", "-user=admin", "-password=secret"}), 0));
  // Removing the log leaves only the second run's lines for launcher_lines.
  fs::remove(p_.box().log_path());
  EXPECT_TRUE(ombrix_test::ended_with(p_.run({"-server=\\\\secure\\deploy\\pkg"}), 0));
  // The second run reaches the share at once: no access failure and no connection attempt are
  // logged.
  EXPECT_EQ(p_.launcher_lines(), (Lines{kServerGiven, kInvoking}));
}

// --- the installation-image clean-up -----------------------------------------------

const char* const kImageEntries[] = {"payloads", "extensions", "resources", "redist"};
// With the four folders and Setup.exe these make the seven entries the clean-up deletes.
const char* const kImageFiles[] = {"WinBootstrapper.msi", "WinBootstrapper1.cab"};

// An installer folder with the whole image and two entries of its own.
void lay_out_image(const std::string& folder) {
  // Each image folder gets a nested subfolder and file, so the deletion must be recursive.
  for (const char* entry : kImageEntries) {
    fs::create_directories(folder + "/" + entry + "/sub");
    ombrix_test::write_file(folder + "/" + entry + "/sub/data.bin", "x");
  }
  for (const char* file : kImageFiles) ombrix_test::write_file(folder + "/" + file, "x");
  ombrix_test::write_file(folder + "/keep.txt", "x");
  // keep.txt and other are not image entries and must survive; with Setup.exe the folder holds
  // nine entries.
  fs::create_directories(folder + "/other");
}

// Each clean-up command logs kDeleting, then its own line; seven 0 codes give 3 + 14 lines.
Lines cleanup_lines(const Lines& exit_lines) {
  Lines lines{kFromDescription, kInvoking, kCleanUp};
  for (const auto& line : exit_lines) {
    lines.push_back(kDeleting);
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> entries_of(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Sorted by byte value, so names starting with capitals come before lower-case ones, as in the
  // expected lists.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Launcher, CleanUpRemovesTheSevenEntriesAndKeepsTheRest) {
  const std::string kit = p_.box().package() + "/kit";
  p_.describe({"kit", false, true});
  p_.place_setup(kit);
  lay_out_image(kit);
  EXPECT_TRUE(ombrix_test::ended_with(p_.run({}), 0));
  // Seven commands, each ending with code 0.
  EXPECT_EQ(p_.launcher_lines(), cleanup_lines(Lines(7, "Delete process exit code :  0")));
  // Only the two foreign entries remain; Setup.exe went with the image.
  EXPECT_EQ(entries_of(kit), (std::vector<std::string>{"keep.txt", "other"}));
  // No log line names the kit folder or the command interpreter.
  for (const auto& line : p_.box().log_lines()) {
    EXPECT_EQ(line.find("kit"), std::string::npos) << line;
    EXPECT_EQ(line.find("cmd"), std::string::npos) << line;
  }
}

TEST_F(Launcher, CleanUpOfMissingEntriesLogsTheInterpretersCodesAndSucceeds) {
  p_.describe({"kit", false, true});
  p_.place_setup(p_.box().package() + "/kit");
  EXPECT_TRUE(ombrix_test::ended_with(p_.run({}), 0));
  const std::string failed = "Could not complete the delete command";
  const std::string rd_missing = "Delete process exit code :  2";
  const std::string del_ends = "Delete process exit code :  0";
  Lines expected{kFromDescription, kInvoking, kCleanUp};
  // The four rd commands come first and fail with 2 on absent folders, each adding a failure line;
  // the three del commands end with 0 regardless.
  for (const auto& tail : {Lines{rd_missing, failed}, Lines{rd_missing, failed}, Lines{rd_missing, failed},
                           Lines{rd_missing, failed}, Lines{del_ends}, Lines{del_ends}, Lines{del_ends}}) {
    expected.push_back(kDeleting);
    expected.insert(expected.end(), tail.begin(), tail.end());
  }
  EXPECT_EQ(p_.launcher_lines(), expected);
  // Failed clean-up commands do not turn the run into a failure.
  EXPECT_TRUE(has_line(p_.box().log_lines(), "Install - Installation successfull"));
}

// With an empty installer location the targets hold a doubled backslash; the
// setup program is shown and the clean-up commands are hidden.
TEST_F(Launcher, CleanUpCommandsAreHiddenAndNameTheirTargetsInQuotes) {
  p_.describe({"", false, true});
  p_.place_setup(p_.box().package());
  lay_out_image(p_.box().package());
  EXPECT_TRUE(ombrix_test::ended_with(p_.run({}), 0));
  const std::string trace = ombrix_test::read_file(p_.box().trace_path());
  // The folder plus a backslash, to which each command adds "\name", giving the doubled backslash.
  const std::string folder = package_windows() + "\\";
  EXPECT_NE(trace.find("process started: show=SW_SHOWNORMAL command line=\"" + folder + "\\Setup.exe\" --mode=Silent"),
            std::string::npos)
      << trace;
  // Four of the seven commands are checked; each must end right after its closing quote, so
  // nothing follows the quoted target.
  for (const std::string& command : {"rd /Q /S \"" + folder + "\\payloads\"", "rd /Q /S \"" + folder + "\\redist\"",
                                    "del \"" + folder + "\\setup.exe\"", "del \"" + folder + "\\WinBootstrapper1.cab\""}) {
    EXPECT_NE(trace.find("process started: show=SW_HIDE command line=cmd /C " + command + "\n"), std::string::npos)
        << command;
  }
  // The description and the runner stay; Setup.exe and the image are gone.
  EXPECT_EQ(entries_of(p_.box().package()),
            (std::vector<std::string>{"OmbrixZoltInstaller.xml", "ZoltInstaller", "keep.txt", "other"}));
}

// A location whose quotes ".." components hide: resolved, it is the package's
// kit\Setup.exe; as text in the clean-up's command line, its first quote ends
// the quoted target, and rd is given the victim's folder as well.
TEST_F(Launcher, ALocationWithAHiddenQuoteStartsNothingAndDeletesNothing) {
  const std::string kit = p_.box().package() + "/kit";
  const std::string victim = p_.box().root() + "/Users/victim/Documents";
  p_.place_setup(kit);
  lay_out_image(kit);
  fs::create_directories(victim);
  ombrix_test::write_file(victim + "/letter.txt", "kept");
  const std::string victim_windows = WindowsPathUtf8(victim);
  // One ".." for the component holding the first quote, one for each folder of the victim's path.
  std::string climb = "\\..";
  // Adds one ".." for each backslash of the victim's path, on top of the first.
  for (const char c : victim_windows) climb += c == '\\' ? "\\.." : "";
  // The components after kit number one plus the victim path's backslashes, which the climb
  // matches, so the path resolves to kit.
  p_.describe({"kit\\Setup.exe\" \"" + victim_windows + "\" \"x" + climb, false, true});
  // The location is refused for its quotes before anything is started or deleted.
  EXPECT_EQ(p_.run({}).exit_status, 255);
  EXPECT_EQ(p_.launcher_lines(), (Lines{kFromDescription, kNoInstaller}));
  expect_failed_installation(p_);
  EXPECT_FALSE(p_.record().ran);
  EXPECT_EQ(ombrix_test::read_file(victim + "/letter.txt"), "kept");
  // Nothing in the kit was touched: all nine entries remain.
  EXPECT_EQ(entries_of(kit).size(), 9u);
}

TEST_F(Launcher, NoCleanUpAfterANonZeroExitCode) {
  const std::string kit = p_.box().package() + "/kit";
  p_.describe({"kit", false, true});
  p_.place_setup(kit);
  lay_out_image(kit);
  // The setup program's code 3 becomes the run's, and no clean-up line follows.
  EXPECT_EQ(p_.run({}, "3").exit_status, 3);
  EXPECT_EQ(p_.launcher_lines(), (Lines{kFromDescription, kInvoking}));
  EXPECT_EQ(entries_of(kit).size(), 9u);
}

TEST_F(ServerLauncher, NoCleanUpOfANetworkInstallerFolder) {
  p_.describe({"kit", false, true});
  lay_out_image(p_.box().root() + "/open/pkg");
  EXPECT_TRUE(ombrix_test::ended_with(p_.run({"-server=\\\\fileserver\\deploy\\pkg"}), 0));
  EXPECT_EQ(p_.launcher_lines(),
            (Lines{kServerGiven, kInvoking, kCleanUp,
                   "Installer path seems to be on network, not proceeding to delete the installer"}));
  // The share's folder keeps all nine entries.
  EXPECT_EQ(entries_of(p_.box().root() + "/open/pkg").size(), 9u);
}

TEST_F(Launcher, CleanUpCommandsThatCannotStartLeaveTheResultAtZero) {
  fs::create_directories(p_.box().root() + "/no-cmd");
  // The profile's system entry names an empty folder, so the clean-up commands cannot start.
  p_.box().write_profile("system = " + p_.box().root() + "/no-cmd\n");
  p_.describe({"kit", false, true});
  p_.place_setup(p_.box().package() + "/kit");
  EXPECT_TRUE(ombrix_test::ended_with(p_.run({}), 0));
  // Each of the seven commands logs a start failure, and the run still ends with 0.
  EXPECT_EQ(p_.launcher_lines(), cleanup_lines(Lines(7, "New process creation for deletion failed")));
}

}  // namespace
