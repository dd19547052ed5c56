// The description reader, run as a user runs the install runner: a description
// beside the program, a machine profile per test, the log lines the reading
// writes, and the generated files in the temporary folder byte for byte.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>

#include "case_name.h"

#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "description.h"
#include "sandbox.h"
#include "windows_path.h"

namespace {

using ombrix_test::Description;
using ombrix_test::EmptyDeployment;
using ombrix_test::Info;
using ombrix_test::RunResult;
using ombrix_test::Sandbox;
using Lines = std::vector<std::string>;

const std::string kHeader = "<?xml version='1.0' encoding='utf-8'?>\n";

using ombrix_test::case_name;
using ::operator<<;  // cases print by their label

// The library's pretty-printed serialisation of an element: a line feed first,
// a blank line around the children of the top element.
std::string DeploymentWithProperty(const std::string& name, const std::string& text) {
  return kHeader + "\n<Deployment>\n\n  <Properties>\n    <Property name=\"" + name + "\">" + text +
         "</Property>\n  </Properties>\n\n</Deployment>";
}

struct Machine {
  bool wow64 = true;
  std::string program_files = "C:\\Program Files (x86)";
  std::string windows = "C:\\Windows";
  std::string system_keys;  // more [system] keys
  std::string sections;     // more sections after [drives]
};

const Lines kReadingSucceeded{"XML - XML parsing successful"};

class Reader : public ::testing::Test {
 protected:
  // Runs the program on the description under the machine; "-nodelete" keeps
  // the generated files for the test.
  RunResult run(const std::string& description, const Machine& machine = {},
                const std::vector<std::string>& args = {"-nodelete"}, const char* program = "ZoltInstaller") {
    // Drives C and D are mapped to the folders "c" and "d" under the sandbox root; any other
    // letter, such as Q in kUnmappedProgramFiles, has no mapping. The profile is rewritten on
    // every call, so a test that runs twice gets the later machine.
    box_.write_profile("wow64 = " + std::string(machine.wow64 ? "true" : "false") +
                       "\nprogram_files = " + machine.program_files + "\nwindows = " + machine.windows + "\n" +
                       machine.system_keys + "[drives]\nC = " + box_.root() + "/c\nD = " + box_.root() + "/d\n" +
                       machine.sections);
    // Any program name other than "ZoltInstaller" is treated as the removal build, whose
    // description is OmbrixZoltUninstaller.xml. FailedRun only holds the installer session's
    // lines, so it does not fit removal runs.
    const std::string session = program == std::string("ZoltInstaller") ? "OmbrixZoltInstaller" : "OmbrixZoltUninstaller";
    // The description goes beside the copied program under the session's name, which is the file
    // the log reports looking for.
    ombrix_test::write_file(box_.package() + "/" + session + ".xml", description);
    // Each test that calls run() therefore also checks that the reading neither timed out nor
    // ended by a signal; NotAFile relies on the timeout check to catch a reading that waits.
    const RunResult r = box_.run(box_.copy_program(program, box_.package()), args, {}, 60);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    return r;
  }

  // The lines between "Processing xml file" and the entry body's verdict on the
  // reading, that verdict included.
  Lines reader_lines() const {
    // The whole log of the run, read from the sandbox after the program has ended.
    const Lines lines = box_.log_lines();
    Lines out;
    bool inside = false;
    for (const auto& line : lines) {
      if (inside) out.push_back(line);
      // The start line itself is never kept: it is pushed only on the next iteration, and by then
      // it is behind. With no start line the result is empty.
      if (line == "XML - Processing xml file") inside = true;
      // The verdict line was already pushed before this test, so it ends the result. With no
      // verdict, every line after the start line is returned.
      if (inside && (line == "XML - XML parsing successful" || line == "Error - XML parsing failed")) break;
    }
    return out;
  }

  // The whole log of a failed reading run with "-nodelete".
  static Lines FailedRun(const Lines& reader) {
    // These four lines always come before the reading. The expected reading lines follow them,
    // then the verdict, the exit code, the termination line and two empty lines.
    Lines lines{"main - START SESSION: OmbrixZoltInstaller", "main - Looking for OmbrixZoltInstaller.xml file",
                "main - Found OmbrixZoltInstaller.xml file", "XML - Processing xml file"};
    lines.insert(lines.end(), reader.begin(), reader.end());
    // The log's "-1" shows as exit status 255 in RunResult, which is why failing tests check 255.
    lines.insert(lines.end(), {"Error - XML parsing failed", "main - Exit Code: -1", "main - Terminating application ",
                               "", ""});
    return lines;
  }

  // Generated files land in the sandbox's temporary folder; reading them whole lets the tests
  // compare them byte for byte.
  std::string generated(const std::string& name) const { return ombrix_test::read_file(box_.temp() + "/" + name); }
  bool generated_exists(const std::string& name) const { return ombrix_test::file_exists(box_.temp() + "/" + name); }

