#include "media/answer_file.h"

#include <algorithm>

#include "platform/settings_document.h"
#include "platform/utf8.h"

namespace media {
namespace {

using platform::XmlElement;

constexpr std::wstring_view kForbiddenInNames = L"\"/\\[]:;|=,+*?<>@";

XmlElement Element(std::wstring name, std::wstring text = {}) { return XmlElement{std::move(name), std::move(text), {}, {}}; }

XmlElement& Add(XmlElement& parent, std::wstring name, std::wstring text = {}) {
  parent.children.push_back(Element(std::move(name), std::move(text)));
  return parent.children.back();
}

// An entry of a list that Setup adds to what it already has.
XmlElement& AddListEntry(XmlElement& parent, std::wstring name) {
  XmlElement& entry = Add(parent, std::move(name));
  entry.attributes.push_back({L"wcm:action", L"add"});
  return entry;
}

std::wstring DwordCommand(std::wstring_view key, std::wstring_view value) {
  return L"reg add \"" + std::wstring(key) + L"\" /v " + std::wstring(value) + L" /t REG_DWORD /d 1 /f";
}

// RunSynchronous with its commands numbered from 1.
void AddRunSynchronous(XmlElement& component, const std::vector<std::wstring>& commands) {
  XmlElement& run = Add(component, L"RunSynchronous");
  int order = 0;
  for (const std::wstring& command : commands) {
    XmlElement& entry = AddListEntry(run, L"RunSynchronousCommand");
    Add(entry, L"Order", std::to_wstring(++order));
    Add(entry, L"Path", command);
  }
}

class AnswerDocument {
 public:
  explicit AnswerDocument(std::wstring_view architecture) : architecture_(architecture) {
    root_.name = L"unattend";
    root_.attributes = {{L"xmlns", L"urn:schemas-microsoft-com:unattend"},
                        {L"xmlns:wcm", L"http://schemas.microsoft.com/WMIConfig/2002/State"}};
  }

  // The component of that pass, made with its pass on first use; passes stand in the order
  // Setup runs them.
  XmlElement& Component(std::wstring_view pass, std::wstring_view name) {
    XmlElement& settings = Pass(pass);
    for (XmlElement& c : settings.children)
      if (c.Attribute(L"name") == name) return c;
    XmlElement& component = Add(settings, L"component");
    component.attributes = {{L"name", std::wstring(name)},
                            {L"processorArchitecture", architecture_},
                            {L"publicKeyToken", L"31bf3856ad364e35"},
                            {L"language", L"neutral"},
                            {L"versionScope", L"nonSxS"}};
    return component;
  }

  const XmlElement& Root() {
    constexpr std::wstring_view kPassOrder[] = {L"windowsPE", L"specialize", L"oobeSystem"};
    auto rank = [&](const XmlElement& e) {
      return std::find(std::begin(kPassOrder), std::end(kPassOrder), e.Attribute(L"pass").value_or(L"")) -
             std::begin(kPassOrder);
    };
    std::stable_sort(root_.children.begin(), root_.children.end(),
                     [&](const XmlElement& a, const XmlElement& b) { return rank(a) < rank(b); });
    return root_;
  }

 private:
  XmlElement& Pass(std::wstring_view pass) {
    for (XmlElement& s : root_.children)
      if (s.Attribute(L"pass") == pass) return s;
    XmlElement& settings = Add(root_, L"settings");
    settings.attributes = {{L"pass", std::wstring(pass)}};
    return settings;
  }

  std::wstring architecture_;
  XmlElement root_;
};

void AddBypass(AnswerDocument& doc) {
  // No UserData: Key takes no empty value, and without it Setup asks for a key as always.
  XmlElement& setup = doc.Component(L"windowsPE", L"Microsoft-Windows-Setup");
  constexpr const wchar_t* kLabConfig = L"HKLM\\SYSTEM\\Setup\\LabConfig";
  AddRunSynchronous(setup, {DwordCommand(kLabConfig, L"BypassTPMCheck"), DwordCommand(kLabConfig, L"BypassSecureBootCheck"),
                            DwordCommand(kLabConfig, L"BypassRAMCheck")});
}

void AddLocalAccount(XmlElement& shell, const std::wstring& name) {
  XmlElement& account = AddListEntry(Add(Add(shell, L"UserAccounts"), L"LocalAccounts"), L"LocalAccount");
  XmlElement& password = Add(account, L"Password");
  Add(password, L"Value", kEmptyPasswordValue);
  Add(password, L"PlainText", L"false");
  Add(account, L"DisplayName", name);
  Add(account, L"Group", L"Administrators");
  Add(account, L"Name", name);
  // Setup runs this after the first logon: the password is asked for at the next one.
  XmlElement& command = AddListEntry(Add(shell, L"FirstLogonCommands"), L"SynchronousCommand");
  Add(command, L"Order", L"1");
  Add(command, L"CommandLine", L"net user \"" + name + L"\" /logonpasswordchg:yes");
}

// The first line of every file SerializeXml writes.
std::string Declaration() {
  const std::string plain = platform::SerializeXml(XmlElement{L"x", {}, {}, {}});
  return plain.substr(0, plain.find("\r\n") + 2);
}

// The declaration and the comment up to its checksum.
std::string CommentStart() {
  return Declaration() + "<!-- " + platform::ToUtf8(kAnswerFileComment) + "; Prüfsumme ";
}
constexpr std::string_view kCommentEnd = " -->\r\n";
constexpr size_t kChecksumDigits = 16;

// FNV-1a over the declaration and the rest, as 16 hexadecimal digits: enough to tell a file
// changed by hand from the one written.
std::string Checksum(std::string_view declaration, std::string_view rest) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (std::string_view part : {declaration, rest})
    for (unsigned char c : part) hash = (hash ^ c) * 0x100000001B3ull;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(kChecksumDigits, '0');
  for (size_t i = kChecksumDigits; i-- > 0; hash >>= 4) text[i] = kDigits[hash & 0xF];
  return text;
}

}  // namespace

