# Cross build for 64-bit ARM (arm64: Raspberry Pi 3, 4 and 5 on a 64-bit
# system) with Debian's cross compiler and the multiarch libraries that
# `scripts/install-deps --arch arm64` installs. The tests run under qemu.
set(PITHY_TARGET_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(PITHY_EMULATOR qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
