// The secret key of `sprout pack --sign KEYFILE`, a minisign secret key file. A key protected
// by a password asks for it as minisign does: on the terminal without echo, or as the first
// line of standard input when that is not a terminal. Neither the key nor the password is
// ever logged or written anywhere.
#pragma once

#include <string>

#include "content/minisign.h"

namespace sprout::tools {

// Throws PackUsageError when the file cannot be read or does not open.
MinisignSecretKey load_signing_key(const std::string& path);

}  // namespace sprout::tools
