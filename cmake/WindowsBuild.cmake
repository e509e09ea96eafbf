# The Windows builds (MinGW-w64): Unicode Win32 API from Windows XP on, a static
# runtime so that the two executables are all there is to ship, and libcurl from
# the cache that scripts/build-windows-curl.sh fills.
enable_language(RC)

add_compile_definitions(UNICODE _UNICODE WINVER=0x0501 _WIN32_WINNT=0x0501 _WIN32_IE=0x0600
                        WIN32_LEAN_AND_MEAN NOMINMAX)
add_link_options(-static -static-libgcc -static-libstdc++)

find_package(Threads REQUIRED)
find_package(CURL CONFIG REQUIRED)

# The libraries that a run without a window must not load: their functions are loaded
# on the first call (cmake/DelayLoad.cmake). libcurl's certificate calls come first on
# its own link line, so that it takes them delay-loaded too.
include(${CMAKE_CURRENT_LIST_DIR}/DelayLoad.cmake)
orvanel_delay_load(orvanel_delayed_user32 user32 CheckDlgButton DialogBoxParamW EndDialog
  GetDlgItem IsDlgButtonChecked MessageBoxW SendMessageW SetDlgItemTextW SetWindowTextW)
orvanel_delay_load(orvanel_delayed_shell32 shell32 CommandLineToArgvW SHGetFolderPathW
  SHGetSpecialFolderPathW ShellExecuteW)
orvanel_delay_load(orvanel_delayed_crypt32 crypt32 CertAddCertificateContextToStore
  CertCloseStore CertCreateCertificateChainEngine CertEnumCertificatesInStore
  CertFindCertificateInStore CertFindExtension CertFreeCertificateChain
  CertFreeCertificateChainEngine CertFreeCertificateContext CertGetCertificateChain
  CertGetNameStringA CertOpenStore CryptDecodeObjectEx CryptImportPublicKeyInfo
  CryptQueryObject CryptStringToBinaryA PFXImportCertStore)
get_target_property(curl_link_libraries CURL::libcurl INTERFACE_LINK_LIBRARIES)
set_target_properties(CURL::libcurl PROPERTIES INTERFACE_LINK_LIBRARIES
  "orvanel_delayed_crypt32;${curl_link_libraries}")
