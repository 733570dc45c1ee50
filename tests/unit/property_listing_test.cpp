/*
 * Checks the order of property names and the walk that turns a tree of properties into info lines.
 * ListProperties reports to an InfoLineSink, and the sink used here writes each line as one
 * string, so order, category, value and depth are compared together. The tree is built by hand,
 * with sub-objects held by shared pointers.
 */
#include "sysinfo/property_listing.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace sysinfo;

// Compared in upper case, the underscore (95) comes after Z (90); in lower case it would come
// before a (97) and put "_3DNow" first. Of two names that begin alike, the shorter goes first.
TEST(PropertyListing, NamesSortWithoutCaseDigitsFirstUnderscoreLast) {
  std::vector<std::wstring> names = {L"_3DNow", L"ExMMX", L"Ex3DNow", L"IsFDIVOK", L"Is64Bits", L"cputype",
                                     L"CPUTypeX", L"DEPCapable", L"SSE", L"name"};
  std::sort(names.begin(), names.end(), PropertyNameLess);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"cputype", L"CPUTypeX", L"DEPCapable", L"Ex3DNow", L"ExMMX",
                                              L"Is64Bits", L"IsFDIVOK", L"name", L"SSE", L"_3DNow"}));
}

struct Recorder : InfoLineSink {
  std::vector<std::wstring> lines;
  int walks = 0;
  // Counts the walks, which shows how many objects were entered even if one of them gave no line.
  void BeginWalk() override { ++walks; }
  void AddInfoLine(const std::wstring& category, const std::wstring& name, const std::wstring& value,
                   int depth) override {
    lines.push_back(category + L"|" + name + L"|" + value + L"|" + std::to_wstring(depth));
  }
};

// Puts the value into both integer and set, so one helper serves numbers, enumerations and sets.
// Element names, text and sub-object are added by the caller where the kind needs them.
Property Prop(const wchar_t* name, PropertyKind kind, long long value = 0) {
  Property p;
  p.name = name;
  p.kind = kind;
  p.integer = value;
  p.set = static_cast<unsigned long long>(value);
  return p;
}

TEST(PropertyListing, WalksOnlyIntoTheSubObjectNamedCpu) {
  auto cpu = std::make_shared<PropertyObject>();
  // Bits 0 to 2 are set, so the first three names are listed, joined by commas, and "ssse3" for
  // bit 3 is left out.
  Property sse = Prop(L"SSE", PropertyKind::Set, 0b111);
  sse.elementNames = {L"sse", L"sse2", L"sse3", L"ssse3"};
  Property none = Prop(L"Empty", PropertyKind::Set, 0);
  none.elementNames = sse.elementNames;
  // The value is an index counted from zero: 3 gives "cpuAMD".
  Property type = Prop(L"CPUType", PropertyKind::Enumeration, 3);
  type.elementNames = {L"cpuUnknown", L"cpuIntel", L"cpuCyrix", L"cpuAMD", L"cpuCrusoe"};
  Property name = Prop(L"Name", PropertyKind::Other);
  name.text = L"Prozessor";
  // Too large for a 32-bit int, so a value cut to that width would show.
  Property freq = Prop(L"RawFreq", PropertyKind::Int64, 3400000000LL);
  cpu->properties = {sse, none, type, name, freq, Prop(L"Family", PropertyKind::Integer, 25)};
  // Hangs below both "BIOS" and "cpu"; a line for "Hidden" would mean that the walk entered the
  // wrong object.
  auto other = std::make_shared<PropertyObject>();
  other->properties = {Prop(L"Hidden", PropertyKind::Integer, 1)};

  PropertyObject top;
  Property cpuProp = Prop(L"CPU", PropertyKind::Object);
  cpuProp.object = cpu;
  Property lower = Prop(L"cpu", PropertyKind::Object);
  lower.object = other;
  Property bios = Prop(L"BIOS", PropertyKind::Object);
  bios.object = other;
  top.properties = {Prop(L"Tag", PropertyKind::Integer, 7), bios, lower, cpuProp, Prop(L"OnChange", PropertyKind::Other)};

  Recorder recorder;
  // The starting depth of -1 appears on the top lines and rises to 0 inside CPU, whose name
  // becomes the category. Object properties give no line of their own. Two walks are expected, for
  // the top object and CPU.
  ListProperties(top, L"", -1, recorder);
  EXPECT_EQ(recorder.walks, 2);
  EXPECT_EQ(recorder.lines,
            (std::vector<std::wstring>{L"|OnChange||-1", L"|Tag|7|-1", L"CPU|CPUType|cpuAMD|0", L"CPU|Empty||0",
                                       L"CPU|Family|25|0", L"CPU|Name|Prozessor|0", L"CPU|RawFreq|3400000000|0",
                                       L"CPU|SSE|sse,sse2,sse3|0"}));
}

}  // namespace
