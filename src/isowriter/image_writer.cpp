/*
 * Carries an image from its options to the finished output in one forward pass. WriteImage builds
 * the tree, links duplicates, lays everything out, then writes descriptors and directories, file
 * data and the closing anchor. The metadata holds sector numbers of data that comes later, so the
 * layout has to be complete before the first byte goes out. SectorWriter enforces rising order:
 * gaps become zeros, and a step back throws.
 */
#include "isowriter/image_writer.h"

#include <algorithm>
#include <vector>

#include "isowriter/eltorito.h"
#include "isowriter/image_tree.h"
#include "isowriter/iso9660.h"
#include "isowriter/udf.h"

namespace isowriter {
namespace {

// Hands sectors to the output in rising order, filling gaps with zeros, through one large
// buffer.
class SectorWriter : public ByteSink {
 public:
  explicit SectorWriter(ImageOutput& output) : output_(output) { buffer_.reserve(kBuffer); }
  // Does not flush: bytes still buffered are dropped when an exception ends the write, and a
  // finished image needs the explicit Flush.
  ~SectorWriter() = default;

  void Put(std::uint32_t sector, const Bytes& bytes) {
    SkipTo(sector);
    Append(bytes.data(), bytes.size());
  }
  // Moves on to the start of a sector, also from the middle of one: after 5,000 bytes, SkipTo(3)
  // adds 1,144 zeros to reach 6,144.
  void SkipTo(std::uint32_t sector) {
    const std::uint64_t target = static_cast<std::uint64_t>(sector) * kSector;
    if (target < written_ + buffer_.size()) throw std::logic_error("sectors written out of order");
    static const Bytes zeros(kSector, 0);
    while (written_ + buffer_.size() < target)
      Append(zeros.data(), static_cast<std::size_t>(std::min<std::uint64_t>(kSector, target - written_ - buffer_.size())));
  }
  using ByteSink::Append;
  // Data bypasses the buffer only while that is empty, which keeps the bytes in order. With
  // 700,000 bytes buffered, 1,500,000 more first give 348,576 to fill the buffer, which is
  // written; the other 1,151,424 then go straight out.
  void Append(const std::uint8_t* data, std::size_t size) override {
    if (!buffer_.empty()) {  // top up what is buffered first
      const std::size_t take = std::min(size, kBuffer - buffer_.size());
      buffer_.insert(buffer_.end(), data, data + take);
      data += take;
      size -= take;
      if (buffer_.size() == kBuffer) Flush();
    }
    if (size >= kBuffer) {  // large blocks go straight through
      output_.Write(data, size);
      written_ += size;
    } else if (size > 0) {
      buffer_.insert(buffer_.end(), data, data + size);
    }
  }
  void Flush() {
    if (buffer_.empty()) return;
    output_.Write(buffer_.data(), buffer_.size());
    written_ += buffer_.size();
    buffer_.clear();
  }
  std::uint64_t Position() const { return written_ + buffer_.size(); }