  Sandbox box_;
};

// first is taken by value, so nested calls such as Then(Then(k64, kBothWritten),
// kReadingSucceeded) leave the constants unchanged.
Lines Then(Lines first, const Lines& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The reader logs these two lines after accepting the target system, before it looks for a
// DeploymentInfo entry.
const Lines k64{"XML - Correct target OS detected", "XML - 64 bit machine found"};
const Lines k32{"XML - Correct target OS detected", "XML - 32 bit machine found"};
// Both files, in this order: deployment.xml is always written before the override file is
// attempted.
const Lines kBothWritten{"XML - Created deployment.xml file", "XML - Created application.xml.override file"};

// ---- The choice of the DeploymentInfo element ----

struct ChoiceCase {
  const char* label;
  Machine machine;
  // Each pair becomes one DeploymentInfo entry, in order. The id goes into an empty Deployment, so
  // the written file shows which entry was taken.
  std::vector<std::pair<std::string, std::string>> infos;  // processorFamily, id of its Deployment
  // When empty, the run must fail and write no deployment.xml.
  std::string chosen;                                       // empty: none is taken
};

class Choice : public Reader, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(Choice, TakesTheFirstElementForThisMachine) {
  Description d;
  // The default entries are dropped, so the description holds only this case's entries.
  d.infos.clear();
  for (const auto& [family, id] : GetParam().infos) d.infos += Info(family, EmptyDeployment(id));
  const RunResult r = run(d.text(), GetParam().machine);
  // kOld32Machine sets wow64 to true but adds a system key, and the expected log for it is the
  // 32-bit one. Any non-empty system_keys selects k32 here.
  const Lines& machine = GetParam().machine.wow64 && GetParam().machine.system_keys.empty() ? k64 : k32;
  if (GetParam().chosen.empty()) {
    EXPECT_EQ(r.exit_status, 255);
    // When no entry fits, the only reading line after the machine lines is the "Unable to create"
    // error.
    EXPECT_EQ(box_.log_lines(), FailedRun(Then(machine, {"XML - Unable to create deployment.xml file"})));
    EXPECT_FALSE(generated_exists("deployment.xml"));
  } else {
    EXPECT_EQ(reader_lines(), Then(Then(machine, kBothWritten), kReadingSucceeded));
    // Example: SixtyFourTakesX64 lists "All" with id a and "x64" with id b. The 64-bit machine
    // skips All, so the file is the header, a line feed and EmptyDeployment("b").
    EXPECT_EQ(generated("deployment.xml"), kHeader + "\n" + EmptyDeployment(GetParam().chosen));
  }
}

const Machine k64Machine{};
// A machine whose profile says "wow64 = false"; its other values are the defaults.
const Machine k32Machine{false, "C:\\Program Files (x86)", "C:\\Windows", "", ""};
// Keeps "wow64 = true" but adds "iswow64process = false" under [system]; the case
// WindowsWithoutIsWow64ProcessIs32Bit expects the 32-bit choice for it.
const Machine kOld32Machine{true, "C:\\Program Files (x86)", "C:\\Windows", "iswow64process = false\n", ""};

// Worked cases: a 32-bit machine takes a lone "x64" entry but refuses two of them when no "All" is
// present. Families are compared ignoring case ("X64", "ALL"). "ia64" and an empty family match
// nothing on a 64-bit machine.
INSTANTIATE_TEST_SUITE_P(
    Machines, Choice,
    ::testing::Values(ChoiceCase{"SixtyFourTakesX64", k64Machine, {{"All", "a"}, {"x64", "b"}}, "b"},
                      ChoiceCase{"SixtyFourNeverTakesAll", k64Machine, {{"All", "a"}}, ""},
                      ChoiceCase{"SixtyFourTakesX64InCapitals", k64Machine, {{"X64", "a"}}, "a"},
                      ChoiceCase{"SixtyFourTakesTheFirstOfTwo", k64Machine, {{"x64", "a"}, {"x64", "b"}}, "a"},
                      ChoiceCase{"SixtyFourKnowsNoOtherFamily", k64Machine, {{"ia64", "a"}, {"", "b"}}, ""},
                      ChoiceCase{"ThirtyTwoTakesAll", k32Machine, {{"x64", "a"}, {"All", "b"}}, "b"},
                      ChoiceCase{"ThirtyTwoTakesAllInCapitals", k32Machine, {{"ALL", "a"}}, "a"},
                      ChoiceCase{"ThirtyTwoTakesALoneX64", k32Machine, {{"x64", "a"}}, "a"},
                      ChoiceCase{"ThirtyTwoRefusesTwoX64", k32Machine, {{"x64", "a"}, {"x64", "b"}}, ""},
                      ChoiceCase{"WindowsWithoutIsWow64ProcessIs32Bit", kOld32Machine, {{"x64", "a"}, {"All", "b"}},
                                 "b"}),
    case_name<ChoiceCase>);

// ---- The target operating system ----

struct TargetCase {
  const char* label;
  // The whole TargetOS element, not just its text, so the Empty case can use a self-closing
  // element.
  std::string target;
  bool accepted;
};

class TargetOs : public Reader, public ::testing::WithParamInterface<TargetCase> {};

// Accepted targets give the usual 64-bit reading; refused ones end after a single error line,
// before any machine line.
TEST_P(TargetOs, MustReadWindowsIgnoringCaseAndNothingElse) {
  Description d;
  d.target = GetParam().target;
  run(d.text());
  if (GetParam().accepted) {
    EXPECT_EQ(reader_lines(), Then(Then(k64, kBothWritten), kReadingSucceeded));
  } else {
    EXPECT_EQ(box_.log_lines(), FailedRun({"Error - Wrong target OS detected"}));
  }
}

// Comments inside the element are dropped before comparison, so "Win<!-- ten -->dows" is accepted.
// Blanks or line feeds around the word are kept, so those cases are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, TargetOs,
    ::testing::Values(TargetCase{"SmallLetters", "<TargetOS>windows</TargetOS>", true},
                      TargetCase{"Capitals", "<TargetOS>WINDOWS</TargetOS>", true},
                      TargetCase{"MixedCase", "<TargetOS>wInDoWs</TargetOS>", true},
                      TargetCase{"CommentsAreNoText", "<TargetOS>Win<!-- ten -->dows</TargetOS>", true},
                      TargetCase{"BlankBefore", "<TargetOS> Windows</TargetOS>", false},
                      TargetCase{"LineFeedsAround", "<TargetOS>\nWindows\n</TargetOS>", false},
                      TargetCase{"AnotherSystem", "<TargetOS>Linux</TargetOS>", false},
                      TargetCase{"MoreWords", "<TargetOS>Windows 10</TargetOS>", false},
                      TargetCase{"Empty", "<TargetOS/>", false}),
    case_name<TargetCase>);

// ---- Missing parts of the format ----

struct MissingCase {
  const char* label;
  // Edits a default description to remove or replace the part under test.
  void (*change)(Description&);
  Lines reader;
  // True only where the missing part is looked up after deployment.xml was written; "-nodelete"
  // keeps that file for the check.
  bool deployment_written;
};

class MissingPart : public Reader, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingPart, EndsTheReadingWithItsOwnLine) {
  Description d;
  // The change runs before text(), so it shapes the exact description the program reads.
  GetParam().change(d);
  const RunResult r = run(d.text());
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(box_.log_lines(), FailedRun(GetParam().reader));
  EXPECT_EQ(generated_exists("deployment.xml"), GetParam().deployment_written);
  // The override file is never written by any of these failed readings.
  EXPECT_FALSE(generated_exists("application.xml.override"));
}

// Cases follow the order in which the reader looks parts up: location and target before the
// machine lines, then DeploymentInfo and Deployment, then Overrides and Configuration after
// deployment.xml exists.
INSTANTIATE_TEST_SUITE_P(
    Parts, MissingPart,
    ::testing::Values(
        MissingCase{"InstallerLocation", [](Description& d) { d.location.clear(); },
                    {"Error - Error in getting installer location"}, false},
        MissingCase{"TargetOS", [](Description& d) { d.target.clear(); }, {"Error - Error in getting TargetOS node"},
                    false},
        MissingCase{"DeploymentInfo", [](Description& d) { d.infos.clear(); },
                    Then(k64, {"Error - Error in getting deployment info node"}), false},
        // The first fitting entry is taken even though it has no Deployment.
        MissingCase{"DeploymentInTheChosenEntry",
                    [](Description& d) { d.infos = Info("x64", "<Other/>") + Info("x64", EmptyDeployment("b")); },
                    Then(k64, {"Error - Error in getting deployment node"}), false},
        MissingCase{"Overrides", [](Description& d) { d.overrides.clear(); },
                    Then(k64, {"XML - Created deployment.xml file", "Error - Error in getting Overrides node"}), true},
        MissingCase{"Configuration", [](Description& d) { d.overrides = "<Overrides><Other/></Overrides>"; },
                    Then(k64, {"XML - Created deployment.xml file", "Error - Error in getting configuration node"}),
                    true},
        // The first Overrides in document order counts, wherever it stands.
        MissingCase{"ConfigurationInTheFirstOverrides",
                    [](Description& d) { d.infos = Info("x64", EmptyDeployment("x64") + "<Overrides/>"); },
                    Then(k64, {"XML - Created deployment.xml file", "Error - Error in getting configuration node"}),
                    true},
        MissingCase{"OnlyTheDocumentElement",
                    [](Description& d) { d = Description{"", "", "", ""}; },
                    {"Error - Error in getting installer location"}, false}),
    case_name<MissingCase>);

