/*
 * Finds links in one forward scan, without building a document tree. ParseHtmlLinks locates each
 * start tag and its closing tag, then passes the inside of the tag to AttributeValue and the
 * content to PlainText. Both decode entities last, after the delimiters are found, so a decoded
 * quote or angle bracket is not taken for markup.
 */
#include "ui/html_links.h"

#include <cwctype>

namespace ui {
namespace {

wchar_t Lower(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

// The bound on i keeps text[i + k] in range and gives npos when the text is shorter than what is
// sought.
size_t FindNoCase(std::wstring_view text, std::wstring_view what, size_t from) {
  for (size_t i = from; i + what.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < what.size() && Lower(text[i + k]) == Lower(what[k])) ++k;
    if (k == what.size()) return i;
  }
  return std::wstring_view::npos;
}

std::wstring DecodeEntities(std::wstring_view text) {
  static constexpr struct {
    std::wstring_view name;
    wchar_t c;
  } kEntities[] = {{L"&amp;", L'&'}, {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&quot;", L'"'}, {L"&nbsp;", L' '}};
  std::wstring out;
  // A single pass never decodes its own output: &amp;lt; yields &lt; and stops there. Unknown
  // entities are copied as they stand.
  for (size_t i = 0; i < text.size();) {
    bool done = false;
    if (text[i] == L'&') {
      for (const auto& e : kEntities) {
        if (text.substr(i, e.name.size()) == e.name) {
          out.push_back(e.c);
          i += e.name.size();
          done = true;
          break;
        }
      }
    }
    if (!done) out.push_back(text[i++]);
  }
  return out;
}

// The value of one attribute inside a start tag's text, or nothing.
std::wstring AttributeValue(std::wstring_view tag, std::wstring_view name) {
  size_t at = 0;
  while ((at = FindNoCase(tag, name, at)) != std::wstring_view::npos) {
    // Whitespace must precede the name, so href is not found inside data-href. The caller's slice
    // starts right after the tag name and so keeps that whitespace.
    const bool boundary = at > 0 && std::iswspace(static_cast<wint_t>(tag[at - 1]));
    size_t p = at + name.size();
    while (p < tag.size() && std::iswspace(static_cast<wint_t>(tag[p]))) ++p;
    if (boundary && p < tag.size() && tag[p] == L'=') {
      ++p;
      while (p < tag.size() && std::iswspace(static_cast<wint_t>(tag[p]))) ++p;
      if (p < tag.size() && (tag[p] == L'"' || tag[p] == L'\'')) {
        const size_t end = tag.find(tag[p], p + 1);
        if (end != std::wstring_view::npos) return DecodeEntities(tag.substr(p + 1, end - p - 1));
      }
      size_t end = p;
      while (end < tag.size() && !std::iswspace(static_cast<wint_t>(tag[end]))) ++end;
      return DecodeEntities(tag.substr(p, end - p));
    }
    at += name.size();
  }
  return {};
}

// Text with any inner tags removed.
std::wstring PlainText(std::wstring_view html) {
  std::wstring out;
  bool inTag = false;
  for (wchar_t c : html) {
    if (c == L'<') inTag = true;
    else if (c == L'>') inTag = false;
    else if (!inTag) out.push_back(c);
  }
  return DecodeEntities(out);
}

}  // namespace

std::vector<HtmlLink> ParseHtmlLinks(std::wstring_view html) {
  std::vector<HtmlLink> links;
  size_t pos = 0;
  for (;;) {
    const size_t open = FindNoCase(html, L"<a", pos);
    if (open == std::wstring_view::npos) break;
    // The character after the a must end the tag name; otherwise abbr or article would count as a
    // link.
    if (open + 2 >= html.size() || !(std::iswspace(static_cast<wint_t>(html[open + 2])) || html[open + 2] == L'>')) {
      pos = open + 2;
      continue;
    }
    const size_t tagEnd = html.find(L'>', open);
    if (tagEnd == std::wstring_view::npos) break;
    const size_t close = FindNoCase(html, L"</a>", tagEnd + 1);
    // Without a closing tag the search ends, and the links collected so far are still returned.
    if (close == std::wstring_view::npos) break;
    links.push_back({AttributeValue(html.substr(open + 2, tagEnd - open - 2), L"href"),
                     PlainText(html.substr(tagEnd + 1, close - tagEnd - 1))});
    pos = close + 4;
  }
  return links;
}

}  // namespace ui
