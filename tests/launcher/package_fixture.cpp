// The end-to-end package.
#include "package_fixture.h"

#include <filesystem>

namespace launcher_test {
namespace fs = std::filesystem;

// Copies the runner into the box's package folder, so each Package has its own copy; runner_ needs
// folder_ already set.
Package::Package(const std::string& program)
    : program_(program), folder_(box_.package()), runner_(box_.copy_program(program, folder_)) {}

void Package::move_to(const std::string& folder) {
  // Only the parent is created, since rename must create the target folder itself.
  fs::create_directories(fs::path(folder).parent_path());
  fs::rename(folder_, folder);
  folder_ = folder;
  // The runner keeps its name but now lies in the new folder; box_.package() still names the old
  // path.
  runner_ = folder + "/" + program_;
}

void Package::describe(const Description& d, const std::string& folder) const {
  const auto flag = [](bool value) { return value ? "\"true\"" : "\"false\""; };
  // Any program other than ZoltInstaller gets the uninstaller's description name.
  const std::string name = program_ == "ZoltInstaller" ? "OmbrixZoltInstaller.xml" : "OmbrixZoltUninstaller.xml";
  // The location goes into the XML unescaped, so callers write entities such as "&lt;" themselves.
  ombrix_test::write_file((folder.empty() ? folder_ : folder) + "/" + name,
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Description>\n"
                          "  <InstallerLocation>" + d.installer_location + "</InstallerLocation>\n"
                          "  <TargetOS>Windows</TargetOS>\n"
                          "  <DeploymentInfo processorFamily=\"x64\" ignoreProcesses=" + flag(d.ignore_processes) +
                              " deleteInstallationImage=" + flag(d.delete_installation_image) + ">\n"
                          "    <Deployment><Properties/></Deployment>\n"
                          "  </DeploymentInfo>\n"
                          "  <Overrides><Configuration/></Overrides>\n</Description>\n");
}

std::string Package::place_setup(const std::string& folder) const {
  fs::create_directories(folder);
  const std::string setup = folder + "/Setup.exe";
  // Overwrites, so placing a setup program twice in one folder leaves one copy.
  fs::copy_file(TEST_SETUP_PROGRAM, setup, fs::copy_options::overwrite_existing);
  return setup;
}

SetupRecord Package::record() const {
  SetupRecord r;
  // ran is set first; the assignment below replaces only the ChildRecord part and keeps it.
  r.ran = ombrix_test::file_exists(record_path());
  static_cast<layer_test::ChildRecord&>(r) = layer_test::parse_child_record(ombrix_test::read_file(record_path()));
  return r;
}

ombrix_test::RunResult Package::run(const std::vector<std::string>& args, const std::string& setup_end,
                                    const std::string& working_folder) const {
  // The setup program learns where to write its record and how to end through these two variables.
  return box_.run(runner_, args, {{"TEST_CHILD_RECORD", record_path()}, {"TEST_CHILD_END", setup_end}}, 60,
                  working_folder);
}

std::vector<std::string> Package::launcher_lines() const {
  const std::string tag = "SetupLauncher - ";
  std::vector<std::string> lines;
  for (const auto& line : box_.log_lines()) {
    // Keeps only lines starting with the tag and strips the tag from each.
    if (line.rfind(tag, 0) == 0) lines.push_back(line.substr(tag.size()));
  }
  return lines;
}

}  // namespace launcher_test
