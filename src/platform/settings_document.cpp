/*
 * Finds and changes settings in a tree of XML elements and writes that tree as text. Reads go
 * through Find, which never adds an element, while writes go through ChildOrNew, which creates
 * what is missing; both cut the path with Segments, so they arrive at the same element. Integers
 * and booleans are stored as text by WriteString, and their readers give the fallback for text
 * that does not fit.
 */
#include "platform/settings_document.h"

#include <charconv>
#include <cwctype>

#include "platform/utf8.h"

namespace platform {

const XmlElement* XmlElement::Child(std::wstring_view childName) const {
  for (const XmlElement& c : children)
    if (c.name == childName) return &c;
  return nullptr;
}

// The reference points into the children vector, so adding another child to the same element may
// leave it dangling. With several children of one name the first is used, as in Child.
XmlElement& XmlElement::ChildOrNew(std::wstring_view childName) {
  for (XmlElement& c : children)
    if (c.name == childName) return c;
  children.push_back(XmlElement{std::wstring(childName), {}, {}, {}});
  return children.back();
}

std::wstring XmlElement::ChildText(std::wstring_view childName) const {
  const XmlElement* c = Child(childName);
  return c ? c->text : std::wstring();
}

std::optional<std::wstring> XmlElement::Attribute(std::wstring_view attributeName) const {
  for (const XmlAttribute& a : attributes)
    if (a.name == attributeName) return a.value;
  return std::nullopt;
}

namespace {

// Line breaks and tabs are written as character references because an XML parser turns a raw CR LF
// into LF, and raw breaks or tabs in an attribute into blanks.
void Escape(std::wstring& out, std::wstring_view text) {
  for (wchar_t c : text) {
    switch (c) {
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      case L'&': out += L"&amp;"; break;
      case L'"': out += L"&quot;"; break;
      case L'\r': out += L"&#13;"; break;
      case L'\n': out += L"&#10;"; break;
      case L'\t': out += L"&#9;"; break;
      default: out.push_back(c);
    }
  }
}

void Write(std::wstring& out, const XmlElement& e, int depth) {
  out.append(static_cast<size_t>(depth) * 2, L' ');
  out += L"<" + e.name;
  for (const XmlAttribute& a : e.attributes) {
    out += L" " + a.name + L"=\"";
    Escape(out, a.value);
    out += L"\"";
  }
  out += L">";
  // Text is written only for an element without children, and with no break or indent around it,
  // since these would become part of the value.
  if (e.children.empty()) {
    Escape(out, e.text);
  } else {
    out += L"\r\n";
    for (const XmlElement& c : e.children) Write(out, c, depth + 1);
    out.append(static_cast<size_t>(depth) * 2, L' ');
  }
  out += L"</" + e.name + L">\r\n";
}

// Empty segments are dropped, so leading, trailing and doubled backslashes do not matter:
// "\Main\\Last File" gives "Main" and "Last_File".
std::vector<std::wstring> Segments(std::wstring_view path) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  for (;;) {
    const size_t cut = path.find(L'\\', start);
    const std::wstring_view part = path.substr(start, cut == std::wstring_view::npos ? std::wstring_view::npos : cut - start);
    if (!part.empty()) parts.push_back(SettingsDocument::ElementName(part));
    if (cut == std::wstring_view::npos) break;
    start = cut + 1;
  }
  return parts;
}

}  // namespace

std::string SerializeXml(const XmlElement& root, std::wstring_view comment) {
  std::wstring out = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  if (!comment.empty()) out += L"<!-- " + std::wstring(comment) + L" -->\r\n";
  Write(out, root, 0);
  return ToUtf8(out);
}

SettingsDocument::SettingsDocument(std::wstring rootName) { root_.name = std::move(rootName); }

bool SettingsDocument::Load(std::string_view bytes) {
  // Emptied before parsing, so a failure leaves no old values. The root's name stays, as the
  // parsed root is compared with it.
  root_.children.clear();
  root_.text.clear();
  root_.attributes.clear();
  auto parsed = ParseXml(bytes);
  if (!parsed || parsed->name != root_.name) return false;
  root_ = std::move(*parsed);
  return true;
}

std::string SettingsDocument::Save() const { return SerializeXml(root_); }

// Digits, "-" and "." are kept except in first place, where an XML name may not have them: "2nd
// Drive" becomes "_nd_Drive". Different segments can end up as one name: "a b" and "a_b" name the
// same element.
std::wstring SettingsDocument::ElementName(std::wstring_view segment) {
  std::wstring name;
  for (size_t i = 0; i < segment.size(); ++i) {
    const wchar_t c = segment[i];
    const bool letter = std::iswalpha(static_cast<wint_t>(c)) || c == L'_';
    const bool other = std::iswdigit(static_cast<wint_t>(c)) || c == L'-' || c == L'.';
    if (letter || (i > 0 && other)) name.push_back(c);
    else name.push_back(L'_');  // white space and characters not allowed here
  }
  return name;
}

const XmlElement* SettingsDocument::Find(std::wstring_view path) const {
  const XmlElement* at = &root_;
  for (const std::wstring& segment : Segments(path)) {
    at = at->Child(segment);
    if (!at) return nullptr;
  }
  // A path without segments ends at the root, which is not a value.
  return at == &root_ ? nullptr : at;
}

bool SettingsDocument::ValueExists(std::wstring_view path) const { return Find(path) != nullptr; }

std::wstring SettingsDocument::ReadString(std::wstring_view path, std::wstring_view fallback) const {
  const XmlElement* e = Find(path);
  return e ? e->text : std::wstring(fallback);
}

int SettingsDocument::ReadInteger(std::wstring_view path, int fallback) const {
  const XmlElement* e = Find(path);
  if (!e) return fallback;
  std::string digits;
  for (wchar_t c : e->text) {
    // Checked before the cast, which could cut a character down to a digit: U+0131 would become
    // 0x31, "1".
    if (c > 0x7F) return fallback;
    digits.push_back(static_cast<char>(c));
  }
  int value = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be a number that fits an int: "12px" stops at "p" and gives the fallback,
  // as do empty text, a leading blank or "+", and an overflow.
  if (ec != std::errc() || p != digits.data() + digits.size() || digits.empty()) return fallback;
  return value;
}

bool SettingsDocument::ReadBoolean(std::wstring_view path, bool fallback) const {
  const XmlElement* e = Find(path);
  if (!e) return fallback;
  if (e->text == L"Y") return true;
  if (e->text == L"N") return false;
  return fallback;
}

void SettingsDocument::WriteString(std::wstring_view path, std::wstring_view value) {
  XmlElement* at = &root_;
  for (const std::wstring& segment : Segments(path)) at = &at->ChildOrNew(segment);
  if (at == &root_) return;
  // The value takes the place of any nested elements; if they stayed, Write would leave the text
  // out. Attributes are kept.
  at->children.clear();
  at->text = std::wstring(value);
}

void SettingsDocument::WriteInteger(std::wstring_view path, int value) {
  WriteString(path, std::to_wstring(value));
}

void SettingsDocument::WriteBoolean(std::wstring_view path, bool value) { WriteString(path, value ? L"Y" : L"N"); }

}  // namespace platform
