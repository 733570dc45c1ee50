// Any bytes as a WIM file: probing and planning a split read nothing outside the file, agree
// with each other, and a planned split of a plain file writes parts of the planned sizes that
// the set's check accepts against the same file.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "usbwriter/wim/wim_split.h"

namespace {

using namespace usbwriter::wim;

ReadAt ReaderOf(const std::string& file) {
  return [&file](std::uint64_t offset, void* buffer, std::size_t size) {
    fuzz::Check(offset <= file.size() && size <= file.size() - offset, "a read outside the file");
    std::memcpy(buffer, file.data() + offset, size);
    return true;
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string file(reinterpret_cast<const char*>(data), size);
  // Half the inputs get a valid tag and header length, so the fuzzer spends its time on the
  // header's fields and the table rather than on the first twelve bytes.
  if (size >= 12 && data[0] % 2 == 0) file.replace(0, 12, std::string("MSWIM\0\0\0\xD0\0\0\0", 12));
  const std::uint64_t limit = size > 0 && data[size - 1] % 2 ? 1 : 4096;

  std::string probeError, planError;
  const auto kind = ProbeWim(ReaderOf(file), file.size(), probeError);
  const auto plan = PlanSplit(ReaderOf(file), file.size(), limit, "install", {}, planError);
  fuzz::Check(kind.has_value() == probeError.empty(), "a probe answers or gives a reason");
  fuzz::Check(plan.has_value() == (kind == WimKind::Plain), "a plain file is planned, any other is refused");
  if (!kind) fuzz::Check(probeError == planError, "probe and plan give the same reason");
  if (!plan) return 0;

  fuzz::Check(!plan->parts.empty(), "a plan has parts");
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < plan->parts.size(); ++i) {
    std::string part, error;
    const WriteOut out = [&part](const void* bytes, std::size_t n) {
      part.append(static_cast<const char*>(bytes), n);
      return true;
    };
    fuzz::Check(WritePart(*plan, i, ReaderOf(file), out, error), "a planned part is written");
    fuzz::Check(part.size() == plan->parts[i].size, "a part has its planned size");
    parts.push_back(std::move(part));
  }
  std::vector<ReadAt> readers;
  std::vector<std::uint64_t> sizes;
  for (const auto& p : parts) {
    readers.push_back(ReaderOf(p));
    sizes.push_back(p.size());
  }
  std::string error;
  fuzz::Check(VerifySplitSet(readers, sizes, ReaderOf(file), file.size(), error), "a written set passes its check");
  return 0;
}
