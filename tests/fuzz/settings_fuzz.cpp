// The settings reader: every document that loads, saved and loaded again, gives the same
// values and attributes, and saving that again gives the same bytes.
#include <string_view>

#include "fuzz_input.h"
#include "platform/settings_document.h"

namespace {

bool SameTree(const platform::XmlElement& a, const platform::XmlElement& b) {
  if (a.name != b.name || a.text != b.text || a.children.size() != b.children.size()) return false;
  if (a.attributes.size() != b.attributes.size()) return false;
  for (size_t i = 0; i < a.attributes.size(); ++i)
    if (a.attributes[i].name != b.attributes[i].name || a.attributes[i].value != b.attributes[i].value) return false;
  for (size_t i = 0; i < a.children.size(); ++i)
    if (!SameTree(a.children[i], b.children[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::SettingsDocument first;
  if (!first.Load(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  const std::string saved = first.Save();
  platform::SettingsDocument second;
  fuzz::Check(second.Load(saved), "a saved document does not load");
  fuzz::Check(SameTree(first.Root(), second.Root()), "values changed on the way through the file");
  fuzz::Check(second.Save() == saved, "saving again gives other bytes");
  // Values written through the document's own interface survive too.
  for (const auto& values = fuzz::Values(data, size); const std::wstring& v : values) {
    platform::SettingsDocument doc;
    doc.WriteString(L"Form1\\edtName_Text", v);
    platform::SettingsDocument back;
    fuzz::Check(back.Load(doc.Save()), "a written value makes the file unreadable");
    fuzz::Check(back.ReadString(L"Form1\\edtName_Text", L"?") == doc.ReadString(L"Form1\\edtName_Text", L"!"),
                "a written value changed on the way through the file");
  }
  return 0;
}
