// The content flows name the engine's digest helpers in their own namespace; the code lives
// in engine/io/md5.h.
#pragma once

#include "engine/io/md5.h"

namespace sprout::CustomDownloader {

using engine::Md5;
using engine::md5_file_hex;
using engine::md5_hex;
using engine::same_digest;

}  // namespace sprout::CustomDownloader
