#pragma once
// Lists an object's published properties the way the CPU-Info window shows them: sorted by
// name, each turned into text by its kind, descending only into the sub-object "CPU".
#include <memory>
#include <string>
#include <vector>

namespace sysinfo {

enum class PropertyKind { Integer, Enumeration, Float, Set, Object, Int64, Other };

struct PropertyObject;

// One published property with its current value.
struct Property {
  std::wstring name;
  PropertyKind kind = PropertyKind::Other;
  long long integer = 0;        // Integer, Enumeration (ordinal), Int64
  double floating = 0;          // Float
  unsigned long long set = 0;   // Set: bit n = element n
  std::vector<std::wstring> elementNames;  // Enumeration and Set
  std::shared_ptr<const PropertyObject> object;  // Object
  std::wstring text;            // Other (strings; empty for events and the like)
};

struct PropertyObject {
  std::vector<Property> properties;  // inherited ones included
};

// Bit 5 of every character cleared, so ASCII letters compare without case; digits before
// letters, "_" after them; a prefix first. Names with characters above 127 compare without
// case as a whole.
bool PropertyNameLess(const std::wstring& a, const std::wstring& b);

// The value's text by kind (sets joined by "," in element order, no blanks).
std::wstring PropertyText(const Property& property);

// Receives the listing.
class InfoLineSink {
 public:
  virtual ~InfoLineSink() = default;
  virtual void BeginWalk() = 0;  // a new object's walk starts
  virtual void AddInfoLine(const std::wstring& category, const std::wstring& name, const std::wstring& value,
                           int depth) = 0;
};

// Walks the object: writes its properties under the category, then walks the sub-objects
// named exactly "CPU" with their name as category, one level deeper. A category-less walk
// (the top level) writes nothing of its own.
void ListProperties(const PropertyObject& object, const std::wstring& category, int depth, InfoLineSink& sink);

}  // namespace sysinfo
