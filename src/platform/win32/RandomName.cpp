/*
 * Turns bytes from CryptoAPI's random generator into lower-case hex text, two digits per byte; an
 * empty result means the provider could not be opened or generation failed.
 */
#include "platform/win32/RandomName.h"

#include <windows.h>

#include <wincrypt.h>

#include <vector>

namespace orvanel::platform::win32 {

Text RandomHex(size_t bytes) {
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
    return Text();
  std::vector<BYTE> random(bytes);
  const bool ok =
      CryptGenRandom(provider, static_cast<DWORD>(random.size()), random.data()) != FALSE;
  CryptReleaseContext(provider, 0);
  if (!ok) return Text();
  Text hex;
  for (BYTE b : random) {
    // High half first: the byte 0x3c gives "3" then "c".
    hex += u"0123456789abcdef"[b >> 4];
    hex += u"0123456789abcdef"[b & 15];
  }
  return hex;
}

}  // namespace orvanel::platform::win32
