// Reads XML text into a tree of elements: a small reader of the well-formed subset the
// program's files use, without document types, whose work grows with the text's length.
#include <charconv>
#include <cwctype>
#include <unordered_set>

#include "platform/settings_document.h"
#include "platform/utf8.h"
#include "platform/xml_encoding.h"

namespace platform {
namespace {

// A recursive-descent reader for one text: pos_ is the cursor that all parsing steps share and
// move forward. A failure returns at once and leaves the cursor where it stood, so a reader serves
// for a single Document call. The view does not own its text, which must outlive the reader.
// Element calls itself for children, bounded by depth_, while nodesLeft_ bounds elements and
// attributes together.
class XmlReader {
 public:
  XmlReader(std::wstring_view text, size_t maxNodes) : s_(text), nodesLeft_(maxNodes) {}
  // Whether the text held more elements and attributes than the reader was allowed.
  bool TooLarge() const { return tooLarge_; }

  // Accepts exactly one root: a second element after it stops SkipMisc short of the end, and the
  // whole text is refused.
  std::optional<XmlElement> Document() {
    if (!SkipMisc()) return std::nullopt;
    if (!Peek(L"<")) return std::nullopt;
    auto root = Element();
    if (!root) return std::nullopt;
    if (!SkipMisc() || pos_ != s_.size()) return std::nullopt;
    return root;
  }

 private:
  // Near the end substr yields a shorter piece, so the comparison simply fails. It would throw for
  // a pos_ beyond the size, so a step may move the cursor only over characters it has seen.
  bool Peek(std::wstring_view what) const { return s_.substr(pos_, what.size()) == what; }
  bool AtEnd() const { return pos_ >= s_.size(); }

  void SkipSpace() {
    while (!AtEnd() && std::iswspace(static_cast<wint_t>(s_[pos_]))) ++pos_;
  }

  bool SkipPast(std::wstring_view terminator) {
    const size_t at = s_.find(terminator, pos_);
    if (at == std::wstring_view::npos) return false;
    pos_ = at + terminator.size();
    return true;
  }

  // Declaration, processing instructions, comments and white space outside the root.
  bool SkipMisc() {
    for (;;) {
      SkipSpace();
      if (Peek(L"<?")) {
        if (!SkipPast(L"?>")) return false;
      } else if (Peek(L"<!--")) {
        if (!SkipPast(L"-->")) return false;
      } else if (Peek(L"<!")) {
        return false;  // no document type declarations
      } else {
        return true;
      }
    }
  }

  static bool IsNameChar(wchar_t c) {
    // Beyond ASCII every character counts as part of a name, so umlauts do not depend on the
    // locale iswalnum goes by.
    return std::iswalnum(static_cast<wint_t>(c)) || c == L'_' || c == L'-' || c == L'.' || c == L':' || c > 0x7F;
  }

  std::wstring_view Name() {
    const size_t start = pos_;
    while (!AtEnd() && IsNameChar(s_[pos_])) ++pos_;
    return s_.substr(start, pos_ - start);
  }

  // Counts one element or attribute against the allowance.
  bool Counted() {
    if (nodesLeft_ == 0) {
      // Set only here, so that a caller can tell a used-up allowance from malformed text; both
      // give an empty result.
      tooLarge_ = true;
      return false;
    }
    --nodesLeft_;
    return true;
  }

  // Expects pos_ on the ampersand and, on success, leaves it behind the semicolon.
  bool Entity(std::wstring& out) {
    const size_t end = s_.find(L';', pos_);
    // The longest useful reference, "&#x10FFFF;", has its semicolon 9 places after the ampersand
    // and fits well within the 12.
    if (end == std::wstring_view::npos || end - pos_ > 12) return false;
    const std::wstring_view ref = s_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = end + 1;
    if (ref == L"lt") out.push_back(L'<');
    else if (ref == L"gt") out.push_back(L'>');
    else if (ref == L"amp") out.push_back(L'&');
    else if (ref == L"quot") out.push_back(L'"');
    else if (ref == L"apos") out.push_back(L'\'');
    else if (ref.size() > 1 && ref[0] == L'#') {
      unsigned long cp = 0;
      const bool hex = ref[1] == L'x' || ref[1] == L'X';
      std::string digits;
      for (wchar_t c : ref.substr(hex ? 2 : 1)) {
        // Checked before the narrowing cast, which could otherwise turn some wide character into
        // an ASCII digit.
        if (c > 0x7F) return false;
        digits.push_back(static_cast<char>(c));
      }
      // "&#x41;" leaves the digits "41", read as 65, the letter A. In "&#12a;" the conversion
      // stops at the "a", short of the end, and the reference is refused.
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
      if (ec != std::errc() || p != digits.data() + digits.size() || digits.empty() || cp == 0 || cp > 0x10FFFF)
        return false;
      if (cp >= 0xD800 && cp <= 0xDFFF) return false;
      AppendCodePoint(out, static_cast<char32_t>(cp));
    } else {
      return false;
    }
    return true;
  }

