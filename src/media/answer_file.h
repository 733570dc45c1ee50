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
// The first comment of every answer file this program writes.
inline constexpr const wchar_t* kAnswerFileComment =
    L"Geschrieben von ZEITHOF Windows-Mediforge 4.0 (Installationsmedium anpassen)";
// The Password value that stands for an empty password when PlainText is false.
inline constexpr const wchar_t* kEmptyPasswordValue = L"UABhAHMAcwB3AG8AcgBkAA==";

// Windows' rules for a local account's name: 1 to 20 characters, not only dots and
// blanks, none of " / \ [ ] : ; | = , + * ? < > @.
bool ValidAccountName(std::wstring_view name);

// The architecture the components name: amd64, x86 or arm64 when every image agrees on
// one of them, amd64 otherwise (also when there are none).
std::wstring AnswerArchitecture(const std::vector<WimImage>& images);

// The file's bytes: UTF-8 with the XML declaration and the program's comment first.
std::string BuildAnswerFile(const AnswerChoices& choices, const RegionFacts& region, std::wstring_view architecture);

// Whether the bytes are an answer file that this program wrote.
bool WrittenByThisProgram(std::string_view bytes);

}  // namespace media
