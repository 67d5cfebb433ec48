# What the Debian cross builds share; the toolchain file of each target sets
# the target's triplet, processor and emulator, then includes this.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${PITHY_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${PITHY_TARGET_TRIPLET}-g++)
# The target's libraries are the multiarch ones under /usr/lib/TRIPLET, found
# with the host's search paths; the host's own libraries are of another
# architecture and the linker passes them by.
set(CMAKE_LIBRARY_ARCHITECTURE ${PITHY_TARGET_TRIPLET})
set(PKG_CONFIG_EXECUTABLE ${PITHY_TARGET_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config of the target")
# Tests and test discovery start the target's programs through qemu-user.
# No -L: with it every process that a program forks spins forever, and the
# multiarch libraries are found without it.
find_program(PITHY_EMULATOR_PATH ${PITHY_EMULATOR} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PITHY_EMULATOR_PATH})