// Same failure as the Overrides case of MissingPart, but without "-nodelete", so the entry body's
// clean-up runs after the failed reading.
TEST_F(Reader, WithoutNoDeleteTheEntryDeletesTheDeploymentFileOfAFailedReading) {
  Description d;
  d.overrides.clear();
  // An empty argument list drops "-nodelete".
  const RunResult r = run(d.text(), {}, {});
  EXPECT_EQ(r.exit_status, 255);
  // The override file was never written, so its deletion is logged as failed while the deployment
  // file's deletion succeeds.
  const Lines tail{"Error - XML parsing failed", "CleanUp - Deleted deployment file",
                   "Error - Unable to deleted override file", "main - Exit Code: -1"};
  const Lines lines = box_.log_lines();
  const Lines expected_reader = Then(k64, {"XML - Created deployment.xml file", "Error - Error in getting Overrides node"});
  // The four lines before the reading, the reading, the tail, and three lines at the end. The last
  // three and any lines in between are fixed only by this count and are not compared.
  ASSERT_EQ(lines.size(), 4 + expected_reader.size() + tail.size() + 3);
  // The reading lines start at index 4, right after the session's opening lines.
  EXPECT_EQ(Lines(lines.begin() + 4, lines.begin() + 4 + expected_reader.size()), expected_reader);
  // The tail must sit just before the last three lines.
  EXPECT_EQ(Lines(lines.end() - 3 - tail.size(), lines.end() - 3), tail);
  EXPECT_FALSE(generated_exists("deployment.xml"));
}

// ---- INSTALLDIR folder tokens ----

struct InstallDirCase {
  const char* label;
  Machine machine;
  // The Property's name attribute; only "INSTALLDIR", in capitals, is rewritten.
  std::string name;
  std::string text;
  // The text expected in the written Property, compared through DeploymentWithProperty.
  std::string written;
};

class InstallDir : public Reader, public ::testing::WithParamInterface<InstallDirCase> {};

TEST_P(InstallDir, RewritesTheTokenAtTheStartOnly) {
  Description d;
  // The name and text are inserted raw, so a case can put markup or odd text there.
  d.infos = Info("x64", "<Deployment><Properties><Property name=\"" + GetParam().name + "\">" + GetParam().text +
                            "</Property></Properties></Deployment>");
  // A lone "x64" entry serves the 32-bit machines too.
  run(d.text(), GetParam().machine);
  // Rewritten or not, the Property comes back in the library's pretty-printed layout.
  EXPECT_EQ(generated("deployment.xml"), DeploymentWithProperty(GetParam().name, GetParam().written));
}

// " (x86)\" is seven characters, so "C:\Program Files (x86)\" loses them and gives "C:\Program
// Files", the same result as the default folder, which loses the six characters of " (x86)".
const Machine kEndsInBackslash{true, "C:\\Program Files (x86)\\", "C:\\Windows", "", ""};
// On a 32-bit machine the folder is used as given: "D:\Programme" plus "\App".
const Machine k32Programme{false, "D:\\Programme", "C:\\Windows", "", ""};
// SysDrive is expected to be the drive of the Windows folder, "E:" here, and not drive C.
const Machine kWinNt{true, "C:\\Program Files (x86)", "E:\\WinNT", "", ""};
// "C:\P" has four characters, fewer than the six that would be cut, so the token is left as it is.
const Machine kShortProgramFiles{true, "C:\\P", "C:\\Windows", "", ""};
// Drive Q has no mapping in the profile, so the folder cannot be made and the text stays
// unchanged.
const Machine kUnmappedProgramFiles{true, "Q:\\Program Files (x86)", "C:\\Windows", "", ""};
// "E:\" is 3 characters and the name is 250, so 253 are used. "\abcde" adds 6 and just fits in the
// 7 left; "\abcdef" adds 7 and is left unrewritten.
const std::string kLongName(250, 'n');  // "E:\" and this leave 7 characters of a path buffer

// A token is rewritten only when it starts the text, is spelled with exactly these capitals, and
// sits in a property named INSTALLDIR in capitals.
INSTANTIATE_TEST_SUITE_P(
    Tokens, InstallDir,
    ::testing::Values(
        InstallDirCase{"ProgramFilesOn64CutsX86", k64Machine, "INSTALLDIR", "[ProgramFiles]\\App", "C:\\Program Files\\App"},
        InstallDirCase{"ProgramFilesEndingInABackslashCutsSeven", kEndsInBackslash, "INSTALLDIR", "[ProgramFiles]\\App",
                       "C:\\Program Files\\App"},
        InstallDirCase{"ProgramFilesOn32IsNotCut", k32Programme, "INSTALLDIR", "[ProgramFiles]\\App", "D:\\Programme\\App"},
        InstallDirCase{"OmbrixProgramFiles", k64Machine, "INSTALLDIR", "[OmbrixProgramFiles]\\Suite",
                       "C:\\Program Files\\Ombrix\\Suite"},
        InstallDirCase{"OmbrixProgramFilesOn32", k32Programme, "INSTALLDIR", "[OmbrixProgramFiles]\\Suite",
                       "D:\\Programme\\Ombrix\\Suite"},
        InstallDirCase{"SysDriveIsTheWindowsDrive", kWinNt, "INSTALLDIR", "[SysDrive]\\Data", "E:\\Data"},
        InstallDirCase{"ProgramFilesAlone", k64Machine, "INSTALLDIR", "[ProgramFiles]", "C:\\Program Files"},
        InstallDirCase{"OmbrixProgramFilesAlone", k64Machine, "INSTALLDIR", "[OmbrixProgramFiles]",
                       "C:\\Program Files\\Ombrix"},
        InstallDirCase{"SysDriveAlone", kWinNt, "INSTALLDIR", "[SysDrive]", "E:"},
        InstallDirCase{"TextOutsideTheBasicPlane", k64Machine, "INSTALLDIR", "[ProgramFiles]\\Caf\xc3\xa9 \xf0\x9d\x84\x9e",
                       "C:\\Program Files\\Caf\xc3\xa9 \xf0\x9d\x84\x9e"},
        InstallDirCase{"TokenNotAtTheStart", k64Machine, "INSTALLDIR", "X[ProgramFiles]\\App", "X[ProgramFiles]\\App"},
        InstallDirCase{"BlankBeforeTheToken", kWinNt, "INSTALLDIR", " [SysDrive]\\Data", " [SysDrive]\\Data"},
        InstallDirCase{"TokenInSmallLetters", k64Machine, "INSTALLDIR", "[programfiles]\\App", "[programfiles]\\App"},
        InstallDirCase{"NameInSmallLetters", k64Machine, "installdir", "[ProgramFiles]\\App", "[ProgramFiles]\\App"},
        InstallDirCase{"AnotherProperty", k64Machine, "TARGETDIR", "[ProgramFiles]\\App", "[ProgramFiles]\\App"},
        // Left as they are: a folder shorter than the cut, one that cannot be
        // had, and a result longer than a path buffer.
        InstallDirCase{"ProgramFilesShorterThanTheCut", kShortProgramFiles, "INSTALLDIR", "[ProgramFiles]\\App",
                       "[ProgramFiles]\\App"},
        InstallDirCase{"ProgramFilesThatCannotBeCreated", kUnmappedProgramFiles, "INSTALLDIR", "[ProgramFiles]\\App",
                       "[ProgramFiles]\\App"},
        InstallDirCase{"ResultLongerThanAPath", kWinNt, "INSTALLDIR", "[SysDrive]\\" + kLongName + "\\abcdef",
                       "[SysDrive]\\" + kLongName + "\\abcdef"},
        InstallDirCase{"ResultThatJustFits", kWinNt, "INSTALLDIR", "[SysDrive]\\" + kLongName + "\\abcde",
                       "E:\\" + kLongName + "\\abcde"}),
    case_name<InstallDirCase>);