 private:
  static constexpr std::size_t kBuffer = 1 << 20;
  ImageOutput& output_;
  Bytes buffer_;
  std::uint64_t written_ = 0;
};

// The calls must follow the rising order of places in the layout: moving one behind a higher
// sector makes SkipTo throw.
void WriteMetadata(const Image& image, SectorWriter& out) {
  const Layout& layout = image.layout;
  out.Put(layout.pvd, PrimaryDescriptor(image, false));
  if (layout.bootRecord) out.Put(layout.bootRecord, BootRecordDescriptor(image));
  out.Put(layout.evd, PrimaryDescriptor(image, true));
  out.Put(layout.terminator, TerminatorDescriptor());
  if (image.options.udf) {
    out.Put(layout.udfVrs, UdfRecognitionSequence());
    out.Put(layout.udfMainVds, UdfVolumeDescriptors(image, layout.udfMainVds));
    // Made afresh, not copied from the main sequence, because the descriptors depend on the sector
    // they are built for.
    out.Put(layout.udfReserveVds, UdfVolumeDescriptors(image, layout.udfReserveVds));
    out.Put(layout.udfIntegrity, UdfIntegrity(image));
    out.Put(layout.udfAnchor, UdfAnchor(image, layout.udfAnchor));
    out.Put(layout.partitionStart, UdfFileSet(image));
    for (const Node* folder : image.udfFolders) {
      out.SkipTo(layout.partitionStart + folder->udfEntryBlock);
      WriteUdfFolderBlocks(image, *folder, out);
    }
  }
  out.Put(layout.pathTableL, PathTable(image, false));
  out.Put(layout.pathTableM, PathTable(image, true));
  for (const Node* folder : image.isoFolders) {
    out.SkipTo(folder->isoDirSector);
    WriteDirectorySectors(image, *folder, out);
  }
  if (image.options.rockRidge) out.Put(layout.continuationFirst, ContinuationSectors(image));
  if (!image.options.boot.empty()) out.Put(layout.catalogSector, BootCatalog(image));
}

void WriteFileData(const Image& image, SourceTree& source, SectorWriter& out, ProgressSink& progress) {
  std::vector<std::uint8_t> buffer(1 << 20);
  std::uint64_t done = 0;
  const std::uint64_t total = image.layout.fileBytes;
  progress.FileData(0, total);
  for (const Node* file : image.dataOrder) {
    out.SkipTo(file->dataSector);
    const std::string path = file->Path();
    auto input = source.Open(path, file->identity);
    std::uint64_t copied = 0;
    for (;;) {
      const std::size_t got = input->Read(buffer.data(), buffer.size());
      if (got == 0) break;
      // Tested before the bytes go out, so a grown file cannot run into the next one's sectors.
      // copied never exceeds the size, so the subtraction cannot wrap.
      if (got > file->size - copied)
        throw WriterError(source.HostPath(path), "Die Datei ist während des Schreibens gewachsen.");
      out.Append(buffer.data(), got);
      copied += got;
      done += got;
      progress.FileData(done, total);
    }
    if (copied != file->size)
      throw WriterError(source.HostPath(path), "Die Datei ist während des Schreibens kürzer geworden.");
  }
}

}  // namespace

WriteSummary WriteImage(const Options& options, SourceTree& source, ImageOutput& output, ProgressSink& progress,
                        std::int64_t now, std::uint64_t stampMicroseconds) {
  Image image;
  image.options = options;
  image.now = now;
  image.stampMicroseconds = stampMicroseconds;
  BuildTree(image, source, progress);
  // Has to come before LayOut, so that duplicates are known when places are given out.
  if (options.duplicatesOnce) FindDuplicates(image, source);
  SectorWriter out(output);
  // BuildTree, FindDuplicates and WriteFileData put the source's own path into their errors
  // themselves, so they stay outside: here it would be mapped a second time.
  try {
    LayOut(image);
    WriteMetadata(image, out);
  } catch (const WriterError& error) {
    // Entries name their place in the tree; the user knows the source's own path.
    WriterError shown = error;
    if (!shown.file.empty()) shown.file = source.HostPath(error.file);
    throw shown;
  }
  WriteFileData(image, source, out, progress);
  if (options.udf) out.Put(image.layout.totalSectors - 1, UdfAnchor(image, image.layout.totalSectors - 1));
  // Pads with zeros from the last data to the laid-out size, then hands on what is still buffered.
  out.SkipTo(image.layout.totalSectors);
  out.Flush();

  WriteSummary summary;
  summary.sectors = image.layout.totalSectors;
  // Counts the files that at least one tree shows; the boot catalog is left out.
  std::vector<const Node*> folders{image.root};
  while (!folders.empty()) {
    const Node* folder = folders.back();
    folders.pop_back();
    for (const Node* child : folder->children) {
      if (child->directory) folders.push_back(child);
      if (child->directory || child->bootCatalog || !(child->inIso || child->inUdf)) continue;
      ++summary.files;
      if (child->sameContentAs) ++summary.duplicates;
    }
  }
  return summary;
}

}  // namespace isowriter
