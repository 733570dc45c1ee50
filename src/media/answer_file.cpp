#include "media/answer_file.h"

#include <algorithm>

#include "platform/settings_document.h"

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
  XmlElement& setup = doc.Component(L"windowsPE", L"Microsoft-Windows-Setup");
  // An empty key: Setup asks for one as it always does.
  Add(Add(Add(setup, L"UserData"), L"ProductKey"), L"Key");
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
  // The user sets a password at the first logon.
  XmlElement& command = AddListEntry(Add(shell, L"FirstLogonCommands"), L"SynchronousCommand");
  Add(command, L"Order", L"1");
  Add(command, L"CommandLine", L"net user \"" + name + L"\" /logonpasswordchg:yes");
}

}  // namespace

bool ValidAccountName(std::wstring_view name) {
  if (name.empty() || name.size() > 20) return false;
  if (name.find_first_of(kForbiddenInNames) != std::wstring_view::npos) return false;
  return name.find_first_not_of(L". ") != std::wstring_view::npos;
}

std::wstring AnswerArchitecture(const std::vector<WimImage>& images) {
  std::optional<unsigned> shared;
  for (const WimImage& image : images) {
    if (!image.arch || (shared && *shared != *image.arch)) return L"amd64";
    shared = image.arch;
  }
  if (shared == 0u) return L"x86";
  if (shared == 12u) return L"arm64";
  return L"amd64";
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
  return platform::SerializeXml(doc.Root(), kAnswerFileComment);
}

bool WrittenByThisProgram(std::string_view bytes) {
  // The file begins as this program writes it: the declaration, then its comment.
  const std::string start = platform::SerializeXml(platform::XmlElement{L"x", {}, {}, {}}, kAnswerFileComment);
  const std::string_view prefix = std::string_view(start).substr(0, start.find("<x>"));
  return bytes.substr(0, prefix.size()) == prefix;
}

}  // namespace media