// On the 64-bit machine the "All" entry is skipped, so Zero is never written. Within the x64
// Deployment every INSTALLDIR of the first Properties is rewritten, including One nested in Group;
// Three, in the second Properties, keeps its token.
TEST_F(Reader, OnlyTheFirstPropertiesOfTheChosenDeploymentIsRewritten) {
  Description d;
  d.infos = Info("All", "<Deployment><Properties><Property name=\"INSTALLDIR\">[SysDrive]\\Zero</Property>"
                        "</Properties></Deployment>") +
            Info("x64", "<Deployment><Properties><Group><Property name=\"INSTALLDIR\">[SysDrive]\\One</Property>"
                        "</Group><Property name=\"INSTALLDIR\">[SysDrive]\\Two</Property></Properties><Properties>"
                        "<Property name=\"INSTALLDIR\">[SysDrive]\\Three</Property></Properties></Deployment>");
  run(d.text());
  EXPECT_EQ(generated("deployment.xml"),
            kHeader +
                "\n<Deployment>\n\n  <Properties>\n    <Group>\n      <Property name=\"INSTALLDIR\">C:\\One</Property>\n"
                "    </Group>\n    <Property name=\"INSTALLDIR\">C:\\Two</Property>\n  </Properties>\n\n"
                "  <Properties>\n    <Property name=\"INSTALLDIR\">[SysDrive]\\Three</Property>\n  </Properties>\n\n"
                "</Deployment>");
}

// The default machine's Program Files is "C:\Program Files (x86)", which maps to "c/Program Files
// (x86)" under the sandbox root.
TEST_F(Reader, TheProgramFilesFolderIsCreatedWhenMissing) {
  Description d;
  d.infos = Info("x64", "<Deployment><Properties><Property name=\"INSTALLDIR\">[ProgramFiles]\\App</Property>"
                        "</Properties></Deployment>");
  // A fresh sandbox must not already have the folder, or the test would prove nothing.
  ASSERT_FALSE(ombrix_test::file_exists(box_.root() + "/c/Program Files (x86)"));
  run(d.text());
  // Rewriting "[ProgramFiles]" is expected to create the folder as it is named in the profile,
  // suffix included, even though the written text drops the suffix.
  EXPECT_TRUE(ombrix_test::file_exists(box_.root() + "/c/Program Files (x86)"));
}

// ---- The generated files ----

TEST_F(Reader, EachGeneratedFileIsTheHeaderThenOneElementInUtf8) {
  Description d;
  // "&amp;" is an escape in the description. It must appear escaped again in the output, since the
  // written file has to stay well-formed.
  d.overrides = "<Overrides><Configuration name=\"Caf\xc3\xa9\"><Value>\xf0\x9d\x84\x9e &amp; \xc3\xa9</Value>"
                "</Configuration></Overrides>";
  run(d.text());
  // The default description's Deployment is empty, so it is written self-closed, with no line feed
  // after it.
  EXPECT_EQ(generated("deployment.xml"), kHeader + "\n<Deployment id=\"x64\"/>");
  // The Configuration element, not Overrides, becomes the document element of the override file,
  // with a blank line around its child.
  EXPECT_EQ(generated("application.xml.override"),
            kHeader + "\n<Configuration name=\"Caf\xc3\xa9\">\n\n  <Value>\xf0\x9d\x84\x9e &amp; \xc3\xa9</Value>\n\n"
                      "</Configuration>");
}

// A generated file read back with the XML library, as the program it is
// written for reads it: no DTD, so that an entity reference in it is an error.
class ReadBack {
 public:
  // Parsing happens in the constructor, so error() and text() only report what was found.
  explicit ReadBack(const std::string& path) {
    // HandlerBase's fatalError throws the SAXParseException caught below; without this handler,
    // errors would not be turned into that exception.
    parser_.setErrorHandler(&errors_);  // a fatal error throws
    try {
      parser_.parse(path.c_str());
    } catch (const xercesc::SAXParseException& e) {
      // Only the message is kept, converted to UTF-8 so tests can compare it with a std::string.
      error_ = Utf8(e.getMessage());
    }
    // Read even after a failure; text() checks for null, which covers a parse that produced no
    // document.
    document_ = parser_.getDocument();
  }
  // Empty when the file is a well-formed document.
  const std::string& error() const { return error_; }
  // The text of the first element of the name, or of its attribute when one is named.
  std::string text(const char* element, const char* attribute = nullptr) const {
    if (document_ == nullptr) return "no document";
    const auto* found =
        static_cast<const xercesc::DOMElement*>(document_->getElementsByTagName(Xml(element).str())->item(0));
    if (found == nullptr) return "no element";
    // The temporary from Xml() lives until the end of the full expression, so the pointer passed
    // to getAttribute stays valid. Utf8 copies the result before the temporary is destroyed.
    return Utf8(attribute == nullptr ? found->getTextContent() : found->getAttribute(Xml(attribute).str()));
  }

 private:
  static xercesc::TranscodeFromStr Xml(const char* text) {
    // Converts a UTF-8 C string to the library's own character type.
    return xercesc::TranscodeFromStr(reinterpret_cast<const XMLByte*>(text), std::strlen(text), "UTF-8");
  }
  static std::string Utf8(const XMLCh* text) {
    const xercesc::TranscodeToStr bytes(text, "UTF-8");
    // The std::string is built while bytes is still alive, so it owns a copy of the converted
    // text.
    return reinterpret_cast<const char*>(bytes.str());
  }

  // The library is started once, before the first parser is made, and stays
  // started for the process.
  static bool StartLibrary() {
    // A function-local static runs Initialize once, even with many ReadBack objects; the comma
    // expression yields true once it has run.
    static const bool started = (xercesc::XMLPlatformUtils::Initialize(), true);
    // Always true; the value is only a way to run the initialisation from a member initialiser.
    return started;
  }

  // Declared before errors_ and parser_, so members initialise in that order and the library is
  // started before the parser is constructed.
  const bool started_ = StartLibrary();
  xercesc::HandlerBase errors_;
  xercesc::XercesDOMParser parser_;
  // Owned by parser_ and freed with it, so it is valid only while this object lives.
  const xercesc::DOMDocument* document_ = nullptr;  // the parser's
  std::string error_;
};

