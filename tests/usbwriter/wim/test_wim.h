#pragma once
// Small WIM files built in memory for the tests: header, resources in the given order, the
// resource table, the description. Resources hold bytes of the test's choosing and a made-up
// hash (the split never computes one).
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "usbwriter/wim/wim_format.h"
#include "usbwriter/wim/wim_split.h"

namespace wimtest {

using namespace usbwriter::wim;

struct Resource {
  std::string bytes;
  std::uint8_t flags = 0;  // resource_flag::kMetadata, kCompressed, ...
};

struct Options {
  std::uint32_t version = 0x10D00;
  std::uint32_t flags = 0;
  std::uint32_t bootIndex = 0;
  bool bootReference = true;  // the header points at the boot image's metadata
  std::string xml = std::string("\xFF\xFE<\0W\0I\0M\0>\0", 10);
};

inline std::string Bytes(std::size_t size, std::uint8_t seed) {
  std::string s(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& c : s) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

inline Resource Metadata(std::size_t size, std::uint8_t seed) { return {Bytes(size, seed), resource_flag::kMetadata}; }
inline Resource File(std::size_t size, std::uint8_t seed) { return {Bytes(size, seed), 0}; }

inline void RewriteHeader(std::string& file, const Header& header) {
  std::uint8_t bytes[kHeaderBytes];
  RecordHeader(header, bytes);
  file.replace(0, kHeaderBytes, reinterpret_cast<const char*>(bytes), kHeaderBytes);
}

inline Header HeaderOf(const std::string& file) {
  return ParseHeader(std::span<const std::uint8_t, kHeaderBytes>(reinterpret_cast<const std::uint8_t*>(file.data()),
                                                                 kHeaderBytes));
}

// The table of a file as its header names it.
inline std::vector<TableEntry> TableOf(const std::string& file) {
  const Header h = HeaderOf(file);
  std::vector<TableEntry> entries;
  for (std::uint64_t at = h.offsetTable.offset; at < h.offsetTable.offset + h.offsetTable.storedSize;
       at += kTableEntryBytes)
    entries.push_back(ParseTableEntry(std::span<const std::uint8_t, kTableEntryBytes>(
        reinterpret_cast<const std::uint8_t*>(file.data()) + at, kTableEntryBytes)));
  return entries;
}

// Reads from a string; a read outside it fails (and is counted, so a test can see none happened).
struct Reader {
  const std::string* file;
  std::shared_ptr<int> outside = std::make_shared<int>(0);

  ReadAt operator()() const {
    return [f = file, o = outside](std::uint64_t offset, void* buffer, std::size_t size) {
      if (offset > f->size() || size > f->size() - offset) {
        ++*o;
        return false;
      }
      std::copy_n(f->data() + offset, size, static_cast<char*>(buffer));
      return true;
    };
  }
};

inline ReadAt ReaderOf(const std::string& file) { return Reader{&file}(); }

struct Built {
  std::string file;
  Header header;
  std::vector<TableEntry> entries;  // in the table's order
};

inline Built Build(const std::vector<Resource>& resources, const Options& options = {}) {
  Built built;
  std::string& file = built.file;
  file.assign(kHeaderBytes, '\0');
  std::uint32_t images = 0;
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const Resource& r = resources[i];
    TableEntry e;
    e.resource = {r.bytes.size(), r.flags, file.size(), r.bytes.size() * ((r.flags & resource_flag::kCompressed) ? 3 : 1)};
    e.partNumber = 1;
    e.referenceCount = static_cast<std::uint32_t>(i % 3 + 1);
    for (std::size_t k = 0; k < e.hash.size(); ++k) e.hash[k] = static_cast<std::uint8_t>(i * 7 + k);
    e.hash[19] = static_cast<std::uint8_t>(i >> 8);
    if (r.flags & resource_flag::kMetadata) ++images;
    built.entries.push_back(e);
    file += r.bytes;
  }
  Header& h = built.header;
  h.tag = kWimTag;
  h.headerSize = kHeaderBytes;
  h.version = options.version;
  h.flags = options.flags;
  h.chunkSize = 32768;
  h.guid.fill(0x5A);
  h.partNumber = h.totalParts = 1;
  h.imageCount = images;
  h.offsetTable = {built.entries.size() * kTableEntryBytes, resource_flag::kMetadata, file.size(),
                   built.entries.size() * kTableEntryBytes};
  for (const TableEntry& e : built.entries) {
    std::uint8_t bytes[kTableEntryBytes];
    RecordTableEntry(e, bytes);
    file.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  h.xmlData = {options.xml.size(), resource_flag::kMetadata, file.size(), options.xml.size()};
  file += options.xml;
  h.bootIndex = options.bootIndex;
  if (options.bootIndex > 0 && options.bootReference) {
    std::uint32_t seen = 0;
    for (const TableEntry& e : built.entries)
      if ((e.resource.flags & resource_flag::kMetadata) && ++seen == options.bootIndex) h.bootMetadata = e.resource;
  }
  h.integrity = {40, 0, 100, 40};  // stands for an integrity table; a split must not carry it
  RewriteHeader(file, h);
  return built;
}

// A large WIM file sketched in memory: header, table and the start of the description are
// real bytes, the rest of the description and the resources behind it are zeros up to `size`
// (a sparse file: planning a split reads only header and table).
struct Sketch {
  std::string bytes;
  std::uint64_t size = 0;
};

struct SketchResource {
  std::uint64_t size;
  std::uint8_t flags = 0;
};

inline Sketch SketchWim(const std::vector<SketchResource>& resources, std::uint64_t xmlBytes) {
  const std::string xmlStart("\xFF\xFE<\0W\0I\0M\0>\0", 10);
  Sketch sketch;
  Header h;
  h.tag = kWimTag;
  h.headerSize = kHeaderBytes;
  h.version = 0x10D00;
  h.chunkSize = 32768;
  h.partNumber = h.totalParts = 1;
  const std::uint64_t tableBytes = resources.size() * kTableEntryBytes;
  h.offsetTable = {tableBytes, resource_flag::kMetadata, kHeaderBytes, tableBytes};
  h.xmlData = {xmlBytes, resource_flag::kMetadata, kHeaderBytes + tableBytes, xmlBytes};
  std::string table;
  std::uint64_t offset = kHeaderBytes + tableBytes + xmlBytes;
  for (std::size_t i = 0; i < resources.size(); ++i) {
    TableEntry e;
    e.resource = {resources[i].size, resources[i].flags, offset, resources[i].size};
    e.partNumber = 1;
    e.referenceCount = 1;
    for (std::size_t k = 0; k < 8; ++k) e.hash[k] = static_cast<std::uint8_t>(i >> (8 * k));
    if (resources[i].flags & resource_flag::kMetadata) ++h.imageCount;
    offset += resources[i].size;
    std::uint8_t bytes[kTableEntryBytes];
    RecordTableEntry(e, bytes);
    table.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  sketch.bytes.assign(kHeaderBytes, '\0');
  RewriteHeader(sketch.bytes, h);
  sketch.bytes += table;
  sketch.bytes += xmlStart.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(xmlBytes, xmlStart.size())));
  sketch.size = offset;
  return sketch;
}

// Reads a sketch: its bytes, then zeros up to its size.
inline ReadAt ReaderOf(const Sketch& sketch) {
  return [&sketch](std::uint64_t offset, void* buffer, std::size_t size) {
    if (offset > sketch.size || size > sketch.size - offset) return false;
    char* out = static_cast<char*>(buffer);
    std::fill_n(out, size, '\0');
    if (offset < sketch.bytes.size())
      std::copy_n(sketch.bytes.data() + offset,
                  std::min<std::uint64_t>(size, sketch.bytes.size() - offset), out);
    return true;
  };
}

// Lists the table's entries in another order (order[k] is the entry written k-th).
inline void ReorderTable(Built& built, const std::vector<std::size_t>& order) {
  std::vector<TableEntry> entries;
  for (std::size_t k : order) entries.push_back(built.entries[k]);
  built.entries = entries;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    std::uint8_t bytes[kTableEntryBytes];
    RecordTableEntry(entries[k], bytes);
    built.file.replace(built.header.offsetTable.offset + k * kTableEntryBytes, kTableEntryBytes,
                       reinterpret_cast<const char*>(bytes), kTableEntryBytes);
  }
}

// Every part of a plan, written through the API.
inline std::vector<std::string> WriteAll(const SplitPlan& plan, const std::string& source) {
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < plan.parts.size(); ++i) {
    std::string part, error;
    const WriteOut out = [&part](const void* data, std::size_t size) {
      part.append(static_cast<const char*>(data), size);
      return true;
    };
    if (!WritePart(plan, i, ReaderOf(source), out, error)) parts.push_back("failed: " + error);
    else parts.push_back(part);
  }
  return parts;
}

inline std::array<std::uint8_t, 16> TestGuid() {
  std::array<std::uint8_t, 16> guid{};
  for (std::size_t i = 0; i < guid.size(); ++i) guid[i] = static_cast<std::uint8_t>(0x10 + i);
  return guid;
}

}  // namespace wimtest