bool ValidAccountName(std::wstring_view name) {
  if (name.empty() || name.size() > 20) return false;
  if (name.find_first_of(kForbiddenInNames) != std::wstring_view::npos) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const wchar_t c = name[i];
    // "%" would be expanded on the command line that asks for the password.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == L'%' || c == 0xFFFE || c == 0xFFFF) return false;
    const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
    if (low) return false;
    if (high) {
      if (i + 1 == name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return name.find_first_not_of(L". ") != std::wstring_view::npos;
}

AnswerArchitectureChoice AnswerArchitecture(const std::vector<WimImage>& images) {
  using Because = AnswerArchitectureChoice::Because;
  std::optional<unsigned> shared;
  for (const WimImage& image : images) {
    if (!image.arch || (shared && *shared != *image.arch)) return {L"amd64", Because::ImagesDisagree};
    shared = image.arch;
  }
  if (!shared) return {L"amd64", Because::NoImages};
  if (shared == 0u) return {L"x86", Because::ImagesAgree};
  if (shared == 12u) return {L"arm64", Because::ImagesAgree};
  if (shared == 9u) return {L"amd64", Because::ImagesAgree};
  return {L"amd64", Because::ImagesDisagree};  // 32-bit ARM and others have no component here
}

std::wstring ArchitectureNote(const AnswerArchitectureChoice& choice) {
  switch (choice.because) {
    case AnswerArchitectureChoice::Because::ImagesAgree: return {};
    case AnswerArchitectureChoice::Because::ImagesDisagree:
      return L"Architektur " + choice.architecture + L", da die Abbilder keine gemeinsame angeben.";
    case AnswerArchitectureChoice::Because::NoImages: break;
  }
  return L"Architektur " + choice.architecture + L", da keine Abbilder gelesen werden konnten.";
}

UiLanguageChoice ChooseUiLanguage(const std::wstring& pcLanguage, const std::vector<WimImage>& images) {
  if (images.empty()) return {pcLanguage, false};
  auto lower = [](std::wstring text) {
    for (wchar_t& c : text) c = (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    return text;
  };
  for (const WimImage& image : images) {
    std::vector<std::wstring> all = image.languages;
    all.push_back(image.language);
    for (const std::wstring& language : all)
      if (!language.empty() && lower(language) == lower(pcLanguage)) return {pcLanguage, false};
  }
  const std::wstring fallback = images.front().language;
  if (fallback.empty()) return {pcLanguage, false};  // the images name no language to fall back to
  return {fallback, true};
}

std::wstring UiLanguageNote(const std::wstring& pcLanguage, const UiLanguageChoice& choice) {
  if (!choice.pcLanguageMissing) return {};
  return L"Abbild ohne " + pcLanguage + L": Setup zeigt " + choice.language;
}

std::string BuildAnswerFile(const AnswerChoices& choices, const RegionFacts& region, std::wstring_view architecture) {
  AnswerDocument doc(architecture);
  if (choices.bypassRequirements) AddBypass(doc);
  std::vector<std::wstring> specialize;
  if (choices.localAccount)
    specialize.push_back(DwordCommand(L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\OOBE", L"BypassNRO"));
  if (choices.preventBitLocker)
    specialize.push_back(DwordCommand(L"HKLM\\SYSTEM\\CurrentControlSet\\Control\\BitLocker", L"PreventDeviceEncryption"));
  if (!specialize.empty()) AddRunSynchronous(doc.Component(L"specialize", L"Microsoft-Windows-Deployment"), specialize);
  if (choices.takeRegion) {
    XmlElement& international = doc.Component(L"oobeSystem", L"Microsoft-Windows-International-Core");
    Add(international, L"InputLocale", region.inputLocale);
    Add(international, L"SystemLocale", region.systemLocale);
    Add(international, L"UILanguage", region.uiLanguage);
    Add(international, L"UserLocale", region.userLocale);
  }
  if (choices.skipPrivacy || choices.localAccount) {
    XmlElement& shell = doc.Component(L"oobeSystem", L"Microsoft-Windows-Shell-Setup");
    if (choices.skipPrivacy) Add(Add(shell, L"OOBE"), L"ProtectYourPC", L"3");
    if (choices.localAccount) AddLocalAccount(shell, choices.accountName);
  }
  // The comment is written with the checksum of everything else in the file.
  const std::string plain = platform::SerializeXml(doc.Root());
  const std::string declaration = Declaration();
  const std::string rest = plain.substr(declaration.size());
  return declaration + CommentStart().substr(declaration.size()) + Checksum(declaration, rest) +
         std::string(kCommentEnd) + rest;
}

bool WrittenByThisProgram(std::string_view bytes) {
  // The declaration, the comment with the checksum of everything else, then the rest.
  const std::string start = CommentStart();
  if (bytes.substr(0, start.size()) != start) return false;
  const std::string_view afterStart = bytes.substr(start.size());
  const size_t end = afterStart.find(kCommentEnd);
  if (end != kChecksumDigits) return false;
  const std::string_view rest = afterStart.substr(end + kCommentEnd.size());
  return afterStart.substr(0, end) == Checksum(Declaration(), rest);
}

}  // namespace media