// Entities of text, of markup and in an attribute, in both generated files.
TEST_F(Reader, AGeneratedFileHoldsTheTextOfTheEntitiesTheDescriptionUsedThere) {
  Description d;
  // "&name;" appears in element text here, in an attribute in the overrides, and inside the markup
  // of the entity "part".
  d.infos = Info("x64", "<Deployment><Properties><Property name=\"NAME\">&name;</Property></Properties></Deployment>");
  d.overrides = "<Overrides><Configuration id=\"&name;\">&part;</Configuration></Overrides>";
  // The character reference &#38; is expanded when the entity is declared. So "name" holds "Ombrix
  // &amp; Co", which reads as "Ombrix & Co" when used. The generated files carry no DTD, so they
  // must hold the expanded text, not the references.
  run("<!DOCTYPE Package [<!ENTITY name \"Ombrix &#38;amp; Co\"><!ENTITY part \"<Part>&name;</Part>\">]>" + d.text());
  EXPECT_EQ(reader_lines(), Then(Then(k64, kBothWritten), kReadingSucceeded));
  // The ampersand must come back escaped, or the file would not be well-formed.
  EXPECT_EQ(generated("deployment.xml"), DeploymentWithProperty("NAME", "Ombrix &amp; Co"));
  const ReadBack deployment(box_.temp() + "/deployment.xml");
  // An empty error means ReadBack found no undeclared entity and no broken markup.
  EXPECT_EQ(deployment.error(), "");
  EXPECT_EQ(deployment.text("Property"), "Ombrix & Co");
  const ReadBack configuration(box_.temp() + "/application.xml.override");
  EXPECT_EQ(configuration.error(), "");
  EXPECT_EQ(configuration.text("Configuration", "id"), "Ombrix & Co");
  // The element Part exists only through the entity "part", so finding it proves its markup was
  // expanded into the file.
  EXPECT_EQ(configuration.text("Part"), "Ombrix & Co");
}

// The properties come from an entity: they are the document's own elements, and
// the folder token of INSTALLDIR is rewritten as anywhere else.
TEST_F(Reader, AnInstallDirFromAnEntityIsRewritten) {
  Description d;
  // The whole Properties element exists only inside the entity, so the rewrite must look at
  // expanded content.
  d.infos = Info("x64", "<Deployment>&properties;</Deployment>");
  run("<!DOCTYPE Package [<!ENTITY properties \"<Properties><Property name='INSTALLDIR'>[ProgramFiles]\\App"
      "</Property></Properties>\">]>" + d.text());
  EXPECT_EQ(reader_lines(), Then(Then(k64, kBothWritten), kReadingSucceeded));
  EXPECT_EQ(generated("deployment.xml"), DeploymentWithProperty("INSTALLDIR", "C:\\Program Files\\App"));
}

TEST_F(Reader, AnEarlierGeneratedFileIsReplaced) {
  // 5000 bytes is far longer than either new file, so any leftover bytes would show if the file
  // were not replaced whole.
  ombrix_test::write_file(box_.temp() + "/deployment.xml", std::string(5000, 'o'));
  ombrix_test::write_file(box_.temp() + "/application.xml.override", std::string(5000, 'o'));
  run(Description().text());
  EXPECT_EQ(generated("deployment.xml"), kHeader + "\n<Deployment id=\"x64\"/>");
  // The default description's Overrides holds an empty Configuration with id "c".
  EXPECT_EQ(generated("application.xml.override"), kHeader + "\n<Configuration id=\"c\"/>");
}

TEST_F(Reader, TheDescriptionItselfIsNeverWritten) {
  Description d;
  // A carriage return and line feed inside Deployment; the description as a whole keeps those
  // bytes on disk.
  d.infos = Info("x64", "<Deployment>\r\n <Properties><Property name=\"INSTALLDIR\">[ProgramFiles]\\App</Property>"
                        "</Properties></Deployment>");
  // A UTF-8 byte order mark, a declaration in double quotes and CRLF line ends. The reader must
  // leave all of them on disk, even though it rewrites INSTALLDIR in what it generates.
  const std::string text = "\xef\xbb\xbf<?xml version=\"1.0\"?>\r\n" + d.text() + "\r\n";
  run(text);
  EXPECT_EQ(ombrix_test::read_file(box_.package() + "/OmbrixZoltInstaller.xml"), text);
}

// How a generated file is kept from being written: a folder stands in its place,
// or the disk is full (no file may grow past kFullDiskRoom bytes, which the
// log of the run stays below and the file does not).
enum class Blocked { kByAFolder, kByAFullDisk };
// Used with Sandbox::limit_file_size; WithLargeFile makes a generated file of more than twice this
// size.
constexpr long kFullDiskRoom = 1500;

// A description whose generated file of that name is larger than kFullDiskRoom.
std::string WithLargeFile(const std::string& file) {
  // 3000 bytes, placed in an id attribute so the generated file grows past the limit.
  const std::string large(2 * kFullDiskRoom, 'x');
  Description d;
  if (file == "deployment.xml") {
    // EmptyDeployment puts the id in the Deployment, so deployment.xml becomes the large file.
    d.infos = Info("x64", EmptyDeployment(large));
  } else {
    // Otherwise the large id goes into the Configuration, so deployment.xml stays small and is
    // written.
    d.overrides = "<Overrides><Configuration id=\"" + large + "\"/></Overrides>";
  }
  return d.text();
}

struct UnwritableCase {
  const char* label;
  const char* file;  // the generated file that cannot be written
  // kByAFolder makes a folder of the file's name in the temporary folder; kByAFullDisk limits file
  // size.
  Blocked how;
  // Reading lines after the 64-bit machine lines; they differ by file and by the way the file is
  // blocked.
  Lines reader;
};

class Unwritable : public Reader, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(Unwritable, AFileThatCannotBeWrittenFailsTheReading) {
  if (GetParam().how == Blocked::kByAFolder) {
    // A folder of the file's name in the temporary folder keeps the file from being created.
    ombrix_test::make_folder(box_.temp() + "/" + GetParam().file);
  } else {
    // The size limit applies to the whole run, so the log must stay below it.
    box_.limit_file_size(kFullDiskRoom);
  }
  run(WithLargeFile(GetParam().file));
  EXPECT_EQ(box_.log_lines(), FailedRun(Then(k64, GetParam().reader)));
}

// A blocked folder adds the "Failed to create file" line before the reader's own line; on a full
// disk only the reader's line is logged.
INSTANTIATE_TEST_SUITE_P(
    Files, Unwritable,
    ::testing::Values(UnwritableCase{"Deployment", "deployment.xml", Blocked::kByAFolder,
                                     {"Error - Failed to create file", "XML - Unable to create deployment.xml file"}},
                      UnwritableCase{"Override", "application.xml.override", Blocked::kByAFolder,
                                     {"XML - Created deployment.xml file", "Error - Failed to create file",
                                      "Error - Unable to create application.xml.override file"}},
                      UnwritableCase{"DeploymentOnAFullDisk", "deployment.xml", Blocked::kByAFullDisk,
                                     {"XML - Unable to create deployment.xml file"}},
                      UnwritableCase{"OverrideOnAFullDisk", "application.xml.override", Blocked::kByAFullDisk,
                                     {"XML - Created deployment.xml file",
                                      "Error - Unable to create application.xml.override file"}}),
    case_name<UnwritableCase>);

// ---- Descriptions that are not well-formed, or hostile ----

const Lines kException{"Error - Exception happened while parsing xml"};

std::string Truncated() {
  // Everything the reader looks up comes before the cut: without the error
  // handler this half of a description would be read and installed.
  Description d;
  // The entry is opened but never closed, and no "</Package>" follows.
  d.infos += "<DeploymentInfo processorFamily=\"All\"><Deployment>";
  // The overrides come before infos, so every part the reader looks up sits ahead of the cut.
  const std::string text = d.location + d.target + d.overrides + d.infos;
  // Dropping five characters cuts the last "<Deployment>" to "<Deploy", which makes the text not
  // well-formed at its very end.
  return "<Package>" + text.substr(0, text.size() - 5);
}

