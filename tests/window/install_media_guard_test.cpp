// "Installationsmedium anpassen" where a user or a hostile image could hurt: a hand-edited
// answer file, a language the image lacks, images that decide no architecture, a later
// part of a split set, and a 16 MB description read while the window goes on answering.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/settings_document.h"
#include "platform/utf8.h"
#include "window/install_media_fixture.h"

namespace {

using testing_support::Exists;
using testing_support::InstallMediaTest;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// The answer file as written, with one value changed by hand.
std::string EditedByHand(std::string written) {
  const size_t at = written.find("<ProtectYourPC>3<");
  if (at != std::string::npos) written.replace(at, 17, "<ProtectYourPC>1<");
  return written;
}

TEST_F(InstallMediaTest, AnAnswerFileEditedByHandIsAskedForAndKeptAsBak) {
  TickAll(L"Anna");
  Click(L"btnWriteAnswerFile");
  const std::string edited = EditedByHand(ReadFileBytes(AnswerFile()));
  ASSERT_NE(edited, ReadFileBytes(AnswerFile()));

  // Removing it: the question, and on Yes the file goes to ".bak", never away.
  WriteFileBytes(AnswerFile(), edited);
  dialogs_.messages.clear();
  dialogs_.answers = {platform::MsgResult::Yes};
  Click(L"btnRemoveAnswerFile");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].kind, platform::MsgKind::Confirmation);
  EXPECT_FALSE(Exists(AnswerFile()));
  EXPECT_EQ(ReadFileBytes(AnswerFile() + L".bak"), edited);
  EXPECT_EQ(Status(), L"Antwortdatei entfernt; aufbewahrt als " + AnswerFile() + L".bak");
  DeleteFileW((AnswerFile() + L".bak").c_str());

  // Writing over it: the question, and on Yes the edited file is kept as ".bak".
  WriteFileBytes(AnswerFile(), edited);
  dialogs_.messages.clear();
  dialogs_.answers = {platform::MsgResult::Yes};
  Click(L"btnWriteAnswerFile");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].buttons, platform::MsgButtons::YesNo);
  EXPECT_EQ(ReadFileBytes(AnswerFile() + L".bak"), edited);
  EXPECT_TRUE(media::WrittenByThisProgram(ReadFileBytes(AnswerFile())));
}

TEST_F(InstallMediaTest, SetupShowsTheImagesLanguageWhereItLacksThePcsAndTheNoteSaysSo) {
  facts_.facts.region.uiLanguage = L"fr-FR";
  Get<ui::CheckBox>(L"chkTakeRegion").SetChecked(true);
  Click(L"btnWriteAnswerFile");
  const auto parsed = platform::ParseXml(ReadFileBytes(AnswerFile()));
  ASSERT_TRUE(parsed);
  const platform::XmlElement* international = nullptr;
  for (const auto& settings : parsed->children)
    for (const auto& component : settings.children)
      if (component.Attribute(L"name") == L"Microsoft-Windows-International-Core") international = &component;
  ASSERT_NE(international, nullptr);
  EXPECT_EQ(international->ChildText(L"UILanguage"), L"de-DE") << "the first image's default language";
  EXPECT_EQ(international->ChildText(L"InputLocale"), L"0407:00000407") << "the PC's keyboard stays";
  EXPECT_EQ(international->ChildText(L"SystemLocale"), L"de-DE");
  EXPECT_EQ(international->ChildText(L"UserLocale"), L"de-AT");
  EXPECT_EQ(Get<ui::Label>(L"lblRegionNote").Text(), L"Abbild ohne fr-FR: Setup zeigt de-DE");

  facts_.facts.region.uiLanguage = L"de-AT";  // the second image has it
  Click(L"btnWriteAnswerFile");
  EXPECT_EQ(Get<ui::Label>(L"lblRegionNote").Text(), L"");
}

TEST_F(InstallMediaTest, TheStatusLineSaysWhichArchitectureWasWrittenAndWhy) {
  Get<ui::CheckBox>(L"chkSkipPrivacy").SetChecked(true);
  UseImage(L"x64.wim");
  Click(L"btnWriteAnswerFile");
  EXPECT_EQ(Status(), L"Antwortdatei geschrieben: " + AnswerFile()) << "the images agree: nothing to say";
  DeleteFileW((folder_ + L"\\sources\\install.wim").c_str());
  Click(L"btnWriteAnswerFile");
  EXPECT_EQ(Status(), L"Antwortdatei geschrieben: " + AnswerFile() +
                          L". Architektur amd64, da keine Abbilder gelesen werden konnten.");
}

