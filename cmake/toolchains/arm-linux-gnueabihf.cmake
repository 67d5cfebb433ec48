# Cross build for 32-bit ARM with hardware floating point (armhf: Raspberry
# Pi Zero and the older boards, or any Pi on a 32-bit system) with Debian's
# cross compiler and the multiarch libraries that
# `scripts/install-deps --arch armhf` installs. The tests run under qemu.
set(PITHY_TARGET_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(PITHY_EMULATOR qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
