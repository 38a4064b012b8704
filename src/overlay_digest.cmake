# Writes OUTPUT, the definition of OVERLAY_DIGEST: the size and SHA-256 digest of the built MODULE.
#   cmake -DMODULE=QUORB.OVR -DOUTPUT=overlay_digest.cpp -P src/overlay_digest.cmake
cmake_minimum_required(VERSION 3.24)
file(SHA256 ${MODULE} digest)
file(SIZE ${MODULE} size)
string(REGEX REPLACE "(..)" "0x\\1," bytes "${digest}")
file(WRITE ${OUTPUT}.new "// Written by overlay_digest.cmake from ${MODULE}.
#include \"shell/overlay_digest.h\"

namespace quorb {

const OverlayDigest OVERLAY_DIGEST = {${size}u, {${bytes}}};

}  // namespace quorb
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
