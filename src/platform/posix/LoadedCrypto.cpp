// The libcrypto functions that the native layer calls, defined here as forwarders that
// load libcrypto from the system's library folders on the first call: the program does
// not link libcrypto, so its start (the prompt's window) does not pay for mapping and
// setting it up. Each forwarder has the signature that OpenSSL's own header declares,
// so the compiler holds them to it. When libcrypto cannot be loaded every call fails as
// OpenSSL's own calls fail (a null object, 0 for "not done"), which the callers already
// treat as a failed check or copy, and one diagnostic line says why.
// A libcrypto function that the native layer starts to call needs a forwarder here; the
// link fails until it has one.
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <string>

#include "platform/Diagnostics.h"
#include "platform/SystemLibrary.h"

namespace orvanel::platform {
namespace {

// The major version whose declarations the headers above give.
constexpr char kCryptoSoname[] = "libcrypto.so.3";

LibraryHandle Crypto() {
  static const LibraryHandle library = [] {
    std::string whyNot;
    const LibraryHandle loaded = LoadSystemLibrary(kCryptoSoname, whyNot);
    if (!loaded) Diagnose("libcrypto cannot be used: " + whyNot);
    return loaded;
  }();
  return library;
}

template <typename Function>
Function Entry(const char* name) {
  const LibraryHandle library = Crypto();
  return library ? reinterpret_cast<Function>(FindEntryPoint(library, name)) : nullptr;
}

}  // namespace
}  // namespace orvanel::platform

// The real entry point of this function's own name, looked up once.
#define ORVANEL_CRYPTO_ENTRY(name)                                                     \
  static const auto real = orvanel::platform::Entry<decltype(&name)>(#name)

extern "C" {

BIO* BIO_new_mem_buf(const void* buffer, int length) {
  ORVANEL_CRYPTO_ENTRY(BIO_new_mem_buf);
  return real ? real(buffer, length) : nullptr;
}

int BIO_free(BIO* bio) {
  ORVANEL_CRYPTO_ENTRY(BIO_free);
  return real ? real(bio) : 0;
}

void ERR_clear_error() {
  ORVANEL_CRYPTO_ENTRY(ERR_clear_error);
  if (real) real();
}

EVP_PKEY* PEM_read_bio_PUBKEY(BIO* bio, EVP_PKEY** key, pem_password_cb* callback, void* data) {
  ORVANEL_CRYPTO_ENTRY(PEM_read_bio_PUBKEY);
  return real ? real(bio, key, callback, data) : nullptr;
}

int EVP_PKEY_get_base_id(const EVP_PKEY* key) {
  ORVANEL_CRYPTO_ENTRY(EVP_PKEY_get_base_id);
  return real ? real(key) : EVP_PKEY_NONE;
}

int EVP_PKEY_get_bits(const EVP_PKEY* key) {
  ORVANEL_CRYPTO_ENTRY(EVP_PKEY_get_bits);
  return real ? real(key) : 0;
}

void EVP_PKEY_free(EVP_PKEY* key) {
  ORVANEL_CRYPTO_ENTRY(EVP_PKEY_free);
  if (real) real(key);
}

const EVP_MD* EVP_sha256() {
  ORVANEL_CRYPTO_ENTRY(EVP_sha256);
  return real ? real() : nullptr;
}

EVP_MD_CTX* EVP_MD_CTX_new() {
  ORVANEL_CRYPTO_ENTRY(EVP_MD_CTX_new);
  return real ? real() : nullptr;
}

void EVP_MD_CTX_free(EVP_MD_CTX* context) {
  ORVANEL_CRYPTO_ENTRY(EVP_MD_CTX_free);
  if (real) real(context);
}

int EVP_DigestInit_ex(EVP_MD_CTX* context, const EVP_MD* type, ENGINE* engine) {
  ORVANEL_CRYPTO_ENTRY(EVP_DigestInit_ex);
  return real ? real(context, type, engine) : 0;
}

int EVP_DigestUpdate(EVP_MD_CTX* context, const void* data, size_t count) {
  ORVANEL_CRYPTO_ENTRY(EVP_DigestUpdate);
  return real ? real(context, data, count) : 0;
}

int EVP_DigestFinal_ex(EVP_MD_CTX* context, unsigned char* digest, unsigned int* size) {
  ORVANEL_CRYPTO_ENTRY(EVP_DigestFinal_ex);
  return real ? real(context, digest, size) : 0;
}

int EVP_DigestVerifyInit(EVP_MD_CTX* context, EVP_PKEY_CTX** keyContext, const EVP_MD* type,
                         ENGINE* engine, EVP_PKEY* key) {
  ORVANEL_CRYPTO_ENTRY(EVP_DigestVerifyInit);
  return real ? real(context, keyContext, type, engine, key) : 0;
}

int EVP_DigestVerifyUpdate(EVP_MD_CTX* context, const void* data, size_t count) {
  ORVANEL_CRYPTO_ENTRY(EVP_DigestVerifyUpdate);
  return real ? real(context, data, count) : 0;
}

int EVP_DigestVerifyFinal(EVP_MD_CTX* context, const unsigned char* signature, size_t size) {
  ORVANEL_CRYPTO_ENTRY(EVP_DigestVerifyFinal);
  return real ? real(context, signature, size) : 0;
}

}  // extern "C"
