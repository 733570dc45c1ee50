#pragma once
// The UDF 1.02 side of the image: recognition sequence, volume descriptor sequences,
// integrity descriptor, anchors, file set, file entries and file identifiers.
#include <cstdint>

#include "isowriter/bytes.h"
#include "isowriter/image_tree.h"

namespace isowriter {

// CRC of ITU-T V.41 (polynomial 0x1021, start 0), as descriptor tags carry it.
std::uint16_t UdfCrc(const std::uint8_t* data, std::size_t size);

std::size_t UdfFidStreamSize(const Image& image, const Node& folder);
std::size_t UdfFidSize(std::size_t identifierBytes);

// Sectors, each a multiple of kSector bytes.
Bytes UdfRecognitionSequence();                                    // 3 sectors
Bytes UdfVolumeDescriptors(const Image& image, std::uint32_t at);  // 16 sectors
Bytes UdfIntegrity(const Image& image);                            // 2 sectors
Bytes UdfAnchor(const Image& image, std::uint32_t at);             // 1 sector
Bytes UdfFileSet(const Image& image);                              // 2 sectors
// The folder's file entry, its identifiers and its files' entries, as laid out, handed on a
// few blocks at a time.
void WriteUdfFolderBlocks(const Image& image, const Node& folder, ByteSink& out);

}  // namespace isowriter