TEST_F(InstallMediaTest, ALaterPartOfASplitSetIsNamedAsSuch) {
  DeleteFileW((folder_ + L"\\sources\\install.wim").c_str());
  UseImage(L"install2.swm", L"install.swm");
  Click(L"btnReadEditions");
  const std::wstring shown = ErrorShown();
  EXPECT_EQ(shown.substr(0, shown.find(L" von ")), L"Die Datei " + folder_ + L"\\sources\\install.swm ist Teil 2");
  EXPECT_NE(shown.find(L" eines geteilten Abbilds. Die Editionen stehen nur im ersten Teil (install.swm)."),
            std::wstring::npos);
  EXPECT_TRUE(Rows().empty());
}

// A WIM file of a header and a description of about 16 MB: a million and more empty images.
std::string HostileWim() {
  std::string description = "\xFF\xFE";
  auto add = [&description](const char* text) {
    for (const char* c = text; *c; ++c) description += std::string{*c, '\0'};
  };
  add("<WIM>");
  while (description.size() < media::kMaxWimDescriptionBytes - 64) add("<IMAGE/>");
  add("</WIM>");
  std::string header(media::kWimHeaderBytes, '\0');
  header.replace(0, 5, "MSWIM");
  header[8] = static_cast<char>(media::kWimHeaderBytes);
  header[40] = header[42] = header[44] = 1;  // part 1 of 1, one image
  for (int i = 0; i < 7; ++i) header[72 + i] = static_cast<char>(description.size() >> (8 * i));
  header[80] = static_cast<char>(media::kWimHeaderBytes);
  return header + description;
}

// While the editions are read, another thread sends the window a message every 10 ms and
// times the answer. The reading is held at its start until the window has answered a few
// times, so it shows that the window answers while the reading runs, whatever the speed of
// the machine; the bound on the slowest answer only tells a frozen window from a busy one.
TEST_F(InstallMediaTest, AHostileDescriptionNeverStopsTheWindowAndGetsTheErrorBox) {
  WriteFileBytes(folder_ + L"\\sources\\install.wim", HostileWim());
  const HWND window = form_->Handle();
  const DWORD uiThread = GetCurrentThreadId();
  using Clock = std::chrono::steady_clock;
  std::atomic<bool> reading{false}, stop{false};
  std::atomic<int> answersWhileReading{0};
  std::atomic<long long> slowestMs{0};
  std::vector<long long> latencies;  // of the answers while reading, for the report
  std::thread pinger([&] {
    while (!stop) {
      const auto sent = Clock::now();
      DWORD_PTR result = 0;
      const bool answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result) != 0;
      const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
      if (reading) {
        if (answered) ++answersWhileReading;
        latencies.push_back(answered ? ms : 10000);
        slowestMs = std::max<long long>(slowestMs, answered ? ms : 10000);
      }
      Sleep(10);
    }
  });
  DWORD readerThread = 0;
  bool buttonOffWhileReading = false;
  Clock::time_point released{};
  media::SetWhileReadingImagesForTesting([&] {
    readerThread = GetCurrentThreadId();
    buttonOffWhileReading = !IsWindowEnabled(Get<ui::Button>(L"btnReadEditions").Handle());
    reading = true;
    for (int waited = 0; answersWhileReading < 5 && waited < 20000; waited += 10) Sleep(10);
    released = Clock::now();
  });
  Click(L"btnReadEditions");
  const auto finished = Clock::now();
  reading = false;
  stop = true;
  pinger.join();
  media::SetWhileReadingImagesForTesting(nullptr);

  EXPECT_NE(readerThread, 0u);
  EXPECT_NE(readerThread, uiThread) << "the description is read on a thread of its own";
  EXPECT_TRUE(buttonOffWhileReading) << "no second reading while one runs";
  EXPECT_GE(answersWhileReading, 5) << "the window answered while the reading ran";
  EXPECT_LT(slowestMs, 2000) << "a window that stops answering for seconds is frozen";
  EXPECT_EQ(ErrorShown(), L"Die Datei " + folder_ +
                              L"\\sources\\install.wim wird nicht gelesen: Ihre Beschreibung der Abbilder hat mehr als "
                              L"65536 Elemente und Attribute.");
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(IsWindowEnabled(Get<ui::Button>(L"btnReadEditions").Handle()));
  std::sort(latencies.begin(), latencies.end());
  const long long readMs = std::chrono::duration_cast<std::chrono::milliseconds>(finished - released).count();
  std::printf("16 MB description: read and refused in %lld ms after the hold; %zu answers while reading, "
              "median %lld ms, slowest %lld ms\n",
              readMs, latencies.size(), latencies.empty() ? 0 : latencies[latencies.size() / 2],
              static_cast<long long>(slowestMs));
}

}  // namespace