// depth <n> elements, one inside the other; each level opens with opening, so
// that "<n><e/>" gives every level an empty element, which must not count as
// leaving one.
std::string Nested(int depth, const std::string& opening = "<n>") {
  // Example: Nested(2) is "<n><n></n></n>"; Nested(2, "<n><e/>") is "<n><e/><n><e/></n></n>", two
  // levels deep whatever the empty elements.
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += opening;
    close += "</n>";
  }
  return open + close;
}

std::string WithDoctype(const std::string& subset, const std::string& location) {
  Description d;
  // The location is the first part the reader looks up, so the entity reference put here is
  // expanded before any other check.
  d.location = "<InstallerLocation>" + location + "</InstallerLocation>";
  return "<!DOCTYPE Package [" + subset + "]>" + d.text();
}

// Each entity refers to the next: nesting without elements, under the library's
// limit of expansions.
std::string EntityChain(int length) {
  std::string subset;
  // Example with length 2: e0 is "&e1;" and e1 is "&e2;"; e2, declared below, is "x". So e0
  // expands through the whole chain to a single "x".
  for (int i = 0; i < length; ++i) subset += "<!ENTITY e" + std::to_string(i) + " \"&e" + std::to_string(i + 1) + ";\">";
  return WithDoctype(subset + "<!ENTITY e" + std::to_string(length) + " \"x\">", "&e0;");
}

std::string ExponentialEntities() {
  // Ten levels: a0 is three characters, and each later entity refers ten times to the one before.
  std::string subset = "<!ENTITY a0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    std::string value;
    // a9 therefore stands for 10^9 copies of a0, three billion characters from a few hundred bytes
    // of DTD.
    for (int k = 0; k < 10; ++k) value += "&a" + std::to_string(i - 1) + ";";
    subset += "<!ENTITY a" + std::to_string(i) + " \"" + value + "\">";
  }
  return WithDoctype(subset, "&a9;");
}

// A large entity referred to many times, under the reader's limit of 1,000
// expansions (930 here): a few hundred kilobytes that expand to hundreds of
// megabytes, in an element's text or in an attribute's value, past the
// parser's memory budget.
std::string QuadraticEntities(bool in_attribute) {
  std::string many_a, many_b;
  // Thirty references to a, and below thirty to b.
  for (int i = 0; i < 30; ++i) many_a += "&a;";
  for (int i = 0; i < 30; ++i) many_b += "&b;";
  // b stands for thirty copies of the 200,000-character a. Using b thirty times makes 30 + 30 × 30
  // = 930 expansions and 900 × 200,000 = 180,000,000 characters.
  const std::string subset = "<!ENTITY a \"" + std::string(200000, 'x') + "\"><!ENTITY b \"" + many_a + "\">";
  // In text: the thirty uses of b form the installer location, the first part the reader expands.
  if (!in_attribute) return WithDoctype(subset, many_b);
  Description d;
  // In an attribute: the third argument adds an attribute to the DeploymentInfo entry, whose value
  // holds the thirty uses of b.
  d.infos = Info("x64", EmptyDeployment("x64"), " other=\"" + many_b + "\"");
  return "<!DOCTYPE Package [" + subset + "]>" + d.text();
}

struct BadCase {
  const char* label;
  std::string description;
};

class BadDescription : public Reader, public ::testing::WithParamInterface<BadCase> {};

// Each such description must end in the reader's catch-all, and neither generated file may exist
// afterwards.
TEST_P(BadDescription, FailsInTheCatchAllAndWritesNothing) {
  const RunResult r = run(GetParam().description);
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(box_.log_lines(), FailedRun(kException));
  EXPECT_FALSE(generated_exists("deployment.xml"));
  EXPECT_FALSE(generated_exists("application.xml.override"));
}

// Element names are compared by case, so "</TargetOs>" does not close TargetOS. UnclosedComment
// opens a comment after the first nine characters of a full description. UnboundPrefix uses a
// prefix that is never declared.
INSTANTIATE_TEST_SUITE_P(
    NotWellFormed, BadDescription,
    ::testing::Values(BadCase{"Truncated", Truncated()},
                      BadCase{"BrokenEndTag", "<Package><InstallerLocation>x</InstallerLocation><TargetOS>Windows"
                                              "</TargetOs>" + Description().infos + Description().overrides +
                                              "</Package>"},
                      BadCase{"BrokenStartTag", "<Package><InstallerLocation x</InstallerLocation></Package>"},
                      BadCase{"EmptyFile", ""},
                      BadCase{"OnlyBlanks", " \r\n\t"},
                      BadCase{"NotXml", "InstallerLocation=x TargetOS=Windows"},
                      BadCase{"TwoDocumentElements", Description().text() + "<Package/>"},
                      BadCase{"UnclosedComment", Description().text().substr(0, 9) + "<!-- " + Description().text()},
                      BadCase{"InvalidUtf8", "<Package><InstallerLocation>\xff\xfe</InstallerLocation></Package>"},
                      BadCase{"UnboundPrefix", "<Package><p:InstallerLocation>x</p:InstallerLocation></Package>"}),
    case_name<BadCase>);

INSTANTIATE_TEST_SUITE_P(
    Hostile, BadDescription,
    ::testing::Values(BadCase{"NestedTooDeeplyForTheStack",
                              [] {
                                Description d;
                                // 100,000 levels inside the chosen Deployment, far past any
                                // nesting the reader accepts.
                                d.infos = Info("x64", "<Deployment>" + Nested(100000) + "</Deployment>");
                                return d.text();
                              }()},
                      BadCase{"NestedOneLevelDeeperThanTheLimit",
                              [] {
                                Description d;
                                // One level more than NestingToTheLimitIsRead, which uses 253.
                                d.overrides = "<Overrides><Configuration>" + Nested(254) + "</Configuration></Overrides>";
                                return d.text();
                              }()},
                      BadCase{"NestedTooDeeplyBetweenEmptyElements",
                              [] {
                                Description d;
                                // An empty element at every level must not lower the depth count,
                                // so this still nests 100,000 levels.
                                d.location = "<InstallerLocation>" + Nested(100000, "<n><e/>") +
                                             "</InstallerLocation>";
                                return d.text();
                              }()},
                      BadCase{"EntityChainNestedTooDeeply", EntityChain(40000)},
                      BadCase{"ExponentialEntityExpansion", ExponentialEntities()},
                      BadCase{"QuadraticEntityExpansionInText", QuadraticEntities(false)},
                      BadCase{"QuadraticEntityExpansionInAnAttribute", QuadraticEntities(true)}),
    case_name<BadCase>);

// 253 levels inside Configuration are still read, with both files written; 254 must fail in the
// catch-all.
TEST_F(Reader, NestingToTheLimitIsRead) {
  Description d;
  d.overrides = "<Overrides><Configuration>" + Nested(253) + "</Configuration></Overrides>";
  run(d.text());
  EXPECT_EQ(reader_lines(), Then(Then(k64, kBothWritten), kReadingSucceeded));
}

