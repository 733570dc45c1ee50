/*
 * Turns a property object into lines of text for a sink. ListProperties sorts the properties by
 * name, has PropertyText format each value by its kind and passes the lines on, then calls itself
 * for "CPU" objects. The order comes from PropertyNameLess, which uses a plain bit comparison for
 * ASCII names and a locale-aware one as soon as either name has a wider character.
 */
#include "sysinfo/property_listing.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>

namespace sysinfo {
namespace {

bool HasWide(const std::wstring& text) {
  return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c > 127; });
}

int CompareNoCase(const std::wstring& a, const std::wstring& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const wint_t x = std::towupper(static_cast<wint_t>(a[i])), y = std::towupper(static_cast<wint_t>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

bool PropertyNameLess(const std::wstring& a, const std::wstring& b) {
  if (HasWide(a) || HasWide(b)) return CompareNoCase(a, b) < 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    // 'a' (97) becomes 65 like 'A'; '1' (49) becomes 17 and stays below the letters, while '_'
    // (95) stays above 'Z' (90).
    const unsigned x = static_cast<unsigned>(a[i]) & ~32u, y = static_cast<unsigned>(b[i]) & ~32u;
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

std::wstring PropertyText(const Property& p) {
  switch (p.kind) {
    case PropertyKind::Integer:
    case PropertyKind::Int64:
      return std::to_wstring(p.integer);
    case PropertyKind::Enumeration:
      // An ordinal without a name is printed as a number instead of reading past the list.
      if (p.integer >= 0 && static_cast<size_t>(p.integer) < p.elementNames.size())
        return p.elementNames[static_cast<size_t>(p.integer)];
      return std::to_wstring(p.integer);
    case PropertyKind::Float: {
      wchar_t buffer[64];
      std::swprintf(buffer, 64, L"%.15g", p.floating);
      return buffer;
    }
    case PropertyKind::Set: {
      std::wstring text;
      // The set has 64 bits; a shift by 64 or more would be undefined.
      for (size_t i = 0; i < p.elementNames.size() && i < 64; ++i) {
        if (!(p.set & (1ull << i))) continue;
        if (!text.empty()) text += L",";
        text += p.elementNames[i];
      }
      return text;
    }
    case PropertyKind::Object:
      return {};
    case PropertyKind::Other:
      return p.text;
  }
  return {};
}

void ListProperties(const PropertyObject& object, const std::wstring& category, int depth, InfoLineSink& sink) {
  sink.BeginWalk();
  // The pointers refer into object.properties, which must not change during the walk.
  std::vector<const Property*> sorted;
  for (const Property& p : object.properties) sorted.push_back(&p);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Property* a, const Property* b) { return PropertyNameLess(a->name, b->name); });
  std::vector<const Property*> subObjects;
  for (const Property* p : sorted) {
    if (p->kind == PropertyKind::Object) {
      if (p->name == L"CPU" && p->object) subObjects.push_back(p);
      continue;
    }
    sink.AddInfoLine(category, p->name, PropertyText(*p), depth);
  }
  // Sub-objects follow after all lines of their parent, so one object's lines stay together. Each
  // nested call announces itself with BeginWalk.
  for (const Property* p : subObjects) ListProperties(*p->object, p->name, depth + 1, sink);
}

}  // namespace sysinfo
