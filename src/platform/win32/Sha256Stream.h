// SHA-256 of bytes handed over piece by piece, through CryptoAPI's RSA/AES provider
// (Windows XP SP3 and later).
#pragma once

#include <windows.h>

#include <wincrypt.h>

#include <cstddef>
#include <optional>
#include <string>

namespace orvanel::platform::win32 {

class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;

  // False once any call has failed; the digest is then never given.
  bool Add(const void* bytes, size_t length);

  // The 32 bytes of the digest of everything added; nothing after a failure.
  std::optional<std::string> Finish();

 private:
  HCRYPTPROV provider_ = 0;
  HCRYPTHASH hash_ = 0;
  bool failed_ = false;
};

}  // namespace orvanel::platform::win32