TEST_F(Reader, ManySiblingsAreNoNesting) {
  std::string siblings;
  // 100,000 empty siblings stay at one level, so the nesting limit must not count them.
  for (int i = 0; i < 100000; ++i) siblings += "<s/>";
  Description d;
  d.overrides = "<Overrides><Configuration>" + siblings + "</Configuration></Overrides>";
  run(d.text());
  EXPECT_EQ(reader_lines(), Then(Then(k64, kBothWritten), kReadingSucceeded));
}

// The internal subset declares only Package, so every other element is undeclared. The reading
// must not treat those validity reports as failures.
TEST_F(Reader, ValidityErrorsOfADescriptionWithoutGrammarAreNoFailure) {
  // Under the scheme "always" the library reports every element of these as
  // undeclared; the description is well-formed and is read.
  run(WithDoctype("<!ELEMENT Package ANY>", "x"));
  EXPECT_EQ(reader_lines(), Then(Then(k64, kBothWritten), kReadingSucceeded));
}

// ---- DTDs and external entities: local files, read as the description is ----

// A description after the document type declaration, whose INSTALLDIR begins
// with the entity "kit": the folder token is rewritten only when the entity's
// text was read.
std::string UsingKit(const std::string& doctype) {
  // "&kit;" must be expanded from a DTD or external file for the rewrite to apply. If kit were not
  // read, the Property would not start with the token.
  Description d;
  d.infos =
      Info("x64", "<Deployment><Properties><Property name=\"INSTALLDIR\">&kit;\\App</Property></Properties></Deployment>");
  return doctype + d.text();
}

// The DTD is named by its system identifier, which the LocalFiles cases resolve against the
// description's folder.
std::string WithDtd(const std::string& system_id) { return UsingKit("<!DOCTYPE Package SYSTEM \"" + system_id + "\">"); }

std::string WithEntity(const std::string& declaration) { return UsingKit("<!DOCTYPE Package [" + declaration + "]>"); }

// Declares Package as ANY and gives kit the text "[ProgramFiles]". This yields
// "[ProgramFiles]\App", which becomes "C:\Program Files\App" on the default machine.
const std::string kKitDtd = "<!ELEMENT Package ANY><!ENTITY kit \"[ProgramFiles]\">";

struct LocalFilesCase {
  const char* label;
  std::string (*description)(const Sandbox& box);
  // Paths use "/" and are relative to the package folder; missing folders are made.
  std::vector<std::pair<std::string, std::string>> files;  // below the package folder, with their text
};

class LocalFiles : public Reader, public ::testing::WithParamInterface<LocalFilesCase> {};

TEST_P(LocalFiles, AreReadFromTheFolderOfTheFileThatNamesThem) {
  for (const auto& [name, text] : GetParam().files) {
    const std::string path = box_.package() + "/" + name;
    // Makes the parent folder first, such as "grammar" for "grammar/deploy.dtd".
    ombrix_test::make_folder(path.substr(0, path.rfind('/')));
    ombrix_test::write_file(path, text);
  }
  run(GetParam().description(box_));
  EXPECT_EQ(reader_lines(), Then(Then(k64, kBothWritten), kReadingSucceeded));
  EXPECT_EQ(generated("deployment.xml"), DeploymentWithProperty("INSTALLDIR", "C:\\Program Files\\App"));
}

// In the sub-folder case, "parts.ent" is named by the DTD in grammar/, so it must be found beside
// that DTD and not beside the description.
INSTANTIATE_TEST_SUITE_P(
    Files, LocalFiles,
    ::testing::Values(
        LocalFilesCase{"DtdBesideTheDescription", [](const Sandbox&) { return WithDtd("deploy.dtd"); },
                       {{"deploy.dtd", kKitDtd}}},
        LocalFilesCase{"DtdInASubFolderWithItsOwnEntityFile",
                       [](const Sandbox&) { return WithDtd("grammar/deploy.dtd"); },
                       {{"grammar/deploy.dtd", "<!ENTITY % parts SYSTEM \"parts.ent\">%parts;"},
                        {"grammar/parts.ent", kKitDtd}}},
        LocalFilesCase{"DtdByItsWindowsPath",
                       [](const Sandbox& box) {
                         return WithDtd(ombrix_test::WindowsPathUtf8(box.package() + "/other/deploy.dtd"));
                       },
                       {{"other/deploy.dtd", kKitDtd}}},
        LocalFilesCase{"ExternalEntityBesideTheDescription",
                       [](const Sandbox&) { return WithEntity("<!ENTITY kit SYSTEM \"kit.txt\">"); },
                       {{"kit.txt", "[ProgramFiles]"}}}),
    case_name<LocalFilesCase>);

// A TCP port on this computer that counts the connections made to it.
class Listener {
 public:
  Listener() {
    // SOCK_CLOEXEC keeps the runner, started from this process, from inheriting the listening
    // socket.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero from the value-initialised address, so the system picks a free one.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      // A failed socket, bind, listen or getsockname throws instead of leaving a listener on no
      // port.
      throw std::runtime_error("no listening socket");
    }
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { ::close(fd_); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  std::string url(const std::string& file) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + file; }
  // Connections are never accepted, so any made stay pending. poll with a zero timeout then
  // reports the socket readable without waiting.
  bool connected() const {
    pollfd pending{fd_, POLLIN, 0};
    return ::poll(&pending, 1, 0) == 1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST_F(Reader, TheEntityLimitsHoldInADtd) {
  const std::string exponential = ExponentialEntities();
  const std::size_t start = exponential.find('[') + 1;
  // The text between "[" and "]>" of ExponentialEntities is its internal subset, written here as
  // an external DTD of the same declarations.
  ombrix_test::write_file(box_.package() + "/deploy.dtd", exponential.substr(start, exponential.find("]>") - start));
  Description d;
  // The location uses the a9 defined in the DTD, so the expansion happens through the external
  // file.
  d.location = "<InstallerLocation>&a9;</InstallerLocation>";
  run("<!DOCTYPE Package SYSTEM \"deploy.dtd\">" + d.text());
  EXPECT_EQ(box_.log_lines(), FailedRun(kException));
}

// A terminal whose reads wait for input that never comes: a pseudo-terminal
// whose other end the test holds open and never writes to.
class Terminal {
 public:
  // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal.
  Terminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY)) {
    // The terminal side cannot be opened until grantpt and unlockpt succeed.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("no terminal");
    // ptsname returns a static buffer; copying it into path_ keeps the name stable.
    path_ = ::ptsname(master_);
  }
  ~Terminal() { ::close(master_); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  const std::string& path() const { return path_; }

 private:
  // Kept open for the object's life and never written, so reads from the terminal side wait rather
  // than end.
  int master_;
  std::string path_;
};

// This process's standard input, which the runner inherits, on the file for the
// object's life.
class InputFrom {
 public:
  // The current standard input is saved first, so the destructor can put it back.
  explicit InputFrom(const std::string& path) : saved_(::dup(0)) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    // On success dup2 returns the new descriptor, 0, so any other result counts as failure.
    if (saved_ < 0 || fd < 0 || ::dup2(fd, 0) != 0) throw std::runtime_error("cannot redirect the input");
    ::close(fd);
  }
  ~InputFrom() {
    ::dup2(saved_, 0);
    ::close(saved_);
  }
  InputFrom(const InputFrom&) = delete;
  InputFrom& operator=(const InputFrom&) = delete;

