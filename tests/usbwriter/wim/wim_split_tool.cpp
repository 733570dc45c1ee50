// The split as a small command for the read-back tests, which check its output with
// wimlib-imagex:
//   wim_split_tool probe FILE              prints Plain or Solid
//   wim_split_tool split FILE FOLDER BYTES writes FOLDER/install.swm, install2.swm, ...
//   wim_split_tool verify FILE PART...     checks the parts against FILE
// Exit 0 on success; the German reason on stderr otherwise.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "usbwriter/wim/wim_split.h"

namespace {

using usbwriter::wim::ReadAt;

// The stream is held by shared pointer, so a reader stays usable after its InputFile was moved or
// destroyed. Readers of one file share one file position, so two threads must not use them at
// once.
struct InputFile {
  std::shared_ptr<std::ifstream> stream;
  std::uint64_t size = 0;

  explicit InputFile(const std::string& path)
      : stream(std::make_shared<std::ifstream>(path, std::ios::binary)), size(std::filesystem::file_size(path)) {}

  ReadAt Reader() const {
    return [s = stream](std::uint64_t offset, void* buffer, std::size_t n) {
      // A read past the end leaves failbit set, and seekg would then do nothing: without clear()
      // one short read would make every later one fail.
      s->clear();
      s->seekg(static_cast<std::streamoff>(offset));
      s->read(static_cast<char*>(buffer), static_cast<std::streamsize>(n));
      // A short read counts as a failure: 10 bytes asked for at 4 bytes before the end give a
      // gcount of 4 and so false.
      return static_cast<std::size_t>(s->gcount()) == n;
    };
  }
};

int Fail(const std::string& reason) {
  std::cerr << reason << '\n';
  return 1;
}

int Split(const std::string& path, const std::filesystem::path& folder, std::uint64_t maxBytes) {
  const InputFile input(path);
  std::array<std::uint8_t, 16> guid{};
  std::random_device random;
  // A byte keeps the low eight bits of one random value. The plan gets one guid per run, whatever
  // the number of parts.
  for (auto& b : guid) b = static_cast<std::uint8_t>(random());
  std::string error;
  // The plan comes before any output file is opened, so a refused split leaves files already in
  // the folder as they were.
  const auto plan = usbwriter::wim::PlanSplit(input.Reader(), input.size, maxBytes, "install", guid, error);
  if (!plan) return Fail(error);
  for (std::size_t i = 0; i < plan->parts.size(); ++i) {
    std::ofstream out(folder / plan->parts[i].fileName, std::ios::binary | std::ios::trunc);
    const usbwriter::wim::WriteOut write = [&out](const void* data, std::size_t n) {
      return static_cast<bool>(out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n)));
    };
    if (!usbwriter::wim::WritePart(*plan, i, input.Reader(), write, error)) return Fail(error);
    std::cout << plan->parts[i].fileName << ' ' << plan->parts[i].size << '\n';
  }
  return 0;
}

int Verify(const std::string& source, const std::vector<std::string>& partPaths) {
  const InputFile input(source);
  std::vector<InputFile> files;
  std::vector<ReadAt> parts;
  std::vector<std::uint64_t> sizes;
  for (const auto& p : partPaths) {
    // Growing the vector moves the InputFile objects; readers made earlier stay valid because they
    // hold the stream itself. parts and sizes keep the order of the command line, one entry per
    // path.
    files.emplace_back(p);
    parts.push_back(files.back().Reader());
    sizes.push_back(files.back().size);
  }
  std::string error;
  if (!usbwriter::wim::VerifySplitSet(parts, sizes, input.Reader(), input.size, error)) return Fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // file_size throws for a missing path and stoull for text that is no number; both end in the
  // catch as a message and exit code 1.
  try {
    if (args.size() == 2 && args[0] == "probe") {
      const InputFile input(args[1]);
      std::string error;
      const auto facts = usbwriter::wim::ProbeWim(input.Reader(), input.size, error);
      if (!facts) return Fail(error);
      std::cout << (facts->kind == usbwriter::wim::WimKind::Solid ? "Solid" : "Plain") << '\n';
      return 0;
    }
    if (args.size() == 4 && args[0] == "split") return Split(args[1], args[2], std::stoull(args[3]));
    if (args.size() >= 3 && args[0] == "verify") return Verify(args[1], {args.begin() + 2, args.end()});
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return Fail("usage: wim_split_tool probe FILE | split FILE FOLDER BYTES | verify FILE PART...");
}
