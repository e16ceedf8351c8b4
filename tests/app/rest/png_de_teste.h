#pragma once
// Real picture bytes for the download tests, written by Qt's encoders.
#include <string>

namespace quenlo::testing {

// A small PNG picture.
std::string PngDeTeste();
// The same picture as JPEG.
std::string JpegDeTeste();

}  // namespace quenlo::testing
