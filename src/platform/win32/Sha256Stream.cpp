#include "platform/win32/Sha256Stream.h"

// The headers declare SHA-256 only for targets after XP SP2; XP SP3's RSA/AES provider has it.
#ifndef CALG_SHA_256
#define CALG_SHA_256 (ALG_CLASS_HASH | ALG_TYPE_ANY | 12)
#endif

namespace orvanel::platform::win32 {

constexpr DWORD kSha256Bytes = 32;

Sha256Stream::Sha256Stream() {
  // No key container is needed for a hash.
  if (!CryptAcquireContextW(&provider_, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) {
    provider_ = 0;
    failed_ = true;
  } else if (!CryptCreateHash(provider_, CALG_SHA_256, 0, 0, &hash_)) {
    hash_ = 0;
    failed_ = true;
  }
}

Sha256Stream::~Sha256Stream() {
  if (hash_) CryptDestroyHash(hash_);
  if (provider_) CryptReleaseContext(provider_, 0);
}

bool Sha256Stream::Add(const void* bytes, size_t length) {
  if (failed_) return false;
  // One call takes at most 4 GiB; callers hand over far smaller pieces.
  if (length > 0xFFFFFFFFu || (length > 0 && !CryptHashData(hash_, static_cast<const BYTE*>(bytes),
                                                            static_cast<DWORD>(length), 0)))
    failed_ = true;
  return !failed_;
}

std::optional<std::string> Sha256Stream::Finish() {
  if (failed_) return std::nullopt;
  std::string digest(kSha256Bytes, '\0');
  DWORD length = kSha256Bytes;
  if (!CryptGetHashParam(hash_, HP_HASHVAL, reinterpret_cast<BYTE*>(digest.data()), &length, 0) ||
      length != kSha256Bytes) {
    failed_ = true;
    return std::nullopt;
  }
  failed_ = true;  // a finished hash takes no more bytes
  return digest;
}

}  // namespace orvanel::platform::win32
