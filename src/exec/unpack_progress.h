#pragma once
// How far an unpacking program has come, from signals that tell the truth on the system at
// hand. The length of the files it writes does not: 7-Zip sets each file to its final length
// before it writes a byte of it.
//  - Windows counts the bytes a process reads; an unpacker reads its image about as fast as
//    it writes. Where the system does not count (Wine answers 0), the counter stays 0.
//  - Where a file's room on disk is given as it is written (Wine on Linux file systems), the
//    room the target folder gained follows the data written. On NTFS the room may be given
//    at once, so the room is taken only where the counter does not move.
#include <optional>

namespace exec {

// What the target folder gained since the program started.
struct FolderGain {
  unsigned long long length = 0;
  unsigned long long allocated = 0;
};

struct UnpackSignals {
  unsigned long long bytesRead = 0;  // the program's read counter; 0 where the system does not count
  std::optional<FolderGain> gained;  // nothing before the folder has been measured twice
};

// The percentage of expectedBytes done, at most 99 (the end of the program shows 100);
// nothing while no signal says anything.
std::optional<int> UnpackPercent(const UnpackSignals& signals, unsigned long long expectedBytes);

}  // namespace exec
