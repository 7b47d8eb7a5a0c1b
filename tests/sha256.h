// SHA-256, for comparing the tests' outputs with digests computed elsewhere.
#pragma once

#include <cstddef>
#include <string>

// The SHA-256 digest of size bytes, as 64 lowercase hexadecimal digits.
std::string sha256_hex(const unsigned char* data, std::size_t size);
