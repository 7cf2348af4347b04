// The applet's icon, drawn from code: a photo on a blue tile. Written as an
// .ico file with a 32 and a 48 pixel image of 256 colours each, which the
// resource compiler takes as icon group 101.
#pragma once
#include <cstdint>
#include <vector>

namespace cpl {

// The sizes of the images, in the order they are written.
constexpr int kIconSizes[] = {32, 48};

// The whole .ico file.
std::vector<uint8_t> MakeAppletIcon();

}  // namespace cpl
