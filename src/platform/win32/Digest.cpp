// MD5 through advapi32's own MD5 functions (from Windows XP on; exported without an
// import library), else through CryptoAPI. CryptoAPI's provider loads crypt32 and with
// it user32, which attaches the process to the desktop: a run that shows no window
// does without.
#include "platform/Digest.h"

#include <windows.h>

#include <wincrypt.h>

#include <algorithm>
#include <iterator>

namespace orvanel::platform {
namespace {

// Hashes the bytes into digest; false when a CryptoAPI call fails.
bool HashMd5(HCRYPTPROV provider, const std::string& bytes, std::array<uint8_t, 16>& digest) {
  HCRYPTHASH hash = 0;
  if (!CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) return false;
  bool ok = true;
  // CryptHashData takes at most 4 GiB per call.
  for (size_t done = 0; ok && done < bytes.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 0x40000000));
    ok = CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data() + done), chunk, 0);
    done += chunk;
  }
  DWORD length = static_cast<DWORD>(digest.size());
  ok = ok && CryptGetHashParam(hash, HP_HASHVAL, digest.data(), &length, 0) &&
       length == digest.size();
  CryptDestroyHash(hash);
  return ok;
}

// The context of advapi32's MD5Init, MD5Update and MD5Final.
struct Md5Context {
  ULONG count[2];
  ULONG state[4];
  unsigned char input[64];
  unsigned char digest[16];
};

// The digest through advapi32's MD5 functions; false when this system has none.
bool HashMd5WithAdvapi(const std::string& bytes, std::array<uint8_t, 16>& digest) {
  using Init = void(WINAPI*)(Md5Context*);
  using Update = void(WINAPI*)(Md5Context*, const unsigned char*, unsigned int);
  using Final = void(WINAPI*)(Md5Context*);
  const HMODULE advapi = GetModuleHandleW(L"advapi32.dll");
  if (!advapi) return false;
  const auto init =
      reinterpret_cast<Init>(reinterpret_cast<void*>(GetProcAddress(advapi, "MD5Init")));
  const auto update =
      reinterpret_cast<Update>(reinterpret_cast<void*>(GetProcAddress(advapi, "MD5Update")));
  const auto final =
      reinterpret_cast<Final>(reinterpret_cast<void*>(GetProcAddress(advapi, "MD5Final")));
  if (!init || !update || !final) return false;
  Md5Context context{};
  init(&context);
  // MD5Update takes at most 4 GiB per call.
  for (size_t done = 0; done < bytes.size();) {
    const auto chunk = static_cast<unsigned int>(std::min<size_t>(bytes.size() - done, 0x40000000));
    update(&context, reinterpret_cast<const unsigned char*>(bytes.data() + done), chunk);
    done += chunk;
  }
  final(&context);
  std::copy(std::begin(context.digest), std::end(context.digest), digest.begin());
  return true;
}

}  // namespace

std::array<uint8_t, 16> Md5Digest(const std::string& bytes) {
  std::array<uint8_t, 16> digest{};
  if (HashMd5WithAdvapi(bytes, digest)) return digest;
  HCRYPTPROV provider = 0;
  // No key container is needed for a hash.
  if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
    return digest;
  // On a failure the digest stays all zeros, which still has the form the callers expect.
  if (!HashMd5(provider, bytes, digest)) digest.fill(0);
  CryptReleaseContext(provider, 0);
  return digest;
}

}  // namespace orvanel::platform
