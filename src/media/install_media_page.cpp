/*
 * Shows which editions the Windows image in the installation folder holds, and writes or removes
 * the answer file in that folder's root. The button handlers first go through InstallationFolder,
 * which reports a missing folder itself. ReadImages parses the image on a second thread while the
 * window's thread waits, and its result fills the list or decides the answer file's architecture
 * and display language. The facts of the running PC come from facts_, which the constructor sets
 * and a test can replace. An answer file that is not the program's own unchanged one is renamed to
 * ".bak" after a question, not overwritten.
 */
#include "media/install_media_page.h"

#include <atomic>
#include <exception>
#include <thread>

#include "media/media_commands.h"
#include "platform/error_report.h"
#include "platform/file_system.h"
#include "platform/scope_exit.h"

namespace media {
namespace {

using ui::Kind;

// Together narrower than the list with a vertical scroll bar, so no horizontal one appears.
constexpr ui::ListColumn kEditionColumns[] = {{L"Index", 44},       {L"Name", 146},   {L"Edition", 84},
                                              {L"Architektur", 66}, {L"Sprache", 82}, {L"Build", 90},
                                              {L"Größe", 54}};
constexpr ui::FontSpec kListFont{L"Tahoma", 11, false, false};
constexpr ui::FontSpec kBoxFont{L"Tahoma", 13, false, false};
constexpr COLORREF kNoteRed = RGB(192, 0, 0);

// The list's columns add up to 566 of its 594 units of width, which leaves 28 for the scroll bar
// and borders; widening a column uses up that reserve.
const ui::ControlRow<InstallMediaPage> kRows[] = {
    {{.kind = Kind::GroupBox, .name = L"GroupBox28", .x = 56, .y = 0, .w = 620, .h = 190,
      .text = L"Editionen im Abbild"}},
    {{.kind = Kind::Button, .name = L"btnReadEditions", .parent = L"GroupBox28", .x = 15, .y = 22, .w = 180, .h = 27,
      .text = L"Editionen lesen"},
     &InstallMediaPage::btnReadEditionsClick},
    {{.kind = Kind::ListView, .name = L"lvEditions", .parent = L"GroupBox28", .x = 15, .y = 55, .w = 594, .h = 124,
      .font = kListFont, .columns = kEditionColumns}},

    {{.kind = Kind::GroupBox, .name = L"GroupBox29", .x = 56, .y = 196, .w = 620, .h = 236,
      .text = L"Antwortdatei (autounattend.xml)"}},
    {{.kind = Kind::CheckBox, .name = L"chkBypassRequirements", .parent = L"GroupBox29", .x = 15, .y = 22, .w = 594,
      .h = 20, .text = L"Windows-11-Anforderungen entfernen (TPM 2.0, Secure Boot, 4 GB RAM)", .font = kBoxFont}},
    {{.kind = Kind::CheckBox, .name = L"chkLocalAccount", .parent = L"GroupBox29", .x = 15, .y = 46, .w = 290, .h = 20,
      .text = L"Lokales Konto statt Microsoft-Konto:", .font = kBoxFont}},
    {{.kind = Kind::Edit, .name = L"edtAccountName", .parent = L"GroupBox29", .x = 310, .y = 44, .w = 200, .h = 24,
      .font = kBoxFont}},
    {{.kind = Kind::CheckBox, .name = L"chkSkipPrivacy", .parent = L"GroupBox29", .x = 15, .y = 72, .w = 594, .h = 20,
      .text = L"Fragen zum Datenschutz überspringen (minimale Diagnosedaten)", .font = kBoxFont}},
    {{.kind = Kind::CheckBox, .name = L"chkTakeRegion", .parent = L"GroupBox29", .x = 15, .y = 96, .w = 350, .h = 20,
      .text = L"Sprache, Region und Tastatur dieses PCs übernehmen", .font = kBoxFont}},
    {{.kind = Kind::Label, .name = L"lblRegionNote", .parent = L"GroupBox29", .x = 370, .y = 98, .w = 239, .h = 18,
      .font = kBoxFont}},
    {{.kind = Kind::CheckBox, .name = L"chkNoBitLocker", .parent = L"GroupBox29", .x = 15, .y = 120, .w = 594, .h = 20,
      .text = L"Automatische BitLocker-Verschlüsselung verhindern", .font = kBoxFont}},
    {{.kind = Kind::Button, .name = L"btnWriteAnswerFile", .parent = L"GroupBox29", .x = 15, .y = 150, .w = 200,
      .h = 30, .text = L"Antwortdatei schreiben"},
     &InstallMediaPage::btnWriteAnswerFileClick},
    {{.kind = Kind::Button, .name = L"btnRemoveAnswerFile", .parent = L"GroupBox29", .x = 225, .y = 150, .w = 200,
      .h = 30, .text = L"Antwortdatei entfernen"},
     &InstallMediaPage::btnRemoveAnswerFileClick},
    {{.kind = Kind::Label, .name = L"lblProcessorNote", .parent = L"GroupBox29", .x = 15, .y = 190, .w = 594, .h = 36,
      .text = L"Windows 11 ab 24H2 startet nicht auf Prozessoren ohne SSE4.2 und POPCNT; das lässt sich nicht umgehen.",
      .font = kBoxFont, .flags = ui::kWordWrap}},
};

// Setup's answer file in the root of the installation files.
std::wstring AnswerFilePath(const std::wstring& folder) { return folder + L"\\" + kAnswerFileName; }

// Whether the file is an answer file of this program, unchanged since it was written; one
// larger than any it writes is not.
bool OwnAnswerFile(const std::wstring& path) {
  // The limit of 1 MiB bounds the memory spent on a file of unknown origin.
  const platform::ReadResult read = platform::ReadBytesUpTo(path, 1 << 20);
  // A file that cannot be read is neither own nor foreign. Throwing stops the handler before it
  // replaces, renames or deletes anything.
  if (!read.ok) throw platform::AppError(platform::SystemErrorText(read.error));
  return !read.truncated && WrittenByThisProgram(read.bytes);
}

}  // namespace

// The controls must exist before the lookups by name.
InstallMediaPage::InstallMediaPage(host::PageHost& host, ui::ControlRegistry& controls) : host_(host) {
  ui::TabPage& page = controls.Get<ui::TabPage>(L"tabInstallMedia");
  ui::BuildControls<InstallMediaPage>(controls, page, *this, kRows);
  page.onShow = [this] { tabInstallMediaShow(); };
  editions_ = &controls.Get<ui::ListView>(L"lvEditions");
  bypass_ = &controls.Get<ui::CheckBox>(L"chkBypassRequirements");
  localAccount_ = &controls.Get<ui::CheckBox>(L"chkLocalAccount");
  privacy_ = &controls.Get<ui::CheckBox>(L"chkSkipPrivacy");
  region_ = &controls.Get<ui::CheckBox>(L"chkTakeRegion");
  bitLocker_ = &controls.Get<ui::CheckBox>(L"chkNoBitLocker");
  accountName_ = &controls.Get<ui::Edit>(L"edtAccountName");
  processorNote_ = &controls.Get<ui::Label>(L"lblProcessorNote");
  regionNote_ = &controls.Get<ui::Label>(L"lblRegionNote");
  for (const wchar_t* name : {L"btnReadEditions", L"btnWriteAnswerFile", L"btnRemoveAnswerFile"})
    buttons_.push_back(&controls.Get<ui::Button>(name));
  // Comes last because it already uses the account name box and the processor label.
  SetFactSource(system_);
}

// The source is kept by pointer and not owned, so it must outlive its use by this page. Setting
// one overwrites the account name in the box.
void InstallMediaPage::SetFactSource(SetupFactSource& source) {
  facts_ = &source;
  accountName_->SetText(facts_->Read().userName);  // a stored name replaces it when the settings are restored
  ShowProcessorNote();
}

void InstallMediaPage::tabInstallMediaShow() { ShowProcessorNote(); }

void InstallMediaPage::ShowProcessorNote() {
  // An unknown answer counts as not lacking: the note stays black and turns red only when the
  // processor is known to lack the instructions.
  const bool lacking = facts_->Read().lacksSse42OrPopcnt.value_or(false);
  processorNote_->SetTextColour(lacking ? kNoteRed : RGB(0, 0, 0));
  // The label's text stays the same, so the repaint that shows the new colour is requested here.
  InvalidateRect(processorNote_->Handle(), nullptr, TRUE);
}

// A folder counts as an installation folder when it has sources\boot.wim. The error is shown here,
// so callers simply return on an empty result.
std::optional<std::wstring> InstallMediaPage::InstallationFolder() {
  const std::wstring folder = host_.InstallationFilesFolder();
  if (platform::FileExists(BootWimPath(folder))) return folder;
  host_.ShowError(L"Kein Installationsordner gefunden: Im Ordner " + folder + L" fehlt sources\\boot.wim.");
  return std::nullopt;
}

std::optional<std::wstring> InstallMediaPage::ImageFile(const std::wstring& folder) const {
  // The order is the precedence: where both install.wim and install.esd exist, install.wim is
  // read.
  for (const wchar_t* name : {L"\\sources\\install.wim", L"\\sources\\install.esd", L"\\sources\\install.swm"})
    if (platform::FileExists(folder + name)) return folder + name;
  return std::nullopt;
}

namespace {
// Called on the reader thread and not guarded by a lock, so it has to be set before a read starts.
std::function<void()> g_whileReading;
}  // namespace

void SetWhileReadingImagesForTesting(std::function<void()> action) { g_whileReading = std::move(action); }

// Keeps the window's thread waiting through the host while a second thread reads, and returns only
// after that thread has ended. A failure comes back as an empty reading, not as an exception from
// the thread.
WimReading InstallMediaPage::ReadImages(const std::wstring& imageFile) {
  for (ui::Button* button : buttons_) button->SetEnabled(false);
  // Runs on every way out, an exception included, so the buttons cannot stay disabled. While they
  // are off, no second read can be started from them.
  const platform::ScopeExit enableAgain([this] {
    for (ui::Button* button : buttons_) button->SetEnabled(true);
  });
  std::atomic<bool> done{false};
  WimReading reading;
  const HWND owner = host_.OwnerWindow();
  std::thread reader([&] {
    // An exception that left the thread's function would end the whole program. It is caught here
    // and a half-filled result is dropped.
    try {
      if (g_whileReading) g_whileReading();
      reading = ReadWimFile(
          [&imageFile](uint64_t offset, size_t size, std::string& out) {
            return platform::ReadBytesAt(imageFile, offset, size, out);
          },
          platform::FileSize(imageFile));
    } catch (const std::exception&) {
      reading = WimReading{};  // out of memory: not readable
    }
    // Set after the last write to reading. The atomic store and load make that result visible to
    // the waiting thread, which must not touch it earlier.
    done = true;
    // WM_NULL asks for no action; it only puts a message in the owner's queue, so that a wait on
    // that queue wakes and looks at done again.
    PostMessageW(owner, WM_NULL, 0, 0);
  });
  // Declared after everything the thread uses by reference, so it is destroyed first and joins
  // while those variables still live. It also covers an exception from the wait: destroying a
  // thread that is still joinable would terminate the program.
  const platform::ScopeExit join([&reader] { reader.join(); });
  host_.WaitUntil([&done] { return done.load(); });
  return reading;
}

void InstallMediaPage::btnReadEditionsClick() {
  const auto folder = InstallationFolder();
  if (!folder) return;
  // Emptied before the image is looked for, so a missing or refused image does not leave the
  // editions of an earlier one on show.
  editions_->SetRows({});
  const auto imageFile = ImageFile(*folder);
  if (!imageFile) {
    host_.ShowError(L"Im Installationsordner " + *folder +
                    L" fehlt sources\\install.wim (auch install.esd und install.swm).");
    return;
  }
  const WimReading reading = ReadImages(*imageFile);
  if (reading.verdict != WimVerdict::Read) {
    host_.ShowError(WimRefusalText(*imageFile, reading));
    return;
  }
  std::vector<std::vector<std::wstring>> rows;
  for (const WimImage& image : reading.images) rows.push_back(WimImageRow(image));
  editions_->SetRows(rows);
  // Here the language note appears whether or not the region box is ticked; writing the answer
  // file shows it only when the box is ticked.
  const std::wstring pcLanguage = facts_->Read().region.uiLanguage;
  ShowRegionNote(UiLanguageNote(pcLanguage, ChooseUiLanguage(pcLanguage, reading.images)));
  host_.SetStatus(L"Editionen gelesen: " + std::to_wstring(reading.images.size()) + L" aus " + *imageFile);
}

// A missing image is no error here, and the verdict is not looked at. With an empty list the
// architecture falls back to amd64 and the PC's display language is kept, so an answer file can
// still be written.
std::vector<WimImage> InstallMediaPage::ImagesForAnswerFile(const std::wstring& folder) {
  const auto imageFile = ImageFile(folder);
  if (!imageFile) return {};
  return ReadImages(*imageFile).images;
}

AnswerChoices InstallMediaPage::Choices() const {
  return AnswerChoices{.bypassRequirements = bypass_->Checked(),
                       .localAccount = localAccount_->Checked(),
                       .skipPrivacy = privacy_->Checked(),
                       .takeRegion = region_->Checked(),
                       .preventBitLocker = bitLocker_->Checked(),
                       .accountName = accountName_->Text()};
}

// An empty text takes away a note left by an earlier action.
void InstallMediaPage::ShowRegionNote(const std::wstring& text) {
  regionNote_->SetText(text);
  regionNote_->SetTextColour(kNoteRed);
  InvalidateRect(regionNote_->Handle(), nullptr, TRUE);
}

// True means that the file now lies under the ".bak" name and path is free. False means that
// nothing was changed, either because a backup exists or because the user did not agree. A failed
// rename throws.
bool InstallMediaPage::KeepForeignAnswerFile(const std::wstring& path, const std::wstring& question) {
  const std::wstring backup = path + L".bak";
  // The backup of an earlier foreign file would be lost under this one.
  if (platform::FileExists(backup)) {
    host_.ShowError(L"Im Installationsordner liegen schon eine fremde oder von Hand geänderte autounattend.xml und "
                    L"eine autounattend.xml.bak. Benennen Sie eine der beiden um oder löschen Sie sie; bis dahin "
                    L"bleibt alles, wie es ist.");
    return false;
  }
  if (host_.ShowMessage(question, platform::MsgKind::Confirmation, platform::MsgButtons::YesNo) !=
      platform::MsgResult::Yes)
    return false;
  // Without the flag for replacing, the rename fails if a ".bak" has appeared since the test
  // above, and that file survives. Write-through makes the call return only once the move has
  // reached the disk.
  if (!MoveFileExW(path.c_str(), backup.c_str(), MOVEFILE_WRITE_THROUGH)) platform::RaiseLastError();
  return true;
}

void InstallMediaPage::btnWriteAnswerFileClick() {
  const auto folder = InstallationFolder();
  if (!folder) return;
  // Taken once, before the wait in ReadImages: the choices checked below are the ones written,
  // even if a box changes while the image is read.
  const AnswerChoices choices = Choices();
  // With nothing ticked an existing answer file is left as it is; taking it away is the other
  // button's task.
  if (!choices.Any()) {
    host_.ShowMessage(L"Es ist keine Einstellung angekreuzt; die Antwortdatei wurde nicht geschrieben.",
                      platform::MsgKind::Information, platform::MsgButtons::Ok);
    return;
  }
  // The name matters only with the local account ticked, so an unusable name in the box does not
  // block the other choices.
  if (choices.localAccount && !ValidAccountName(choices.accountName)) {
    host_.ShowError(kAccountNameRules);
    return;
  }
  const std::wstring path = AnswerFilePath(*folder);
  // The order of the conditions matters: only an existing file is read, and only a foreign or
  // changed one leads to the question. The program's own unchanged file is replaced without
  // asking.
  if (platform::FileExists(path) && !OwnAnswerFile(path) &&
      !KeepForeignAnswerFile(path, L"Im Installationsordner liegt schon eine autounattend.xml, die nicht von diesem "
                                   L"Programm stammt oder von Hand geändert wurde. Ersetzen? Die bisherige Datei "
                                   L"wird als autounattend.xml.bak aufbewahrt."))
    return;
  // The components name the image's architecture; Setup shows a language the image has.
  const std::vector<WimImage> images = ImagesForAnswerFile(*folder);
  const AnswerArchitectureChoice architecture = AnswerArchitecture(images);
  // A copy, so the display language can be swapped below without touching the facts themselves.
  RegionFacts region = facts_->Read().region;
  const UiLanguageChoice language = ChooseUiLanguage(region.uiLanguage, images);
  // Has to come before the next assignment, which overwrites the PC's language that the note
  // needs. With a PC in de-DE and images only in en-US, region.uiLanguage is de-DE here and en-US
  // afterwards.
  ShowRegionNote(choices.takeRegion ? UiLanguageNote(region.uiLanguage, language) : L"");
  region.uiLanguage = language.language;
  const std::string bytes = BuildAnswerFile(choices, region, architecture.architecture);
  // A failure raises the system's error, so the success status below is not reached.
  if (!platform::ReplaceFileContents(path, bytes)) platform::RaiseLastError();
  const std::wstring note = ArchitectureNote(architecture);
  // The note is there only when the images did not settle the architecture; otherwise the status
  // ends with the path.
  host_.SetStatus(L"Antwortdatei geschrieben: " + path + (note.empty() ? L"" : L". " + note));
}

void InstallMediaPage::btnRemoveAnswerFileClick() {
  const auto folder = InstallationFolder();
  if (!folder) return;
  const std::wstring path = AnswerFilePath(*folder);
  if (!platform::FileExists(path)) {
    host_.ShowMessage(L"Im Installationsordner liegt keine autounattend.xml.", platform::MsgKind::Information,
                      platform::MsgButtons::Ok);
    return;
  }
  // Another's file, or this program's changed by hand: kept as ".bak", never deleted.
  if (!OwnAnswerFile(path)) {
    // For such a file the rename is the removal. If it is refused, both the file and the status
    // line stay as they were.
    if (KeepForeignAnswerFile(path, L"Die autounattend.xml im Installationsordner stammt nicht von diesem Programm "
                                    L"oder wurde von Hand geändert. Entfernen? Sie wird als autounattend.xml.bak "
                                    L"aufbewahrt."))
      host_.SetStatus(L"Antwortdatei entfernt; aufbewahrt als " + path + L".bak");
    // Leaves in both cases, so the delete below is reached only for the program's own unchanged
    // file.
    return;
  }
  if (!DeleteFileW(path.c_str())) platform::RaiseLastError();
  host_.SetStatus(L"Antwortdatei entfernt.");
}

}  // namespace media
