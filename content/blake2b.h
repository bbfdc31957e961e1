// BLAKE2b (unkeyed) with any digest length from 1 to 64 bytes: minisign hashes a signed file
// with the 64-byte form and checks a secret key with the 32-byte form, which is a different
// function from a truncated 64-byte digest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sprout {

std::vector<uint8_t> blake2b(std::span<const uint8_t> data, size_t digest_bytes);

}  // namespace sprout
