// The module QUORB.OVR this program was built with: its digest is taken from the built file and
// compiled into the program, which loads no other file.
#pragma once

#include "platform/overlay.h"

namespace quorb {

extern const OverlayDigest OVERLAY_DIGEST;

}  // namespace quorb
