/*
 * Fills three tabs from control tables and handles their buttons, each of which starts an outside
 * tool or opens a link. The two handlers that need DISM go through EnsureDismTools first and end
 * when it returns false; after that they take their files from the folder DismFolder gives for the
 * Windows architecture. Apart from the host reference the class holds no state, so each click
 * looks at the disk afresh.
 */
#include "imaging/tool_pages.h"

#include "exec/launcher_pages.h"
#include "host/app_paths.h"
#include "imaging/dism_tools.h"
#include "imaging/imaging_commands.h"
#include "platform/file_system.h"
#include "platform/system_info.h"

namespace imaging {
namespace {

using ui::Kind;

// A row pairs a control's description with a click handler where it needs one. btnInstallMedia
// names no parent and therefore sits on the tab itself, at 290 just below the group box, which
// ends at 281. Whoever makes the group taller has to move this button too.
const ui::ControlRow<ToolPages> kSetupMediumRows[] = {
    {{.kind = Kind::GroupBox, .name = L"GroupBox25", .w = 560, .h = 281, .text = L"Individuelles Setupmedium erstellen"}},
    {{.kind = Kind::Label, .name = L"Label33", .parent = L"GroupBox25", .x = 19, .y = 27, .w = 519, .h = 57,
      .text = L"Sie benötigen ein individuelles Installationsmedium für Windows 7, 8.1 oder 10? Über NTLite binden Sie "
              L"Treiber und Updates ein. Sie benötigen dafür die Installationsdateien von der DVD/ISO auf der "
              L"Festplatte.",
      .flags = ui::kWordWrap}},
    {{.kind = Kind::Button, .name = L"Button6", .parent = L"GroupBox25", .x = 163, .y = 109, .w = 217, .h = 33,
      .text = L"NTlite starten", .flags = ui::kShield},
     &ToolPages::btn_NTLiteClick},
    {{.kind = Kind::Label, .name = L"Label7", .parent = L"GroupBox25", .x = 19, .y = 159, .w = 427, .h = 38,
      .text = L"Sollte NTLite die WIM-Datei nicht laden können (Fehler 18), installieren Sie wimmount.sys.",
      .flags = ui::kWordWrap}},
    {{.kind = Kind::Button, .name = L"btnWimmount", .parent = L"GroupBox25", .x = 163, .y = 222, .w = 217, .h = 33,
      .text = L"wimmount.sys installieren", .flags = ui::kShield},
     &ToolPages::btnWimmountClick},
    // Wide enough for its caption: a caption wider than its button loses its first letter.
    {{.kind = Kind::Button, .name = L"btnInstallMedia", .x = 143, .y = 290, .w = 257, .h = 33,
      .text = L"Installationsmedium anpassen…"},
     &ToolPages::btnInstallMediaClick},
};

// The text promises a download when needed; btnEasyDismClick keeps that promise through
// EnsureDismTools.
const ui::ControlRow<ToolPages> kEasyDismRows[] = {
    {{.kind = Kind::GroupBox, .name = L"GroupBox16", .x = 53, .y = 0, .w = 582, .h = 201,
      .text = L"WIM-Dateien bearbeiten"}},
    {{.kind = Kind::Label, .name = L"Label31", .parent = L"GroupBox16", .x = 16, .y = 32, .w = 534, .h = 89,
      .text = L"EasyDism ist ein Frontend für das Kommandozeilentool Dism.exe. Sie können damit beispielsweise "
              L"WIM-Dateien mounten, Pakete oder Treiber hinzufügen sowie entfernen. Eine aktuelle Dism-Version ist "
              L"erforderlich. Der Download wird bei Bedarf durchgeführt.",
      .flags = ui::kWordWrap}},
    {{.kind = Kind::Button, .name = L"btnEasyDism", .parent = L"GroupBox16", .x = 208, .y = 136, .w = 169, .h = 25,
      .text = L"EasyDism starten", .flags = ui::kShield},
     &ToolPages::btnEasyDismClick},
};

const ui::ControlRow<ToolPages> kUpdateRepairRows[] = {
    {{.kind = Kind::GroupBox, .name = L"GroupBox20", .x = 48, .y = 0, .w = 592, .h = 182,
      .text = L"Windows-Update reparieren"}},
    {{.kind = Kind::Label, .name = L"Label26", .parent = L"GroupBox20", .x = 16, .y = 24, .w = 553, .h = 113,
      .text = L"Wenn das Windows-Update nicht mehr funktioniert, sind meist wichtige Komponenten nicht mehr richtig "
              L"registriert. Über das Script \"Reset Windows Update Agent\" reparieren Sie die Komponenten.",
      .flags = ui::kWordWrap}},
    {{.kind = Kind::Button, .name = L"btnUpdateRepair", .parent = L"GroupBox20", .x = 144, .y = 104, .w = 259, .h = 25,
      .text = L"Windows-Update reparieren", .flags = ui::kShield},
     &ToolPages::btnUpdateRepairClick},
};

}  // namespace

// The three tab pages must already be in the registry, as they are fetched by name here. The
// tables hold member function pointers that are bound to *this, so this object and the host have
// to live as long as clicks can arrive.
ToolPages::ToolPages(host::PageHost& host, ui::ControlRegistry& controls) : host_(host) {
  ui::BuildControls<ToolPages>(controls, controls.Get<ui::TabPage>(L"TabSheet11"), *this, kSetupMediumRows);
  ui::BuildControls<ToolPages>(controls, controls.Get<ui::TabPage>(L"TabSheet10"), *this, kEasyDismRows);
  ui::BuildControls<ToolPages>(controls, controls.Get<ui::TabPage>(L"TabSheet13"), *this, kUpdateRepairRows);
}

void ToolPages::btnInstallMediaClick() { host_.OpenToolsLink(host::kInstallMediaLink); }

// The tool is chosen by this string, which does not follow the method's name: renaming the method
// must leave the string alone.
void ToolPages::btn_NTLiteClick() { exec::LaunchTool(host_, L"btn_NTLiteClick"); }

// Installs the WIM mount driver with the installer that lies beside dism.exe. No button is passed
// to EnsureDismTools, so none is disabled during a download.
void ToolPages::btnWimmountClick() {
  if (!EnsureDismTools(host_, nullptr)) return;
  const bool is64Bit = platform::Is64BitWindows();
  const std::wstring folder = DismFolder(host_.AppDir(), is64Bit);
  const std::wstring installer = folder + L"WimMountInstall.exe";
  // dism.exe being there does not prove that the installer is; without it the click ends with no
  // message.
  if (!platform::FileExists(installer)) return;
  // The two branches differ in form: LaunchProgram takes program, folder and argument apart, while
  // RunAndWait gets one command line and has "/install" appended to the path.
  if (is64Bit) {
    // The box only follows a start the shell accepted.
    if (!host_.LaunchProgram(installer, folder, L"/install")) return;
  } else {
    host_.RunAndWait(installer + L" /install", folder, true);
  }
  host_.ShowMessage(kWimmountInstalled, platform::MsgKind::Information, platform::MsgButtons::Ok);
}

// Easy-DISM works with its own copy of the DISM tools, which is filled on the first click. Later
// clicks find dism.exe in the copy and go straight to the start, so newer files in the ADK folder
// are not taken over until the copied dism.exe is removed.
void ToolPages::btnEasyDismClick() {
  if (!EnsureDismTools(host_, nullptr)) return;
  const std::wstring& appDir = host_.AppDir();
  const std::wstring copy = appDir + kEasyDismCopy;
  if (!platform::DirectoryExists(copy)) platform::CreateFolder(copy);
  if (!platform::FileExists(copy + L"\\dism.exe")) {
    // Tells whether CreateFolder worked, as its result is not looked at above.
    if (!platform::DirectoryExists(copy)) return host_.ShowError(EasyDismFolderMissingMessage(appDir));
    const bool is64Bit = platform::Is64BitWindows();
    const std::wstring source = DismFolder(appDir, is64Bit);
    // Tested again just before copying, since the wildcard copy below names no particular file
    // whose absence would show.
    if (!platform::FileExists(source + L"dism.exe"))
      return host_.ShowError(ArchitectureDismMissingMessage(source + L"dism.exe"));
    // The tools go into the folder made above, where Easy-DISM looks for them.
    host_.ShellCopy(source + L"*", copy);
  }
  // The program's architecture has to match the copied tools, so both follow Is64BitWindows.
  const std::wstring program =
      appDir + kEasyDismFolder + (platform::Is64BitWindows() ? L"Easy_DISM_x64.exe" : L"Easy_DISM_x86.exe");
  host_.LaunchProgram(program, appDir + kEasyDismFolder, L"");
}

// The script is a .cmd file, so cmd.exe is started to run it; /c closes the console when the
// script ends. The script's own folder is the working folder, so relative paths in it resolve
// there.
void ToolPages::btnUpdateRepairClick() {
  const std::wstring& appDir = host_.AppDir();
  if (!platform::FileExists(appDir + kUpdateScript)) return host_.ShowError(UpdateScriptMissingMessage(appDir));
  host_.LaunchProgram(L"cmd.exe", appDir + kUpdateScriptFolder, L"/c " + appDir + kUpdateScript);
}

}  // namespace imaging