 private:
  int saved_;
};

// Files that are no regular file, each named where a DTD or an entity is read;
// "{terminal}" stands for the terminal's Windows path.
struct NotAFileCase {
  const char* label;
  // May hold "{terminal}", which the test replaces before running.
  std::string description;
  // Receives the path of kit.txt in the package folder; null when the case names an existing path
  // instead.
  void (*prepare)(const std::string& kit);  // makes the package's kit.txt, when the case needs it
  bool terminal_input;                      // the runner's standard input is the terminal
};

void MakeFolder(const std::string& kit) { ombrix_test::make_folder(kit); }
void MakeFifo(const std::string& kit) {
  // A FIFO with no writer: opening or reading it would wait, so the reader must refuse it without
  // doing either.
  if (::mkfifo(kit.c_str(), 0600) != 0) throw std::runtime_error("no FIFO");
}

class NotAFile : public Reader, public ::testing::WithParamInterface<NotAFileCase> {};

TEST_P(NotAFile, IsRefusedAtOnceAsAMissingFileIs) {
  // Made for every case, so "{terminal}" always has a path to stand for even when unused.
  const Terminal terminal;
  if (GetParam().prepare != nullptr) GetParam().prepare(box_.package() + "/kit.txt");
  std::string description = GetParam().description;
  const std::string placeholder = "{terminal}";
  const std::size_t at = description.find(placeholder);
  // Only the first "{terminal}" is replaced, which is enough because each case uses it at most
  // once.
  if (at != std::string::npos) description.replace(at, placeholder.size(), ombrix_test::WindowsPathUtf8(terminal.path()));
  // Declared after terminal, so it is destroyed first and standard input is restored before the
  // terminal's master side is closed.
  const std::unique_ptr<InputFrom> input(GetParam().terminal_input ? new InputFrom(terminal.path()) : nullptr);
  run(description);  // fails the test if the reading waits
  // Each kind of path is expected to fail in the catch-all, as a missing file does.
  EXPECT_EQ(box_.log_lines(), FailedRun(kException));
  EXPECT_FALSE(generated_exists("deployment.xml"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotAFile,
    ::testing::Values(
        NotAFileCase{"Folder", WithEntity("<!ENTITY kit SYSTEM \"kit.txt\">"), MakeFolder, false},
        NotAFileCase{"Fifo", WithEntity("<!ENTITY kit SYSTEM \"kit.txt\">"), MakeFifo, false},
        NotAFileCase{"NullDevice", WithEntity("<!ENTITY kit SYSTEM \"Z:\\dev\\null\">"), nullptr, false},
        NotAFileCase{"Terminal", WithEntity("<!ENTITY kit SYSTEM \"{terminal}\">"), nullptr, false},
        NotAFileCase{"StandardInputOnATerminal", WithEntity("<!ENTITY kit SYSTEM \"Z:\\dev\\stdin\">"), nullptr,
                     true},
        NotAFileCase{"DtdOnATerminal", WithDtd("{terminal}"), nullptr, false}),
    case_name<NotAFileCase>);

// The same catch-all failure as for an unreadable file, with no deployment.xml left behind.
TEST_F(Reader, AMissingDtdFailsInTheCatchAll) {
  run(WithDtd("deploy.dtd"));
  EXPECT_EQ(box_.log_lines(), FailedRun(kException));
  EXPECT_FALSE(generated_exists("deployment.xml"));
}

struct NetworkCase {
  const char* label;
  // Builds a description naming a URL on the listener's port.
  std::string (*description)(const Listener& listener);
};

class OnTheNetwork : public Reader, public ::testing::WithParamInterface<NetworkCase> {};

TEST_P(OnTheNetwork, IsNeverFetchedAndFailsInTheCatchAll) {
  // Created before the run, so any fetch attempt would find the port open and leave a pending
  // connection.
  const Listener listener;
  run(GetParam().description(listener));
  // No pending connection means the reader made no network request for the DTD or entity.
  EXPECT_FALSE(listener.connected());
  EXPECT_EQ(box_.log_lines(), FailedRun(kException));
  EXPECT_FALSE(generated_exists("deployment.xml"));
}

// Covers the three kinds of external reference: the document's DTD, a general entity and a
// parameter entity expanded in the internal subset.
INSTANTIATE_TEST_SUITE_P(
    Urls, OnTheNetwork,
    ::testing::Values(NetworkCase{"Dtd", [](const Listener& l) { return WithDtd(l.url("deploy.dtd")); }},
                      NetworkCase{"ExternalEntity",
                                  [](const Listener& l) {
                                    return WithEntity("<!ENTITY kit SYSTEM \"" + l.url("kit.txt") + "\">");
                                  }},
                      NetworkCase{"ParameterEntity",
                                  [](const Listener& l) {
                                    return WithEntity("<!ENTITY % kit SYSTEM \"" + l.url("kit.ent") + "\">%kit;");
                                  }}),
    case_name<NetworkCase>);

TEST_F(Reader, ADtdOnAShareIsRefusedThoughTheShareIsReachable) {
  ombrix_test::make_folder(box_.root() + "/share");
  ombrix_test::write_file(box_.root() + "/share/deploy.dtd", kKitDtd);
  Machine machine;
  // The extra profile section maps the share name to a folder under the sandbox root, which holds
  // a valid DTD. The reading must still fail, so the refusal comes from the path being a share and
  // not from a missing file.
  machine.sections = "[share:\\\\fileserver\\deploy]\npath = " + box_.root() + "/share\n";
  run(WithDtd("\\\\fileserver\\deploy\\deploy.dtd"), machine);
  EXPECT_EQ(box_.log_lines(), FailedRun(kException));
}

// ---- The removal build ----

struct RemovalCase {
  const char* label;
  std::string overrides;
};

class RemovalBuild : public Reader, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalBuild, WritesTheDeploymentFileOnly) {
  Description d;
  d.overrides = GetParam().overrides;
  // The removal build, which is expected to write deployment.xml and never look at the overrides.
  run(d.text(), {}, {"-nodelete"}, "ZoltUnInstaller");
  // After the machine lines only deployment.xml is reported, then the success line.
  EXPECT_EQ(reader_lines(), Then(Then(k64, {"XML - Created deployment.xml file"}), kReadingSucceeded));
  EXPECT_EQ(generated("deployment.xml"), kHeader + "\n<Deployment id=\"x64\"/>");
  EXPECT_FALSE(generated_exists("application.xml.override"));
}

TEST_F(Reader, TheRemovalBuildLeavesAnEarlierOverrideFileAlone) {
  // An override file from an earlier install must be left exactly as it was.
  ombrix_test::write_file(box_.temp() + "/application.xml.override", "from an earlier install run");
  run(Description().text(), {}, {"-nodelete"}, "ZoltUnInstaller");
  EXPECT_EQ(generated("application.xml.override"), "from an earlier install run");
}

// With or without an Overrides element the removal build reads the description the same way.
INSTANTIATE_TEST_SUITE_P(Descriptions, RemovalBuild,
                         ::testing::Values(RemovalCase{"WithOverrides", Description().overrides},
                                           RemovalCase{"WithoutOverrides", ""}),
                         case_name<RemovalCase>);

}  // namespace
