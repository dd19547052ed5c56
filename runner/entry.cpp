// The runner's entry body: options, log, description, reading, launch, clean-up.
#include "installer.h"
#include "log_file.h"
#include "setup_launcher.h"
#include "xml_description_reader.h"

namespace {

// The three ways the command line can end: go on with the run, stop with exit code 0 after the
// version line, or stop with -1 because a "-server=" value is not a network path.
enum class OptionsResult { kRun, kVersionShown, kBadServer };

bool StartsWith(const WString& text, const WString& prefix) {
  // Only the first prefix.size() units are compared, so a text shorter than the prefix compares
  // unequal: "-user" does not match "-user=".
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Examines every argument, the program name included; the first rule that fits
// applies. "-version" and a "-server=" value that is no network path end the
// examination.
OptionsResult ReadOptions(ServerCredentials& credentials) {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  // When the command line cannot be split, no option is read and the run goes on with the
  // defaults.
  if (args == nullptr) return OptionsResult::kRun;
  OptionsResult result = OptionsResult::kRun;
  // The loop stops at the first result other than kRun, so arguments after "-version" are never
  // examined. A repeated "-user=", "-password=" or "-server=" keeps its last value.
  for (int i = 0; i < count && result == OptionsResult::kRun; ++i) {
    const WString arg = args[i];
    if (arg == kNoDeleteOption) {
      noDelete = true;
    } else if (arg == kVersionOption) {
      PrintVersion();
      result = OptionsResult::kVersionShown;
    } else if (StartsWith(arg, kUserOption)) {
      credentials.user = arg.substr(kUserOption.size());
    } else if (StartsWith(arg, kPasswordOption)) {
      credentials.password = arg.substr(kPasswordOption.size());
    } else if (StartsWith(arg, kServerOption)) {
      credentials.server = arg.substr(kServerOption.size());
      // The value is checked each time it is seen. "-server=C:\share" and an empty "-server=" both
      // give kBadServer, because neither begins with two backslashes.
      if (!IsNetworkPath(credentials.server)) result = OptionsResult::kBadServer;
    }
  }
  // Each argument was already copied into a WString, so the array the shell allocated can be freed
  // here.
  LocalFree(args);
  return result;
}

// The description beside the running program; false when it is not there or
// the program's folder cannot be had.
bool FindDescription(InstallerSettings& settings, WString& descriptionPath) {
  if (!GetProgramFolder(settings.programFolder)) return false;
  // programFolder has no trailing backslash, so one is added before the file name.
  descriptionPath = settings.programFolder + TEXT("\\") + kDescriptionFileName;
  return FileExists(descriptionPath);
}

// Reads the description and, when that succeeded, runs the setup program.
int ReadAndLaunch(LogFile& log, InstallerSettings& settings, XmlDescriptionReader& reader,
                  const WString& descriptionPath) {
  const int read = reader.Process(descriptionPath);
  if (read != 0) {
    log.Write(kLogComponent, "Error", "XML parsing failed");
    // A nonzero result from the reader becomes the exit code unchanged, and the setup program is
    // not started.
    return read;
  }
  log.Write(kLogComponent, "XML", "XML parsing successful");
  log.Write(kLogComponent, kRunTag, kProceedingText);
  SetupLauncher launcher(&settings);
  const int launched = launcher.Launch();
  if (launched == 0) {
    log.Write(kLogComponent, kRunTag, kRunSucceededText);
  } else {
    log.Write(kLogComponent, "Error", "Installation failed");
  }
  return launched;
}

void DeleteGeneratedFiles(LogFile& log, const InstallerSettings& settings) {
  if (DeleteFileAt(settings.deploymentFile)) {
    log.Write(kLogComponent, "CleanUp", "Deleted deployment file");
  } else {
    log.Write(kLogComponent, "Error", "Unable to deleted deployment file");
  }
  if (kRemovalBuild) return;  // the removal build has no override file
  if (DeleteFileAt(settings.overrideFile)) {
    log.Write(kLogComponent, "CleanUp", "Deleted override file");
  } else {
    log.Write(kLogComponent, "Error", "Unable to deleted override file");
  }
}

int RunWithDescription(LogFile& log, InstallerSettings& settings, const WString& descriptionPath) {
  XmlDescriptionReader reader(&settings);
  log.Write(kLogComponent, "main", kDescriptionFoundText);
  log.Write(kLogComponent, "XML", "Processing xml file");
  const int result = ReadAndLaunch(log, settings, reader, descriptionPath);
  // The clean-up runs whether or not the reading and launch succeeded. A file that was never
  // generated only logs an "Unable to deleted" line.
  if (!noDelete) DeleteGeneratedFiles(log, settings);
  return result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  InstallerSettings settings;
  // The options are read before the log exists, so "-version" and a bad server value leave no line
  // in the log.
  switch (ReadOptions(settings.credentials)) {
    case OptionsResult::kVersionShown: return 0;
    case OptionsResult::kBadServer: return -1;
    case OptionsResult::kRun: break;
  }

  LogFile& log = LogOrDiscard(GetLog());
  log.Write(kLogComponent, "main", kStartSessionText);
  log.Write(kLogComponent, "main", kLookingForDescriptionText);
  WString descriptionPath;
  // This stays -1 when the description is not found.
  int result = -1;
  if (FindDescription(settings, descriptionPath)) {
    result = RunWithDescription(log, settings, descriptionPath);
  } else {
    log.Write(kLogComponent, "Error", kDescriptionMissingText);
  }
  log.WriteNumber(kLogComponent, "main", "Exit Code:", result);
  log.Write(kLogComponent, "main", "Terminating application \n\n");
  // After this, GetLog gives null, so nothing may write to the log.
  CloseLog();
  return result;
}
