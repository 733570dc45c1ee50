#pragma once
// The settings held in memory: a tree of XML elements below one root element. A value's
// path is a text of backslash-separated segments; each segment but the last names a nested
// element, the last one the element whose text is the value.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct XmlAttribute {
  std::wstring name;
  std::wstring value;
};

struct XmlElement {
  std::wstring name;
  std::wstring text;
  std::vector<XmlElement> children;
  std::vector<XmlAttribute> attributes;

  const XmlElement* Child(std::wstring_view childName) const;
  XmlElement& ChildOrNew(std::wstring_view childName);
  // The text of the first child of that name, or empty text.
  std::wstring ChildText(std::wstring_view childName) const;
  // The value of the attribute, or nothing when the element has none of that name.
  std::optional<std::wstring> Attribute(std::wstring_view attributeName) const;
};

// Parses XML in the encoding it declares (see DecodeXmlBytes: UTF-8, UTF-16 with its byte
// order mark, ISO-8859-1, Windows-1252). Returns nothing for text that is not well-formed
// (also an attribute named twice) or not in an encoding that can be read whole.
std::optional<XmlElement> ParseXml(std::string_view bytes);
// The same, reading no more than maxNodes elements and attributes together: more give
// nothing, with tooLarge set.
std::optional<XmlElement> ParseXml(std::string_view bytes, size_t maxNodes, bool& tooLarge);

// Writes UTF-8 XML with a declaration, two blanks of indent per level and CR LF line ends;
// a comment, when given, stands on the line after the declaration.
std::string SerializeXml(const XmlElement& root, std::wstring_view comment = {});

class SettingsDocument {
 public:
  explicit SettingsDocument(std::wstring rootName = L"Configuration");

  // Replaces the content with the file's bytes. Text that cannot be decoded or parsed, or
  // whose root has another name, leaves the document empty and returns false.
  bool Load(std::string_view bytes);
  std::string Save() const;

  // Element name for a path segment: white space and characters that may not stand in an
  // XML name become "_".
  static std::wstring ElementName(std::wstring_view segment);

  bool ValueExists(std::wstring_view path) const;
  std::wstring ReadString(std::wstring_view path, std::wstring_view fallback) const;
  int ReadInteger(std::wstring_view path, int fallback) const;
  bool ReadBoolean(std::wstring_view path, bool fallback) const;  // "Y" / "N"

  void WriteString(std::wstring_view path, std::wstring_view value);
  void WriteInteger(std::wstring_view path, int value);
  void WriteBoolean(std::wstring_view path, bool value);

  const XmlElement& Root() const { return root_; }

 private:
  const XmlElement* Find(std::wstring_view path) const;
  XmlElement root_;
};

}  // namespace platform
