#pragma once
// The answer file autounattend.xml that Windows Setup reads from the root of the medium:
// the ticked choices and the facts of this PC go in, the file's text comes out.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/wim_description.h"

namespace media {

struct AnswerChoices {
  bool bypassRequirements = false;  // TPM 2.0, Secure Boot, 4 GB RAM
  bool localAccount = false;
  bool skipPrivacy = false;
  bool takeRegion = false;
  bool preventBitLocker = false;
  std::wstring accountName;  // for the local account

  bool Any() const { return bypassRequirements || localAccount || skipPrivacy || takeRegion || preventBitLocker; }
};

// Language, region and keyboard of the running system.
struct RegionFacts {
  std::wstring inputLocale;   // "0407:00000407"
  std::wstring systemLocale;  // "de-DE"
  std::wstring userLocale;
  std::wstring uiLanguage;
};

// What the page reads of the running system.
struct SetupFacts {
  std::wstring userName;
  RegionFacts region;
  // Whether the processor lacks SSE4.2 or POPCNT; nothing when that could not be asked.
  std::optional<bool> lacksSse42OrPopcnt;
};

// Where the facts come from: the running Windows, or whatever a test gives.
class SetupFactSource {
 public:
  virtual SetupFacts Read() = 0;

 protected:
  ~SetupFactSource() = default;
};

inline constexpr const wchar_t* kAnswerFileName = L"autounattend.xml";
// The first comment of every answer file this program writes; the file's checksum follows
// it in the comment.
inline constexpr const wchar_t* kAnswerFileComment =
    L"Geschrieben von ZEITHOF Windows-Mediforge 4.0 (Installationsmedium anpassen)";
// The Password value that stands for an empty password when PlainText is false.
inline constexpr const wchar_t* kEmptyPasswordValue = L"UABhAHMAcwB3AG8AcgBkAA==";

// Windows' rules for a local account's name: 1 to 20 characters, not only dots and
// blanks, none of " / \ [ ] : ; | = , + * ? < > @; and none the answer file or the
// command that asks for the password would change: no control character (tab and line
// feed too), no "%", no U+FFFE or U+FFFF, no half of a surrogate pair.
bool ValidAccountName(std::wstring_view name);
// The error box's text for a name that breaks the rules.
inline constexpr const wchar_t* kAccountNameRules =
    L"Der Kontoname ist ungültig: 1 bis 20 Zeichen, nicht nur Punkte oder Leerzeichen, keines der Zeichen \" / \\ "
    L"[ ] : ; | = , + * ? < > @ %, keine Steuerzeichen (auch kein Tabulator und kein Zeilenumbruch), nicht "
    L"U+FFFE oder U+FFFF und keine einzelnen Ersatzzeichen (Surrogate).";

// The architecture the components name: amd64, x86 or arm64 when every image agrees on
// one of them, amd64 otherwise, and why.
struct AnswerArchitectureChoice {
  enum class Because { ImagesAgree, ImagesDisagree, NoImages };
  std::wstring architecture;
  Because because = Because::NoImages;
};
AnswerArchitectureChoice AnswerArchitecture(const std::vector<WimImage>& images);
// For the status line where the images did not decide it; empty where they did.
std::wstring ArchitectureNote(const AnswerArchitectureChoice& choice);

// Setup's display language: the PC's where the images have it (or none could be read),
// else the first image's default language.
struct UiLanguageChoice {
  std::wstring language;
  bool pcLanguageMissing = false;  // the PC's language is not among the images' languages
};
UiLanguageChoice ChooseUiLanguage(const std::wstring& pcLanguage, const std::vector<WimImage>& images);
// The note beside the box when the PC's language is not in the image; empty otherwise.
std::wstring UiLanguageNote(const std::wstring& pcLanguage, const UiLanguageChoice& choice);

// The file's bytes: UTF-8 with the XML declaration and the program's comment first.
std::string BuildAnswerFile(const AnswerChoices& choices, const RegionFacts& region, std::wstring_view architecture);

// Whether the bytes are an answer file that this program wrote and that nobody changed
// since: its checksum matches the rest of the file.
bool WrittenByThisProgram(std::string_view bytes);

}  // namespace media