  bool AttributeValue(std::wstring& value) {
    if (AtEnd()) return false;
    const wchar_t quote = s_[pos_++];
    if (quote != L'"' && quote != L'\'') return false;
    for (;;) {
      if (AtEnd()) return false;
      const wchar_t c = s_[pos_];
      if (c == quote) break;
      if (c == L'<') return false;
      if (c == L'&') {
        // Entity appends straight to the value, so a line break written as "&#10;" stays one,
        // unlike a raw line break, which becomes a blank below.
        if (!Entity(value)) return false;
      } else {
        // White space in a value reads as a blank.
        value.push_back(c == L'\t' || c == L'\n' || c == L'\r' ? L' ' : c);
        ++pos_;
      }
    }
    ++pos_;
    return true;
  }

  std::optional<XmlElement> Element() {
    // The depth limit bounds the recursion, and with it the stack a deeply nested text can use.
    // Failing paths need not lower depth_ again, because a failure ends the whole parse.
    if (++depth_ > 64 || !Counted()) return std::nullopt;
    ++pos_;  // '<'
    XmlElement element;
    element.name = std::wstring(Name());
    if (element.name.empty()) return std::nullopt;
    // The names seen so far, so that an element with many attributes costs no more than
    // their number.
    std::unordered_set<std::wstring_view> names;
    for (;;) {
      SkipSpace();
      if (Peek(L"/>")) {
        pos_ += 2;
        --depth_;
        return element;
      }
      if (Peek(L">")) {
        ++pos_;
        break;
      }
      const std::wstring_view name = Name();
      // insert reports false for a name already there, so a repeated attribute refuses the text.
      // The set's keys are views into the text itself and stay valid when the attribute is moved
      // away.
      if (name.empty() || !Counted() || !names.insert(name).second) return std::nullopt;
      XmlAttribute attribute{std::wstring(name), {}};
      SkipSpace();
      if (!Peek(L"=")) return std::nullopt;
      ++pos_;
      SkipSpace();
      if (!AttributeValue(attribute.value)) return std::nullopt;
      element.attributes.push_back(std::move(attribute));
    }
    std::wstring text;
    for (;;) {
      if (AtEnd()) return std::nullopt;
      if (Peek(L"</")) {
        pos_ += 2;
        if (Name() != element.name) return std::nullopt;
        SkipSpace();
        if (!Peek(L">")) return std::nullopt;
        ++pos_;
        break;
      }
      if (Peek(L"<!--")) {
        if (!SkipPast(L"-->")) return std::nullopt;
      } else if (Peek(L"<![CDATA[")) {
        pos_ += 9;
        const size_t end = s_.find(L"]]>", pos_);
        if (end == std::wstring_view::npos) return std::nullopt;
        // Taken over literally: "&amp;" inside CDATA stays five characters.
        text += s_.substr(pos_, end - pos_);
        pos_ = end + 3;
      } else if (Peek(L"<?")) {
        if (!SkipPast(L"?>")) return std::nullopt;
      } else if (Peek(L"<")) {
        // Tried only after the closing tag, comment, CDATA and instruction, since these begin with
        // "<" too and would otherwise be taken for a child.
        auto child = Element();
        if (!child) return std::nullopt;
        element.children.push_back(std::move(*child));
      } else if (Peek(L"&")) {
        if (!Entity(text)) return std::nullopt;
      } else {
        text.push_back(s_[pos_++]);
      }
    }
    // Text between child elements is only layout.
    element.text = element.children.empty() ? std::move(text) : std::wstring();
    --depth_;
    return element;
  }

  std::wstring_view s_;
  size_t pos_ = 0;
  int depth_ = 0;
  size_t nodesLeft_;
  bool tooLarge_ = false;
};

}  // namespace

std::optional<XmlElement> ParseXml(std::string_view bytes) {
  bool tooLarge = false;
  // SIZE_MAX lifts the limit on the count in practice; the one on the depth still holds.
  return ParseXml(bytes, SIZE_MAX, tooLarge);
}

std::optional<XmlElement> ParseXml(std::string_view bytes, size_t maxNodes, bool& tooLarge) {
  // Set before decoding, so that bytes that cannot be decoded do not leave the caller's old value
  // standing.
  tooLarge = false;
  const std::optional<std::wstring> text = DecodeXmlBytes(bytes);
  if (!text) return std::nullopt;
  XmlReader reader(*text, maxNodes);
  auto root = reader.Document();
  tooLarge = reader.TooLarge();
  return root;
}

}  // namespace platform
