#pragma once
// The facts of the answer file, read from the running Windows: the user's name, language,
// region and keyboard, and whether the processor has SSE4.2 and POPCNT.
#include "media/answer_file.h"

namespace media {

class SystemSetupFacts : public SetupFactSource {
 public:
  SetupFacts Read() override;
};

}  // namespace media
