/*
 * Wraps the openssl command-line tool for tests. OpensslTool finds it at one fixed path, and
 * RunOpenssl runs it through Run, turning a non-zero exit into an exception that carries its
 * standard error. SigningKey makes a private key in its own temporary folder with genpkey, derives
 * the public PEM from it, and signs files with dgst. SignRelease runs the release script from the
 * source tree on an installer in a scratch folder and reads back the four files that script
 * writes.
 */
#include "SigningKey.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orvanel::test {

std::string OpensslTool() {
  const std::string tool = "/usr/bin/openssl";
  // Only this path is checked; PATH is not searched.
  if (!FileExists(tool))
    throw std::runtime_error("the openssl tool is missing (scripts/install-deps.sh installs it)");
  return tool;
}

void RunOpenssl(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {OpensslTool()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const RunResult result = Run(argv);
  // The message names the subcommand through arguments.front(), so every caller passes at least
  // the subcommand.
  if (result.exitCode != 0)
    throw std::runtime_error("openssl " + arguments.front() + " failed: " + result.err);
}

SigningKey::SigningKey(const std::vector<std::string>& genpkeyOptions) {
  std::vector<std::string> arguments = {"genpkey"};
  arguments.insert(arguments.end(), genpkeyOptions.begin(), genpkeyOptions.end());
  // The private key must exist before the next call, which derives the public half from it.
  arguments.insert(arguments.end(), {"-out", dir_ / "private.pem"});
  RunOpenssl(arguments);
  RunOpenssl({"pkey", "-in", dir_ / "private.pem", "-pubout", "-out", PublicKeyFile()});
}

std::vector<std::string> SigningKey::Rsa(int bits) {
  // Rsa(2048), for example, gives the option "rsa_keygen_bits:2048".
  return {"-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:" + std::to_string(bits)};
}

std::vector<std::string> SigningKey::EllipticCurve() {
  return {"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256"};
}

std::string SigningKey::Sign(const std::string& file, const std::string& digest) const {
  // Every call writes the same file, so the bytes are read back before the next Sign overwrites
  // them.
  const std::string signature = dir_ / "signature";
  RunOpenssl({"dgst", digest, "-sign", dir_ / "private.pem", "-out", signature, file});
  return ReadFile(signature);
}

std::map<std::string, std::string> SignRelease(const std::string& installer,
                                               const std::string& version, const SigningKey& key) {
  // The work folder is removed on return, after the files have been read into memory.
  const TempDir work;
  WriteFile(work / "built.exe", installer);
  const RunResult signing = Run({std::string(ORVANEL_SOURCE_DIR) + "/scripts/sign-release.sh",
                                 work / "built.exe", version, key.PrivateKeyFile(), work / "site"});
  if (signing.exitCode != 0) throw std::runtime_error("sign-release.sh failed: " + signing.err);
  std::map<std::string, std::string> files;
  // The map's keys are the names the files carry on the download site.
  for (const char* name : {"installer.exe", "software_version.txt", "update-manifest.txt",
                           "update-manifest.txt.sig"})
    files[name] = ReadFile(work / ("site/" + std::string(name)));
  return files;
}

}  // namespace orvanel::test
