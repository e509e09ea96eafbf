// MD5 through GLib, which the desktop frontends load anyway. The machine identifier is
// computed while the prompt starts; libcrypto is loaded only when a signature check or
// a hashed copy first needs it (LoadedCrypto.cpp), and its EVP interface would first
// set up OpenSSL as a whole (its configuration, its providers).
#include "platform/Digest.h"

#include <glib.h>

namespace orvanel::platform {

std::array<uint8_t, 16> Md5Digest(const std::string& bytes) {
  std::array<uint8_t, 16> digest{};
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_MD5);
  // GLib always knows MD5; should it not, the digest stays all zeros, which still has
  // the form the callers expect.
  if (!checksum) return digest;
  // Fed in pieces that a signed length can always hold.
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t done = 0; done < bytes.size(); done += kPiece) {
    const size_t piece = bytes.size() - done < kPiece ? bytes.size() - done : kPiece;
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data() + done),
                      static_cast<gssize>(piece));
  }
  gsize length = digest.size();
  g_checksum_get_digest(checksum, digest.data(), &length);
  g_checksum_free(checksum);
  if (length != digest.size()) digest.fill(0);
  return digest;
}

}  // namespace orvanel::platform
