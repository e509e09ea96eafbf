// MD5 through libcrypto's own MD5 routine rather than EVP: the machine identifier is
// computed while the prompt starts, and EVP's first use sets up OpenSSL as a whole
// (reading its configuration, starting its providers), which costs more than a
// millisecond there; this routine needs none of that. OpenSSL 3 marks the routine
// deprecated in favour of EVP, which the signature checks still use.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "platform/Digest.h"

#include <openssl/md5.h>

namespace orvanel::platform {

std::array<uint8_t, 16> Md5Digest(const std::string& bytes) {
  static_assert(MD5_DIGEST_LENGTH == 16);
  std::array<uint8_t, 16> digest{};
  MD5(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
  return digest;
}

}  // namespace orvanel::platform
