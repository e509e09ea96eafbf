// A certificate authority made for one test with the openssl tool, trusted by nothing
// but what the test points at its certificate, and the server certificates it issues.
#pragma once

#include <string>

#include "TestSupport.h"
#include "TlsIdentity.h"

namespace orvanel::test {

class TestAuthority {
 public:
  // Fails loudly when the openssl tool is missing or refuses.
  explicit TestAuthority(const std::string& commonName);

  // The authority's own certificate (PEM): what a CA-file setting names.
  std::string CertificateFile() const { return dir_ / "authority.pem"; }

  // A new key and a certificate for a server called `dnsName` (its subjectAltName),
  // signed by this authority, valid from now for a day.
  TlsIdentity IssueServer(const std::string& dnsName);

 private:
  TempDir dir_;
  int issued_ = 0;
};

}  // namespace orvanel::test
