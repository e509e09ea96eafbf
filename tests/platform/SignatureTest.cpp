// The signature check against signatures made by the openssl tool, as the publisher
// makes them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SigningKey.h"
#include "TestSupport.h"
#include "platform/Signature.h"
#include "resources/UpdateKey.h"

namespace orvanel::platform {
namespace {

using test::SigningKey;

// Keys are slow to make: one set for all the tests.
class SignatureTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    publisher_ = std::make_unique<SigningKey>(SigningKey::Rsa(2048));
    stranger_ = std::make_unique<SigningKey>(SigningKey::Rsa(2048));
    shortKey_ = std::make_unique<SigningKey>(SigningKey::Rsa(1024));
    ellipticKey_ = std::make_unique<SigningKey>(SigningKey::EllipticCurve());
  }
  // Frees the keys when the suite ends instead of at program exit.
  static void TearDownTestSuite() {
    publisher_.reset();
    stranger_.reset();
    shortKey_.reset();
    ellipticKey_.reset();
  }

  // Each test gets its own temporary folder with a fresh installer. The explicit length of 19
  // keeps the bytes after the embedded NUL, which the const char* constructor would cut off.
  SignatureTest() { test::WriteFile(Installer(), std::string("MZ\x90\0installer body", 19)); }
  std::string Installer() const { return dir_ / "installer.exe"; }
  bool Verify(const std::string& signature, const std::string& keyPem) const {
    return VerifyFileSignature(Utf8ToWide(Installer()), signature, keyPem);
  }

  // Made once in SetUpTestSuite and shared by every test, while dir_ is new for each test.
  static std::unique_ptr<SigningKey> publisher_, stranger_, shortKey_, ellipticKey_;
  test::TempDir dir_;
};

std::unique_ptr<SigningKey> SignatureTest::publisher_, SignatureTest::stranger_,
    SignatureTest::shortKey_, SignatureTest::ellipticKey_;

TEST_F(SignatureTest, TheFileAsSignedIsAccepted) {
  EXPECT_TRUE(Verify(publisher_->Sign(Installer()), publisher_->PublicKeyPem()));
}

TEST_F(SignatureTest, ALargeFileIsReadWhole) {
  // 196625 bytes, more than three 64 KiB blocks. A check that hashed only a prefix would miss the
  // changed last byte.
  std::string body(3 * 64 * 1024 + 17, 'x');
  test::WriteFile(Installer(), body);
  const std::string signature = publisher_->Sign(Installer());
  EXPECT_TRUE(Verify(signature, publisher_->PublicKeyPem()));
  body.back() = 'y';  // a change past the first blocks
  test::WriteFile(Installer(), body);
  EXPECT_FALSE(Verify(signature, publisher_->PublicKeyPem()));
}

TEST_F(SignatureTest, AChangedFileIsRefused) {
  const std::string signature = publisher_->Sign(Installer());
  test::WriteFile(Installer(), std::string("MZ\x90\0installer bodY", 19));
  EXPECT_FALSE(Verify(signature, publisher_->PublicKeyPem()));
}

TEST_F(SignatureTest, AnyOtherSignatureIsRefused) {
  const std::string good = publisher_->Sign(Installer());
  std::string flipped = good;
  // Flips the lowest bit of the middle byte, so the signature keeps its length and differs by one
  // bit.
  flipped[flipped.size() / 2] ^= 0x01;
  struct Case {
    const char* name;
    std::string signature;
  };
  const Case cases[] = {
      {"one bit changed", flipped},
      {"cut short", good.substr(0, good.size() - 1)},
      {"one byte more", good + '\0'},
      {"empty", ""},
      {"an error page", "<html>404 Not Found</html>"},
      {"by another key", stranger_->Sign(Installer())},
      {"over SHA-1", publisher_->Sign(Installer(), "-sha1")},
  };
  // The case name labels any failure, so a wrongly accepted signature shows which case it was.
  for (const Case& c : cases) EXPECT_FALSE(Verify(c.signature, publisher_->PublicKeyPem())) << c.name;
}

// Each key checks its own signature, so a refusal here can only come from the kind or size of the
// key.
TEST_F(SignatureTest, OnlyRsaKeysOf2048BitsOrMoreCount) {
  // Each signature fits its own key: only the key itself is refused.
  EXPECT_FALSE(Verify(shortKey_->Sign(Installer()), shortKey_->PublicKeyPem())) << "1024 bits";
  EXPECT_FALSE(Verify(ellipticKey_->Sign(Installer()), ellipticKey_->PublicKeyPem())) << "EC";
}

TEST_F(SignatureTest, AnythingButAPublicKeyIsRefused) {
  const std::string signature = publisher_->Sign(Installer());
  const std::string pem = publisher_->PublicKeyPem();
  // An empty key, plain text, a PEM cut off after 100 characters, and a PEM with its middle
  // character replaced by 'A'.
  for (const std::string& key : {std::string(), std::string("not a key"), pem.substr(0, 100),
                                 pem.substr(0, pem.size() / 2) + "A" + pem.substr(pem.size() / 2 + 1)}) {
    EXPECT_FALSE(Verify(signature, key)) << key;
  }
}

// The same key in the PKCS#1 form ("RSA PUBLIC KEY"), which the Windows build does not
// read either.
TEST_F(SignatureTest, TheRsaPublicKeyFormIsRefused) {
  const test::RunResult pkcs1 = test::Run({test::OpensslTool(), "rsa", "-pubin", "-in",
                                           publisher_->PublicKeyFile(), "-RSAPublicKey_out"});
  ASSERT_EQ(pkcs1.exitCode, 0) << pkcs1.err;
  // rfind with position 0 is a starts-with test: the tool must have written the PKCS#1 form.
  ASSERT_EQ(pkcs1.out.rfind("-----BEGIN RSA PUBLIC KEY-----", 0), 0u) << pkcs1.out;
  EXPECT_FALSE(Verify(publisher_->Sign(Installer()), pkcs1.out));
  // The same signature passes with the usual public-key PEM, so only the key's form caused the
  // refusal above.
  EXPECT_TRUE(Verify(publisher_->Sign(Installer()), publisher_->PublicKeyPem()));
}

TEST_F(SignatureTest, AMissingFileIsRefused) {
  const std::string signature = publisher_->Sign(Installer());
  // A valid signature of the installer still fails when the named file is not there.
  EXPECT_FALSE(VerifyFileSignature(Utf8ToWide(dir_ / "missing.exe"), signature,
                                   publisher_->PublicKeyPem()));
}

// The key built into the program is the public half of an RSA key this check accepts.
TEST(BuiltInKeyTest, IsThePublicHalfOfAnRsaKeyOfAtLeast2048Bits) {
  const test::TempDir dir;
  const std::string file = dir / "built-in.pem";
  // Written to a file because the openssl tool reads the key from a file.
  test::WriteFile(file, kBuiltInUpdateKey);
  const test::RunResult result =
      test::Run({test::OpensslTool(), "pkey", "-pubin", "-in", file, "-noout", "-text"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string label = "Public-Key: (";
  const size_t at = result.out.find(label);
  ASSERT_NE(at, std::string::npos) << result.out;
  // stoi reads the leading digits of the text after the label, for example "2048 bit)" gives 2048.
  EXPECT_GE(std::stoi(result.out.substr(at + label.size())), 2048) << result.out;
  // The built-in text must hold no private key.
  EXPECT_EQ(test::ReadFile(file).find("PRIVATE"), std::string::npos);
}

}  // namespace
}  // namespace orvanel::platform
