/*
 * Rejects unusable entry names before decoding, so a name with both faults is reported as
 * kNotAName rather than kNotUtf8.
 */
#include "writer_common/source.h"

#include "writer_common/text.h"

namespace writer {

EntryNameFault FindEntryNameFault(std::string_view name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
    return EntryNameFault::kNotAName;
  return DecodeUtf8(name) ? EntryNameFault::kNone : EntryNameFault::kNotUtf8;
}

}  // namespace writer
