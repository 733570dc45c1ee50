#pragma once
// El Torito: the boot record volume descriptor and the boot catalog.
#include "isowriter/bytes.h"
#include "isowriter/image_tree.h"

namespace isowriter {

Bytes BootRecordDescriptor(const Image& image);
// The catalog sector: validation entry, default entry for the first boot image, then a
// section for each further run of boot images of one platform.
Bytes BootCatalog(const Image& image);

}  // namespace isowriter
