// Mapped windows of POSIX files, for file_system_posix.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace platform {

// A view of the open regular file fd, or none when it cannot be mapped.
std::unique_ptr<FileView> MapFileView(int fd, const std::string& name, std::uint64_t offset,
                                      std::size_t length);

}  // namespace platform
