// The identity of the file a name reaches on Windows, which the Windows platform files share.
#pragma once

#include <string>

#include "platform/file_identity.h"

namespace platform {

// The identity of the file a name reaches, as CreateFileW takes the name; unknown when it
// cannot be had.
file_identity identity_at(const std::wstring& name) noexcept;

}  // namespace platform
