#include "writer_common/source.h"

#include "writer_common/text.h"

namespace writer {

void CheckEntryName(const std::string& name, const std::string& hostPath) {
  if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string("/\0", 2)) != std::string::npos ||
      !DecodeUtf8(name))
    throw WriterError(hostPath, "Der Name kann im Abbild nicht aufgezeichnet werden.");
}

}  // namespace writer
